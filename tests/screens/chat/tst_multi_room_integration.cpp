// "Unirse multisala" between two users of the local network, each on a wired chat screen
// (AppRoot after login): the creator finds the other in the channel and on the network, makes a
// private room, and the other is invited and enters with the key.
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/multi_room_dialog.h"
#include "screens/chat/sidebar_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/chat_clients.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

QAbstractButton *buttonNamed(QWidget *root, const QString &name)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == name || b->text() == name || b->toolTip() == name)
            return b;
    }
    return nullptr;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

class TestMultiRoomIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;

    // A user on the wired chat screen, in the channel and showing it. The channel stands for
    // the network's default one too, so no user of another test on the network is met.
    std::unique_ptr<ChatClient> client(const QString &channel)
    {
        std::unique_ptr<ChatClient> c = ChatClient::start(
            *m_network, m_home, uniqueNick("mr"),
            [&](AppState::Options &o) { o.irc.network->defaultChannel = channel; }, {1100, 760});
        if (!c || !c->enter(channel))
            return nullptr;
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
    }

    void privateRoomInviteAndJoin()
    {
        const QString channel = QStringLiteral("#") + uniqueNick("plaza");
        const std::unique_ptr<ChatClient> a = client(channel);
        QVERIFY(a);
        const std::unique_ptr<ChatClient> b = client(channel);
        QVERIFY(b);
        QTRY_VERIFY_WITH_TIMEOUT(MultiRoom::channelMembers(a->irc(), channel).contains(b->nick),
                                 15000);

        // The sidebar's button opens the dialog for the open channel.
        QAbstractButton *entry = buttonNamed(a->chat()->sidebar(), QStringLiteral("👥  Unirse multisala"));
        QVERIFY(entry);
        entry->click();
        QPointer<MultiRoomDialog> dialog;
        QTRY_VERIFY((dialog = a->chat()->findChild<MultiRoomDialog *>()) && dialog->isVisible());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomName"));
        QVERIFY(QRegularExpression(QStringLiteral("^#sala-%1-\\d{1,4}$").arg(a->nick.toLower()))
                    .match(name->text())
                    .hasMatch());
        auto *members = dialog->findChild<QListWidget *>(QStringLiteral("multiRoomMembers"));
        QCOMPARE(itemTexts(members), QStringList{b->nick});
        auto *create = dialog->findChild<QPushButton *>(QStringLiteral("multiRoomCreate"));
        QVERIFY(!create->isEnabled());

        // The own nick is refused; the other channel member is checked in the list; the network
        // search finds a third user who shares no channel with us.
        auto *invite = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomInvite"));
        typeInto(invite, a->nick.toUpper());
        buttonNamed(dialog, QStringLiteral("Añadir nick"))->click();
        QCOMPARE(a->chat()->noticeText(), QStringLiteral("Ese eres tú"));
        members->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(dialog->selected(), QStringList{b->nick});
        QVERIFY(create->isEnabled());

        const QString farNick = uniqueNick("lejos");
        const std::unique_ptr<IRCService> far = m_network->bareClient(farNick);
        QVERIFY(far);
        QStringList farInvites;
        far->inviteListeners.add(far.get(), [&farInvites](const QString &from, const QString &ch) {
            farInvites.append(from + u' ' + ch);
        });
        typeInto(invite, farNick.mid(5).toUpper());
        buttonNamed(dialog, QStringLiteral("Buscar en la red"))->click();
        auto *results = dialog->findChild<QListWidget *>(QStringLiteral("multiRoomResults"));
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() && results->count() > 0, 15000);
        QVERIFY2(results->item(0)->text().contains(farNick), qPrintable(results->item(0)->text()));
        QVERIFY(!itemTexts(results).join(u'\n').contains(a->nick));
        results->itemClicked(results->item(0));
        QCOMPARE(dialog->selected(), (QStringList{b->nick, farNick}));
        QVERIFY(itemTexts(dialog->findChild<QListWidget *>(QStringLiteral("multiRoomSelected")))
                    .contains(QStringLiteral("@ ") + farNick + QStringLiteral("  ✕")));
        saveSnapshot(dialog, QStringLiteral("multi_room_dialog"));

        // Private with an empty key: a generated one is set and shown.
        const QString room = name->text();
        create->click();
        QTRY_VERIFY(!dialog);
        const QRegularExpression shown(
            QStringLiteral("^Multisala %1 creada \\(privada\\)\\. Clave: ([a-zA-Z2-9]{8})$")
                .arg(QRegularExpression::escape(room)));
        const auto match = shown.match(a->chat()->noticeText());
        QVERIFY2(match.hasMatch(), qPrintable(a->chat()->noticeText()));
        const QString key = match.captured(1);
        QCOMPARE(a->chat()->screenState().openKey(), room.toLower());
        QTRY_VERIFY_WITH_TIMEOUT(a->irc().isJoined(room.toLower()), 15000);

        // The other user is offered the room and enters with the key.
        InvitationDialog *offer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((offer = b->chat()->findChild<InvitationDialog *>()) &&
                                     offer->isVisible(),
                                 15000);
        QCOMPARE(offer->findChild<QLabel *>(QStringLiteral("invitationText"))->text(),
                 QStringLiteral("%1 te ha invitado a unirte a esta multisala").arg(a->nick));
        QCOMPARE(offer->windowTitle(), room);
        auto *keyField = offer->findChild<QLineEdit *>(QStringLiteral("invitationKey"));
        QCOMPARE(keyField->echoMode(), QLineEdit::Password);
        buttonNamed(offer, QStringLiteral("Mostrar u ocultar"))->click();
        QCOMPARE(keyField->echoMode(), QLineEdit::Normal);
        typeInto(keyField, key);
        saveSnapshot(offer, QStringLiteral("multi_room_invitation"));
        buttonNamed(offer, QStringLiteral("Unirse a la multisala"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(b->irc().isJoined(room.toLower()), 15000);
        QCOMPARE(b->chat()->screenState().openKey(), room.toLower());
        QTRY_COMPARE(farInvites, QStringList{a->nick + u' ' + room});

        // The server holds the room as keyed and secret.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const ChatChannel *c = a->irc().chat(room.toLower());
                return c && c->modes.contains(QStringLiteral("k")) &&
                       c->modes.contains(QStringLiteral("s")) && c->key == key;
            }(),
            15000);

        QCOMPARE(run(far->disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(b->irc().disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(a->irc().disconnect(QStringLiteral("adiós"))), QString());
    }
};

QTEST_MAIN(TestMultiRoomIntegration)
#include "tst_multi_room_integration.moc"
