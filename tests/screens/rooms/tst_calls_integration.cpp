// Two users on the local network of tests/network, each on the wired chat screen: one starts
// a channel's conference and a private call from the composer's call menu; the other sees the
// conference's line with its button and the call's invitation, and opens both calls. A
// stand-in media service admits the joins, since no media server runs here.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/rooms/media_call_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/rooms/pre_join.h"
#include "support/chat_clients.h"
#include "support/standin_media_room.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

struct Client : ChatClient
{
    StandInMediaRoom *media = nullptr;

    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }
    // Finds the entry by its exact text on each call and gives null while there is none, so a test
    // can poll it until the toolbar offers that call.
    QAction *callEntry(const QString &text) const
    {
        ComposerToolbar *bar = composer()->toolbar();
        // The menu is read without being opened, so a hidden button has to be ruled out here: its
        // entries are out of a user's reach.
        if (!bar->callButton()->isVisible())
            return nullptr;
        for (QAction *a : bar->callMenu()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    // The newest row of the open conversation, when it shows that text.
    const MessageRowLayout *lastRowWith(const QString &text) const
    {
        // An empty conversation has no newest row; without the check the index below would be
        // asked for row -1.
        const int rows = list()->model()->rowCount();
        if (rows == 0)
            return nullptr;
        const MessageRowLayout *l = list()->delegate()->layoutFor(list()->model()->index(rows - 1));
        return l && l->texts().contains(text) ? l : nullptr;
    }
};

} // namespace

class TestCallsIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;

    // Gives null when the client does not start or cannot enter the channel. The QVERIFY macros
    // return without a value and cannot be used in this function, so the caller checks the
    // pointer.
    std::unique_ptr<Client> client(const QString &nick, const QString &channel)
    {
        // Made before the client because the options callback needs it first; the second callback
        // then keeps the same pointer in the new Client.
        auto *media = new StandInMediaRoom;
        std::unique_ptr<Client> c = ChatClient::start<Client>(
            *m_network, m_home, nick, [media](AppState::Options &o) { o.platform.media = media; },
            {1000, 700},
            [media](Client &made) {
                made.media = media;
                // Accepted beforehand, so the calls below open without a rules dialog to answer.
                made.app->videoCallAccount().acceptRules();
            });
        if (!c || !c->openChannel(channel))
            return nullptr;
        c->chat()->screenState().showConversation(channel.toLower());
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test runs no test slot, so `client` can dereference `m_network`
        // without a check.
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
    }

    void conferenceAndPrivateCall()
    {
        const QString channel = QStringLiteral("#charla") + uniqueNick("c").toLower();
        std::unique_ptr<Client> ana = client(uniqueNick("ana"), channel);
        QVERIFY(ana);
        std::unique_ptr<Client> luis = client(uniqueNick("luis"), channel);
        QVERIFY(luis);
        // IRC does not repeat channel lines to those who join later, so Luis must be in the
        // channel before Ana starts the conference.
        QTRY_VERIFY_WITH_TIMEOUT(ana->app->irc().chat(channel)->listedNick(luis->nick), 10000);

        // The conference: its line reaches the channel, the other side offers its button.
        QTRY_VERIFY(ana->callEntry(QStringLiteral("Videoconferencia")));
        ana->callEntry(QStringLiteral("Videoconferencia"))->trigger();
        QTRY_VERIFY(ana->chat()->callScreen());
        QCOMPARE(ana->media->joins.size(), 1);
        const QString room = ana->media->joins[0].room;
        QVERIFY2(QRegularExpression(QStringLiteral("^channel_charla\\w+_\\d{10}$"))
                     .match(room)
                     .hasMatch(),
                 qPrintable(room));
        const QString button = QStringLiteral("📹 Abrir Videoconferencia");
        QTRY_VERIFY_WITH_TIMEOUT(luis->lastRowWith(button), 15000);
        // The row shows a button, but the message under it carries the link, which must end in the
        // very room Ana joined.
        QCOMPARE(luis->list()->model()->messages().last().message,
                 QStringLiteral("🎥 Ha iniciado una videoconferencia. ¡Únete! ") +
                     m_network->config.webChatBaseUrl + QStringLiteral("/?guest=1#/video?room=") +
                     room);
        // The line alone must not open the call; only the click below does.
        QVERIFY(!luis->chat()->callScreen());
        // `visualRect` is in viewport coordinates and `rectOfText` is relative to the row, so
        // their sum is the point to click.
        const QRect row = luis->list()->rowsView()->visualRect(
            luis->list()->model()->index(luis->list()->model()->rowCount() - 1));
        QTest::mouseClick(luis->list()->rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row.topLeft() +
                              luis->lastRowWith(button)->rectOfText(button).center().toPoint());
        QTRY_VERIFY(luis->chat()->callScreen());
        QTRY_COMPARE(luis->media->joins.size(), 1);
        QCOMPARE(luis->media->joins[0].room, room);
        QTest::mouseClick(luis->chat()->callScreen()->leaveButton(), Qt::LeftButton);
        QTest::mouseClick(ana->chat()->callScreen()->leaveButton(), Qt::LeftButton);
        // Both screens must be gone before the second part, where a call screen on Luis's side has
        // to mean the private call.
        QTRY_VERIFY(!luis->chat()->callScreen() && !ana->chat()->callScreen());

        // The private call: the invitation is offered on the other side, "Abrir" joins it.
        ana->chat()->screenState().openPrivateChat(luis->nick);
        QTRY_VERIFY(ana->callEntry(QStringLiteral("Videollamada")));
        ana->callEntry(QStringLiteral("Videollamada"))->trigger();
        QTRY_COMPARE(ana->media->joins.size(), 2);
        // The joins add up over the test: index 0 is still the conference, index 1 the private
        // call.
        const QString call = ana->media->joins[1].room;
        QVERIFY2(QRegularExpression(QStringLiteral("^parlanet-private-\\d{10}-\\w{8}$"))
                     .match(call)
                     .hasMatch(),
                 qPrintable(call));
        QMessageBox *offer = nullptr;
        // The dialog is looked up again on each poll, and the null check comes first because
        // `text()` may only be called once one shows.
        QTRY_VERIFY_WITH_TIMEOUT(
            (offer = visibleDialog<QMessageBox>()) && offer->text().contains(ana->nick), 15000);
        QPushButton *open = nullptr;
        for (QAbstractButton *b : offer->buttons()) {
            if (b->text() == QStringLiteral("Abrir"))
                open = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(luis->chat()->callScreen());
        QTRY_COMPARE(luis->media->joins.size(), 2);
        QCOMPARE(luis->media->joins[1].room, call);
    }
};

QTEST_MAIN(TestCallsIntegration)
#include "tst_calls_integration.moc"
