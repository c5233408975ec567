// Song reactions and a next-song poll between two listeners on the local network of
// tests/network, each in the wired chat screen: a reaction shows its count on the other, the
// channel operator launches a poll from the social bar, the other votes, and both post the
// same result line when it closes.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/radio/song_poll_dialog.h"
#include "screens/radio/song_social_bar.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/radio/radio_notifiers.h"
#include "support/chat_clients.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/widget_test_kit.h"
#include "ui/poll_option_row.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

const QString kRadio = QStringLiteral("#VexariaRadio");

struct Listener : ChatClient
{
    SongSocialBar *bar() const { return chat()->radioBar()->findChild<SongSocialBar *>(); }
    SongReactionButton *reaction(const QString &emoji) const
    {
        for (SongReactionButton *b : bar()->reactionButtons()) {
            if (b->emoji() == emoji)
                return b;
        }
        return nullptr;
    }
    // A system line of the radio channel, as the chat list holds it.
    bool heard(const QString &line) const
    {
        for (const ChatMessage &m : app->messages().messages()) {
            if (m.isSystem && m.message == line && m.channel.toLower() == kRadio.toLower())
                return true;
        }
        return false;
    }
};

} // namespace

class TestRadioSocialIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;
    LocalHttpPeer m_web;

    std::unique_ptr<Listener> listener(const char *stem)
    {
        const QString base = m_web.baseUrl().toString();
        std::unique_ptr<Listener> l = ChatClient::start<Listener>(
            *m_network, m_home, uniqueNick(stem),
            [&base](AppState::Options &o) {
                o.irc.network->pointWebEndpointsAt(base);
                o.radioStatus.pollMs = 1000;
                o.songSocial.throttleMs = 0; // the test taps sooner after start than a person does
            },
            {1200, 800});
        return l && l->openChannel(kRadio) ? std::move(l) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
        QVERIFY(m_web.listen());
        m_web.setResponse(QStringLiteral("/api/vexaria_radio_status.php"),
                          {200, R"({"ok":true,"channel":"#VexariaRadio",)"
                                R"("now_playing":{"display":"Nacha Pop - Chica de ayer"},)"
                                R"("playing_next":{"display":"Radio Futura - Escuela de calor"},)"
                                R"("live":{"is_live":false}})"});
    }

    void reactionsAndAPollReachTheOther()
    {
        // The first in the channel holds its operator sign.
        std::unique_ptr<Listener> ana = listener("ana");
        QVERIFY(ana);
        QTRY_VERIFY_WITH_TIMEOUT(ana->app->irc()
                                     .chat(kRadio.toLower())
                                     ->userPrefix(ana->nick)
                                     .value_or(QString())
                                     .contains(u'@'),
                                 10000);
        std::unique_ptr<Listener> bob = listener("bob");
        QVERIFY(bob);
        for (Listener *l : {ana.get(), bob.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(l->app->songSocial().value().songKey.has_value(), 10000);
            QTRY_VERIFY(l->bar()->isVisible());
            QTRY_VERIFY(l->reaction(QStringLiteral("🔥"))->isEnabled());
        }
        QCOMPARE(ana->bar()->caption()->text(), QStringLiteral("¿Qué te parece esta canción?"));
        QVERIFY(unnamedControls(ana->bar()).isEmpty());

        // A reaction: its count on the other side.
        QTest::mouseClick(ana->reaction(QStringLiteral("🔥")), Qt::LeftButton);
        QCOMPARE(ana->reaction(QStringLiteral("🔥"))->toolTip(), QStringLiteral("Quitar reacción"));
        QTRY_COMPARE_WITH_TIMEOUT(bob->reaction(QStringLiteral("🔥"))->text(),
                                  QStringLiteral("🔥 1"), 10000);
        QCOMPARE(bob->reaction(QStringLiteral("🔥"))->toolTip(),
                 QStringLiteral("Reaccionar a la canción"));

        // Only the operator may launch a poll.
        QVERIFY(!bob->bar()->voteButton()->isVisible());
        QVERIFY(ana->bar()->voteButton()->isVisible());
        QTest::mouseClick(ana->bar()->voteButton(), Qt::LeftButton);
        SongPollDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<SongPollDialog>()));
        QCOMPARE(dialog->fields().first()->text(), QStringLiteral("Radio Futura - Escuela de calor"));
        QCOMPARE(dialog->minutes(), 2);
        QVERIFY(unnamedControls(dialog).isEmpty());
        // One option is refused in the dialog, which grows by the message: every wrapped text
        // keeps the height its lines need.
        QTest::mouseClick(dialog->launchButton(), Qt::LeftButton);
        QLabel *refusal = dialog->findChild<QLabel *>(QStringLiteral("pollError"));
        QTRY_VERIFY(refusal && refusal->isVisible());
        QCOMPARE(refusal->text(), QStringLiteral("Escribe al menos dos opciones."));
        QVERIFY(dialog->isVisible());
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->isVisible() && label->wordWrap())
                QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()),
                             qPrintable(label->text()));
        }
        QTest::keyClicks(dialog->fields().at(1), QStringLiteral("Alaska - Ni tu ni nadie"));
        QVERIFY(!saveSnapshot(dialog, QStringLiteral("song_poll_dialog")).isEmpty());
        QTest::mouseClick(dialog->launchButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<SongPollDialog>());

        // The other sees it and votes with one tap.
        QTRY_VERIFY_WITH_TIMEOUT(bob->bar()->pollCard()->isVisible(), 10000);
        QCOMPARE(bob->bar()->pollCard()->title()->text(), QStringLiteral("¿Qué suena después?"));
        QCOMPARE(bob->bar()->pollCard()->optionRows().size(), 2);
        QVERIFY(!bob->bar()->pollCard()->endButton()->isVisible());
        QWidget *second = bob->bar()->pollCard()->optionRows().at(1);
        QTRY_VERIFY(second->isVisible() && second->isEnabled() && second->height() > 0);
        // A screen reader reads each option as a button, and pressing it votes.
        for (QWidget *row : bob->bar()->pollCard()->optionRows()) {
            QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(row);
            QVERIFY(a11y);
            QCOMPARE(a11y->role(), QAccessible::Button);
        }
        QAccessibleActionInterface *press =
            QAccessible::queryAccessibleInterface(second)->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(bob->app->songSocial().myVote(), std::optional<int>(1));
        // Each option is read with its share of the votes.
        QTRY_COMPARE(bob->bar()->pollCard()->optionRows().at(1)->accessibleName(),
                     QStringLiteral("Alaska - Ni tu ni nadie, 100% (1)"));
        QCOMPARE(bob->bar()->pollCard()->optionRows().at(0)->accessibleName(),
                 QStringLiteral("Radio Futura - Escuela de calor, 0% (0)"));
        QTRY_COMPARE_WITH_TIMEOUT(ana->app->songSocial().value().poll->votes.value(
                                      bob->nick.toLower(), -1),
                                  1, 10000);
        QVERIFY(!saveSnapshot(ana->chat()->radioBar(), QStringLiteral("radio_social_bar_poll"))
                     .isEmpty());

        // Closed by its creator: both post the same result.
        QVERIFY(ana->bar()->pollCard()->endButton()->isVisible());
        QTest::mouseClick(ana->bar()->pollCard()->endButton(), Qt::LeftButton);
        const QString result =
            QStringLiteral("🗳️ Votación terminada — ganó «Alaska - Ni tu ni nadie» con 1 de 1 "
                           "voto.");
        QTRY_VERIFY_WITH_TIMEOUT(ana->heard(result), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(bob->heard(result), 10000);
        QTRY_COMPARE(bob->bar()->pollCard()->title()->text(), QStringLiteral("Resultado"));
        QCOMPARE(bob->bar()->pollCard()->info()->text(), QStringLiteral("1 voto"));
        QVERIFY(!saveSnapshot(bob->chat()->radioBar(), QStringLiteral("radio_social_bar_closed"))
                     .isEmpty());
        QTest::mouseClick(bob->bar()->pollCard()->dismissButton(), Qt::LeftButton);
        QVERIFY(!bob->bar()->pollCard()->isVisible());
    }
};

QTEST_MAIN(TestRadioSocialIntegration)
#include "tst_radio_social_integration.moc"
