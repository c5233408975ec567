// The chat screen against the local network of tests/network, with a second client playing the
// other user: the first channel, the sidebar's counts, what a private message causes, the member
// panel following joins, parts, modes and nicks, and the reconnecting state.
#include "base/app_error.h"
#include "base/platform_sources.h"
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/sidebar_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/incoming_message_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/chat/mention_sound_player.h"
#include "state/chat/messages_notifier.h"
#include "support/app_messages.h"
#include "support/recording_alerts.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Runs the network script with one action and reports whether it worked; on failure the script's
// error output goes to the test log. It blocks the test's thread without an event loop, so the
// clients handle nothing until it returns.
bool ircd(const QString &action)
{
    // Not from __FILE__: the compiler may be given a path relative to the build folder.
    const QString script = QStringLiteral(TERTULIX_SOURCE_DIR "/tests/network/ircd.sh");
    QProcess p;
    p.start(QStringLiteral("bash"), {script, action, qEnvironmentVariable("TERTULIX_TESTNET_DIR")});
    // waitForFinished() is false both when bash cannot be started and when 90 s pass, and only
    // after a true result does exitCode() belong to a finished run, so the order of the two checks
    // matters.
    if (!p.waitForFinished(90000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return false;
    }
    return true;
}

// The member panel's rows as "[header]" and nicks.
QStringList memberRows(const ChatScreen &screen)
{
    QStringList out;
    for (const MemberListEntry &e : screen.memberPanel()->model()->entries())
        out.append(e.kind == MemberListEntry::Kind::header ? u'[' + e.text + u']' : e.text);
    return out;
}

// The header a nick is listed under, or "" when it is not listed.
QString headerOf(const ChatScreen &screen, const QString &nick)
{
    // Relies on the model listing a header before its members: the last header passed is the
    // answer. With rows [⚡ Ops], tx1, [👤 Usuarios], otro1, asking for otro1 gives "👤 Usuarios".
    // The nick is compared with its exact case.
    QString header;
    for (const MemberListEntry &e : screen.memberPanel()->model()->entries()) {
        if (e.kind == MemberListEntry::Kind::header)
            header = e.text;
        else if (e.text == nick)
            return header;
    }
    return {};
}

// Returns -1 when no such row is listed, which keeps a missing row apart from one with nothing
// unread. The name must have the case the entry holds, hence the lower-case key the test passes.
int sidebarUnread(const ChatScreen &screen, const QString &name)
{
    for (const SidebarEntry &e : screen.sidebar()->list()->sidebarModel()->entries()) {
        if (e.kind == SidebarEntry::Kind::row && e.name == name)
            return e.unread;
    }
    return -1;
}

} // namespace

// Both tests talk to one running server, so each makes its own session with a unique nick and
// channel; nothing left there by one can satisfy a check of the other.
class TestChatScreenIntegration : public QObject
{
    Q_OBJECT

    QString host;
    // 0 also means "not set": toInt() gives 0 for a missing or unreadable variable, and
    // initTestCase() fails on it.
    int plainPort = 0;
    NetworkConfig network;
    TempHome m_home;
    // Numbers the preference files, chat1.json then chat2.json, so settings changed in one session
    // are not read by the next.
    int m_n = 0;

    struct Session
    {
        std::unique_ptr<AppState> app;
        // The same object the options carry into AppState, kept here so the tests can read what
        // was recorded; Session does not delete it.
        RecordingNotifications *notifications = nullptr;
        QString nick;
        QString channel;
    };

    Session makeSession(const IRCTimings &timings = IRCTimings{})
    {
        Session s;
        s.nick = uniqueNick("tx");
        s.channel = QStringLiteral("#") + uniqueNick("sala");
        // A copy, so that this session's default channel does not end up in the configuration
        // otherClient() uses.
        NetworkConfig net = network;
        net.defaultChannel = s.channel;
        s.notifications = new RecordingNotifications;
        AppStateOptions o;
        o.irc.network = net;
        o.irc.timings = timings;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/chat%1.json").arg(++m_n);
        o.platform.notifications = s.notifications;
        s.app = std::make_unique<AppState>(std::move(o));
        // The screen opens the first channel itself.
        s.app->irc().autoJoinDefaultChannel = false;
        return s;
    }

    // A bare service without AppState or screen, registered but in no channel; the caller joins it
    // where needed. Returns null when connecting or registering fails, so check the result before
    // use.
    std::unique_ptr<IRCService> otherClient(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        // An empty string from run() means success. Registration is awaited only once the
        // connection is made.
        if (!run(s->connect(host, nick, plainPort, false)).isEmpty() ||
            !run(s->waitForRegistration()).isEmpty())
            return nullptr;
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        plainPort = qEnvironmentVariable("TERTULIX_IRC_PLAIN_PORT").toInt();
        // A failure in initTestCase() makes Qt Test skip the test functions, so they can take host
        // and port as set.
        if (host.isEmpty() || plainPort == 0)
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
    }

    void aSessionWithASecondUser()
    {
        Session s = makeSession();
        AppState &app = *s.app;
        IRCService &irc = app.irc();
        // This flips the stored value instead of setting it, so it depends on the session's fresh
        // preferences file. The alert expected further down relies on it.
        app.notificationSettings().toggleSoundPrivates();
        QCOMPARE(run(irc.connect(host, s.nick, plainPort, false)), QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());

        ChatScreen screen(app);
        RecordingPlayer player;
        screen.setSoundPlayer(&player);
        screen.resize(1280, 800);
        screen.show();

        // The first conversation is the network's default channel, joined by the screen.
        QTRY_COMPARE_WITH_TIMEOUT(screen.screenState().openTarget(), s.channel.toLower(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(s.channel.toLower()), 10000);
        // The channel name is new to the server, which makes the first to enter its operator. The
        // MODE command below needs that right.
        QTRY_COMPARE_WITH_TIMEOUT(headerOf(screen, s.nick), QStringLiteral("⚡ Ops"), 10000);
        QVERIFY(!screen.reconnectStrip()->isVisibleTo(&screen));

        const QString otherNick = uniqueNick("otro");
        auto other = otherClient(otherNick);
        QVERIFY(other);
        other->joinChannel(s.channel);
        QTRY_COMPARE_WITH_TIMEOUT(headerOf(screen, otherNick), QStringLiteral("👤 Usuarios"), 10000);

        // A channel line reaches the open conversation.
        QVERIFY(other->sendMessage(s.channel.toLower(), QStringLiteral("hola a todos")));
        QTRY_VERIFY_WITH_TIMEOUT(screen.chatArea()->plainList()->lines().join(u'\n').contains(
                                     otherNick + QStringLiteral(": hola a todos")),
                                 10000);
        // The conversation is open, so its line counts as seen.
        QCOMPARE(app.unseenCounts().count(s.channel), 0);

        // A private message to a closed conversation: the alert, the notification, a badge
        // step and one unseen message, also in the sidebar.
        QVERIFY(other->sendPrivateMessage(s.nick, QStringLiteral("¿tienes un momento?")));
        const QString key = otherNick.toLower();
        QTRY_COMPARE_WITH_TIMEOUT(app.unseenCounts().count(key), 1, 10000);
        // Comparing the whole list also proves that the channel line before it played nothing.
        QCOMPARE(player.played, QList<MentionSound>{MentionSound::systemAlert});
        QTRY_COMPARE(
            s.notifications->shown,
            QStringList{
                QStringLiteral("Mensaje privado|%1: ¿tienes un momento?|%2").arg(otherNick, key)});
        QCOMPARE(s.notifications->badges, QList<int>{1});
        // Brings the sidebar up to date now, so the next check needs no waiting.
        screen.rebuildNow();
        QCOMPARE(sidebarUnread(screen, key), 1);
        saveSnapshot(&screen, QStringLiteral("chat_screen_live_1280x800"));

        // Do-not-disturb: nothing is heard or shown and the count stays.
        app.notificationSettings().setDoNotDisturb(true);
        QVERIFY(other->sendPrivateMessage(s.nick, QStringLiteral("¿sigues ahí?")));
        // A marker for the checks that nothing happened: it follows the private message on the
        // same connection, so once it has arrived the private one has been handled too. Without it
        // those checks could pass before the message came.
        QVERIFY(other->sendMessage(s.channel.toLower(), QStringLiteral("marca")));
        QTRY_VERIFY_WITH_TIMEOUT(hasMessage(app, QStringLiteral("marca")), 10000);
        QVERIFY(hasMessage(app, QStringLiteral("¿sigues ahí?")));
        // Still the 1 from the first private message.
        QCOMPARE(app.unseenCounts().count(key), 1);
        QCOMPARE(player.played.size(), 1);
        QCOMPARE(s.notifications->shown.size(), 1);
        QCOMPARE(s.notifications->badges.size(), 1);
        app.notificationSettings().setDoNotDisturb(false);

        // Opening the private clears its count.
        screen.screenState().selectConversation(key);
        QCOMPARE(app.unseenCounts().count(key), 0);
        // The member panel checks below need the channel open again.
        screen.screenState().selectConversation(s.channel.toLower());

        // Mode, nick and part reach the member panel.
        QVERIFY(irc.sendRaw(QStringLiteral("MODE %1 +v %2").arg(s.channel, otherNick)));
        QTRY_COMPARE_WITH_TIMEOUT(headerOf(screen, otherNick), QStringLiteral("🎙️ Voice"),
                                  10000);
        const QString renamed = uniqueNick("nuevo");
        QVERIFY(other->changeNick(renamed));
        QTRY_COMPARE_WITH_TIMEOUT(headerOf(screen, renamed), QStringLiteral("🎙️ Voice"),
                                  10000);
        // The rename must replace the row, not add a second one.
        QVERIFY(!memberRows(screen).contains(otherNick));
        QVERIFY(other->partChannel(s.channel));
        QTRY_VERIFY_WITH_TIMEOUT(!memberRows(screen).contains(renamed), 10000);
        // The exact list also shows that the Voice header went away with its last member.
        QCOMPARE(memberRows(screen), (QStringList{"[⚡ Ops]", s.nick}));

        QCOMPARE(run(other->disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }

    void reconnectingStateAndBack()
    {
        IRCTimings t;
        t.reconnectFirstDelayMs = 200;
        t.reconnectUnitMs = 100;
        t.reconnectMinDelayMs = 200;
        t.reconnectMaxDelayMs = 1000;
        // The attempts must outlast the time the script takes to stop and start the server, hence
        // many of them with short delays.
        t.maxReconnectAttempts = 60;
        t.connectTimeoutMs = 2000;
        t.retryDelayMs = 40;
        t.restoreIdentifyMs = 250;
        t.restoreJoinBaseMs = 320;
        t.restoreJoinStepMs = 45;
        t.restoreFlushBaseMs = 620;
        Session s = makeSession(t);
        AppState &app = *s.app;
        IRCService &irc = app.irc();
        QCOMPARE(run(irc.connect(host, s.nick, plainPort, false)), QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        ChatScreen screen(app);
        RecordingPlayer player;
        screen.setSoundPlayer(&player);
        screen.resize(1280, 800);
        screen.show();
        // The channel must be joined before the cut, or there would be nothing to rejoin.
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(s.channel.toLower()), 10000);
        QVERIFY(irc.sendMessage(s.channel.toLower(), QStringLiteral("antes del corte")));
        QTRY_VERIFY_WITH_TIMEOUT(hasMessage(app, QStringLiteral("antes del corte")), 5000);

        // The client notices the lost connection only when the wait on the next line runs the
        // event loop again.
        QVERIFY(ircd(QStringLiteral("stop")));
        QTRY_VERIFY_WITH_TIMEOUT(screen.reconnectStrip()->isVisibleTo(&screen), 10000);
        screen.rebuildNow();
        // The frame stays, and the channel to be rejoined still shows its conversation.
        QCOMPARE(screen.body(), ChatScreenBody::normal);
        QCOMPARE(screen.chatArea()->state(), ChatAreaState::conversation);
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        saveSnapshot(&screen, QStringLiteral("chat_screen_reconnecting"));

        const bool started = ircd(QStringLiteral("start"));
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.reconnectStrip()->isVisibleTo(&screen), 30000);
        // Being connected again does not yet mean being back in the channel, so the join has a
        // wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(s.channel.toLower()), 20000);
        // The restarted server no longer knows the channel, so whoever rejoins first creates it
        // anew and is operator again.
        QTRY_COMPARE_WITH_TIMEOUT(headerOf(screen, s.nick), QStringLiteral("⚡ Ops"), 10000);
        QCOMPARE(screen.screenState().openTarget(), s.channel.toLower());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }
};

// Provides main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestChatScreenIntegration)
#include "tst_chat_screen_integration.moc"
