// Private-chat housekeeping with the scripted server: the sidebar's mute switch drops another
// user's privates, is stored and holds after a restart; two flips store false again.
#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/private_mute.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

class TestPrivateHousekeeping : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;

    void startApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/mute.json");
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                        peer->port(), false)),
                 QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1000, 700);
        screen->show();
    }

    void stopApp()
    {
        screen.reset();
        app->preferences().flush();
        app.reset();
    }

    // A private from the named sender, then a PING: once its answer is out, the private has
    // been handled too.
    void privateFrom(const QString &nick)
    {
        peer->send(QStringLiteral(":%1!u@peer.test PRIVMSG Nacho :hola").arg(nick));
        peer->send(QStringLiteral("PING :marca-%1").arg(nick));
        QVERIFY(peer->waitForLine(QStringLiteral("PONG :marca-%1").arg(nick)));
    }

    // Whether the sender's "hola" reached a conversation (our own +P notice to them may).
    bool shown(const QString &nick) const
    {
        const ChatChannel *chat = app->irc().chat(nick.toLower());
        if (!chat)
            return false;
        for (const ChatMessage &m : chat->messages) {
            if (m.nick == nick && m.message == QLatin1String("hola"))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
    }
    void cleanup()
    {
        screen.reset();
        app.reset();
        peer.reset();
    }

    void muteSwitchHoldsAfterARestart()
    {
        startApp();
        QVERIFY(!PrivateMute::stored(*app));
        Q_EMIT screen->sidebar()->list()->mutePrivatesToggled(true);
        QVERIFY(app->irc().ignoreAllPrivateMessages);
        QVERIFY(app->preferences().getBool(QLatin1String(PrivateMute::kKey)));
        privateFrom(QStringLiteral("Ana"));
        QVERIFY(!shown(QStringLiteral("Ana")));
        stopApp();
        // A new start: the service drops them again before anything is touched.
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
        startApp();
        QVERIFY(app->irc().ignoreAllPrivateMessages);
        privateFrom(QStringLiteral("Bea"));
        QVERIFY(!shown(QStringLiteral("Bea")));
        Q_EMIT screen->sidebar()->list()->mutePrivatesToggled(false);
        QVERIFY(!app->preferences().getBool(QLatin1String(PrivateMute::kKey), true));
        peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG Nacho :hola"));
        QTRY_VERIFY(shown(QStringLiteral("Bea")));
    }
};

QTEST_MAIN(TestPrivateHousekeeping)
#include "tst_private_housekeeping.moc"
