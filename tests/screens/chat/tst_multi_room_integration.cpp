// "Unirse multisala" between two users of the local network, each on a wired chat screen: the
// creator finds the other in the channel and on the network, makes a private room, and the
// other is invited and enters with the key.
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/multi_room_dialog.h"
#include "screens/chat/sidebar_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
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

    QString host;
    int plainPort = 0;
    NetworkConfig network;
    TempHome m_home;
    int m_n = 0;

    struct Session
    {
        std::unique_ptr<AppState> app;
        std::unique_ptr<ChatScreen> screen;
        QString nick;
    };

    Session start(const QString &channel)
    {
        Session s;
        s.nick = uniqueNick("mr");
        NetworkConfig net = network;
        net.defaultChannel = channel;
        AppStateOptions o;
        o.irc.network = net;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/multi%1.json").arg(++m_n);
        s.app = std::make_unique<AppState>(std::move(o));
        s.app->irc().autoJoinDefaultChannel = false;
        if (!run(s.app->irc().connect(host, s.nick, plainPort, false)).isEmpty() ||
            !run(s.app->irc().waitForRegistration()).isEmpty())
            return {};
        s.screen = std::make_unique<ChatScreen>(*s.app);
        s.screen->resize(1100, 760);
        s.screen->show();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        plainPort = qEnvironmentVariable("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (host.isEmpty() || plainPort == 0)
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
    }

    void privateRoomInviteAndJoin()
    {
        const QString channel = QStringLiteral("#") + uniqueNick("plaza");
        Session a = start(channel);
        QVERIFY(a.app);
        QTRY_VERIFY_WITH_TIMEOUT(a.app->irc().isJoined(channel.toLower()), 15000);
        Session b = start(channel);
        QVERIFY(b.app);
        QTRY_VERIFY_WITH_TIMEOUT(b.app->irc().isJoined(channel.toLower()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            MultiRoom::channelMembers(a.app->irc(), channel).contains(b.nick), 15000);

        // The sidebar's button opens the dialog for the open channel.
        QAbstractButton *entry = buttonNamed(a.screen->sidebar(), QStringLiteral("👥  Unirse multisala"));
        QVERIFY(entry);
        entry->click();
        QPointer<MultiRoomDialog> dialog;
        QTRY_VERIFY((dialog = a.screen->findChild<MultiRoomDialog *>()) && dialog->isVisible());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomName"));
        QVERIFY(QRegularExpression(QStringLiteral("^#sala-%1-\\d{1,4}$").arg(a.nick.toLower()))
                    .match(name->text())
                    .hasMatch());
        auto *members = dialog->findChild<QListWidget *>(QStringLiteral("multiRoomMembers"));
        QCOMPARE(itemTexts(members), QStringList{b.nick});
        auto *create = dialog->findChild<QPushButton *>(QStringLiteral("multiRoomCreate"));
        QVERIFY(!create->isEnabled());

        // The own nick is refused; the other channel member is checked in the list; the network
        // search finds a third user who shares no channel with us.
        auto *invite = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomInvite"));
        typeInto(invite, a.nick.toUpper());
        buttonNamed(dialog, QStringLiteral("Añadir nick"))->click();
        QCOMPARE(a.screen->noticeText(), QStringLiteral("Ese eres tú"));
        members->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(dialog->selected(), QStringList{b.nick});
        QVERIFY(create->isEnabled());

        IRCService::Options farOptions;
        farOptions.network = network;
        IRCService far(farOptions);
        far.autoJoinDefaultChannel = false;
        const QString farNick = uniqueNick("lejos");
        QCOMPARE(run(far.connect(host, farNick, plainPort, false)), QString());
        QCOMPARE(run(far.waitForRegistration()), QString());
        QStringList farInvites;
        far.inviteListeners.add(&far, [&farInvites](const QString &from, const QString &ch) {
            farInvites.append(from + u' ' + ch);
        });
        typeInto(invite, farNick.mid(5).toUpper());
        buttonNamed(dialog, QStringLiteral("Buscar en la red"))->click();
        auto *results = dialog->findChild<QListWidget *>(QStringLiteral("multiRoomResults"));
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() && results->count() > 0, 15000);
        QVERIFY2(results->item(0)->text().contains(farNick), qPrintable(results->item(0)->text()));
        QVERIFY(!itemTexts(results).join(u'\n').contains(a.nick));
        results->itemClicked(results->item(0));
        QCOMPARE(dialog->selected(), (QStringList{b.nick, farNick}));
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
        const auto match = shown.match(a.screen->noticeText());
        QVERIFY2(match.hasMatch(), qPrintable(a.screen->noticeText()));
        const QString key = match.captured(1);
        QCOMPARE(a.screen->screenState().openKey(), room.toLower());
        QTRY_VERIFY_WITH_TIMEOUT(a.app->irc().isJoined(room.toLower()), 15000);

        // The other user is offered the room and enters with the key.
        InvitationDialog *offer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((offer = b.screen->findChild<InvitationDialog *>()) &&
                                     offer->isVisible(),
                                 15000);
        QCOMPARE(offer->findChild<QLabel *>(QStringLiteral("invitationText"))->text(),
                 QStringLiteral("%1 te ha invitado a unirte a esta multisala").arg(a.nick));
        QCOMPARE(offer->windowTitle(), room);
        auto *keyField = offer->findChild<QLineEdit *>(QStringLiteral("invitationKey"));
        QCOMPARE(keyField->echoMode(), QLineEdit::Password);
        buttonNamed(offer, QStringLiteral("Mostrar u ocultar"))->click();
        QCOMPARE(keyField->echoMode(), QLineEdit::Normal);
        typeInto(keyField, key);
        saveSnapshot(offer, QStringLiteral("multi_room_invitation"));
        buttonNamed(offer, QStringLiteral("Unirse a la multisala"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(b.app->irc().isJoined(room.toLower()), 15000);
        QCOMPARE(b.screen->screenState().openKey(), room.toLower());
        QTRY_COMPARE(farInvites, QStringList{a.nick + u' ' + room});

        // The server holds the room as keyed and secret.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const ChatChannel *c = a.app->irc().chat(room.toLower());
                return c && c->modes.contains(QStringLiteral("k")) &&
                       c->modes.contains(QStringLiteral("s")) && c->key == key;
            }(),
            15000);

        QCOMPARE(run(far.disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(b.app->irc().disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(a.app->irc().disconnect(QStringLiteral("adiós"))), QString());
    }
};

QTEST_MAIN(TestMultiRoomIntegration)
#include "tst_multi_room_integration.moc"
