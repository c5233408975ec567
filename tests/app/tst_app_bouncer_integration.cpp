// Coming back through the local network's ZNC after the window was closed, as a user does it:
// the login form with the bouncer's port and credentials, another user talking while the
// client is away, and two restarts on a bouncer user that keeps its buffers (every attach
// replays them, the lines seen live included).
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_view_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// ZNC paces the lines it sends to the server; after a busy test run its queue can hold many.
constexpr int kBouncerWaitMs = 90000;

} // namespace

class TestAppBouncerIntegration : public QObject
{
    Q_OBJECT

    NetworkConfig m_network;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<IRCService> m_other;
    QString m_them;
    QString m_channel;
    bool m_theyLeft = false;

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }

    // A fresh start of the program on the same files.
    void startApp()
    {
        m_root.reset();
        m_app.reset();
        AppState::Options o;
        o.irc.network = m_network;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.history.chatHistoryDirectory = m_home->dataPath() + QStringLiteral("/chat_history");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        AppRoot::Options r;
        r.firstEntry = LoginEntry::AfterLogout;
        r.login.geoIpTimeoutMs = 300;
        r.login.directoryTimeoutMs = 300;
        m_root = std::make_unique<AppRoot>(*m_app, r);
        m_root->resize(1000, 700);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }

    // The form with the bouncer's port, then its credentials dialog.
    void loginThroughTheBouncer()
    {
        LoginScreen *login = m_root->loginScreen();
        QVERIFY(login);
        typeInto(login->nickField(), QStringLiteral("Invitada"));
        typeInto(login->channelField()->lineEdit(), m_channel);
        QTest::mouseClick(login->moreOptionsButton(), Qt::LeftButton);
        typeInto(login->hostField(), m_network.zncServer);
        typeInto(login->portField(), QString::number(m_network.zncPort));
        QTest::mouseClick(login->connectButton(), Qt::LeftButton);
        QTRY_VERIFY(login->zncDialog() && login->zncDialog()->isVisible());
        ZncCredentialsDialog *dialog = login->zncDialog();
        QTest::keyClicks(dialog->userField(),
                         env("TERTULIX_ZNC_KEEP_USER") + u'/' + env("TERTULIX_ZNC_NETWORK"));
        QTest::keyClicks(dialog->passwordField(), env("TERTULIX_ZNC_PASSWORD"));
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_root->showsChat(), 30000);
        QCOMPARE(m_app->irc().nick(), env("TERTULIX_ZNC_KEEP_USER"));
        QTRY_COMPARE_WITH_TIMEOUT(chat()->screenState().openTarget().value_or(QString()),
                                  m_channel, 30000);
    }

    // The window closed: the connection ends and the state is written out.
    void closeApp()
    {
        m_app->preferences().flush();
        run(m_app->irc().disconnect(QStringLiteral("hasta luego")));
        m_root.reset();
        m_app.reset();
    }

    // The other user's lines in the open conversation, as its list shows them, in order.
    QStringList shownFromThem() const
    {
        QStringList out;
        for (const ChatMessage &m : chat()->shownMessages()) {
            if (m.nick == m_them && !m.isSystem)
                out << m.message;
        }
        return out;
    }

    // A click on the conversation's entry, and its list shown.
    void open(const QString &conversation)
    {
        chat()->screenState().selectConversation(conversation);
        QTRY_VERIFY(std::all_of(chat()->shownMessages().cbegin(), chat()->shownMessages().cend(),
                                [&](const ChatMessage &m) {
                                    return m.channel.compare(conversation,
                                                             Qt::CaseInsensitive) == 0;
                                }));
    }

    int unread(const QString &conversation) const
    {
        return m_app->unseenCounts().value().value(conversation.toLower());
    }

    // The other user leaves the channel; the server has taken every line before it then.
    void leave()
    {
        m_theyLeft = false;
        m_other->partChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_theyLeft, kBouncerWaitMs);
    }

    void say(const QString &target, const QString &text)
    {
        QVERIFY(m_other->sendMessage(target, text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (env("TERTULIX_ZNC_PORT").isEmpty() || env("TERTULIX_ZNC_KEEP_USER").isEmpty() ||
            env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
        m_network.zncServer = env("TERTULIX_IRC_HOST");
        m_network.zncPort = env("TERTULIX_ZNC_PORT").toInt();
        m_network.zncTls = false;
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        m_network.geoIpBase = nowhere;
        m_network.webApiBase = nowhere;
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_them = uniqueNick("otra");
        m_channel = QStringLiteral("#") + uniqueNick("vuelta");

        IRCService::Options other;
        other.network = m_network;
        // Its lines go at once: the test waits for the server, not for the throttle.
        other.timings.throttleIntervalMs = 1;
        m_other = std::make_unique<IRCService>(other);
        m_other->autoJoinDefaultChannel = false;
        QCOMPARE(run(m_other->connect(m_network.mainHost, m_them, m_network.plainPort, false)),
                 QString());
        QCOMPARE(run(m_other->waitForRegistration()), QString());
        m_other->rawDataListeners.add(this, [this](const QString &line) {
            if (line.contains(u':' + m_them + u'!') && line.contains(QLatin1String(" PART ")))
                m_theyLeft = true;
        });
    }

    void cleanupTestCase()
    {
        closeOpenDialogs();
        if (m_app && m_app->irc().isConnected())
            run(m_app->irc().disconnect(QStringLiteral("fin")));
        m_root.reset();
        m_app.reset();
        if (m_other)
            run(m_other->disconnect(QStringLiteral("fin")));
    }

    void playbackAfterTheWindowWasClosedShowsEachLineOnce()
    {
        const QString me = env("TERTULIX_ZNC_KEEP_USER");
        startApp();
        loginThroughTheBouncer();
        m_other->joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().chat(m_channel) &&
                                     m_app->irc().chat(m_channel)->listedNick(m_them),
                                 kBouncerWaitMs);
        say(m_channel, QStringLiteral("visto en vivo"));
        QTRY_COMPARE_WITH_TIMEOUT(shownFromThem(), QStringList{"visto en vivo"}, kBouncerWaitMs);
        closeApp();

        // While away: lines in the channel, one naming us, and two privates; then they leave.
        const QStringList away{QStringLiteral("primera mientras fuera"),
                               me + QStringLiteral(": ¿sigues ahí?"),
                               QStringLiteral("tercera mientras fuera")};
        for (const QString &line : away)
            say(m_channel, line);
        QVERIFY(m_other->sendPrivateMessage(me, QStringLiteral("privado mientras fuera")));
        QVERIFY(m_other->sendPrivateMessage(me, QStringLiteral("otro privado")));
        leave();

        QStringList all = QStringList{QStringLiteral("visto en vivo")} + away;
        const QStringList privates{QStringLiteral("privado mientras fuera"),
                                   QStringLiteral("otro privado")};
        for (int restart = 0; restart < 2; ++restart) {
            startApp();
            loginThroughTheBouncer();
            QTRY_COMPARE_WITH_TIMEOUT(shownFromThem().size(), all.size(), kBouncerWaitMs);
            // The other user left: the replay does not put them back in the member list.
            QVERIFY(!m_app->irc().chat(m_channel)->listedNick(m_them));
            // A live line after the replay: once it shows, the whole replay is in.
            m_other->joinChannel(m_channel);
            QTRY_VERIFY_WITH_TIMEOUT(m_other->isJoined(m_channel), kBouncerWaitMs);
            const QString back = QStringLiteral("de vuelta %1").arg(restart);
            say(m_channel, back);
            leave();
            all << back;
            QTRY_VERIFY_WITH_TIMEOUT(shownFromThem().contains(back), kBouncerWaitMs);
            QCOMPARE(shownFromThem(), all);
            // Each with the time the server gave it, not the time of the replay.
            QList<ChatMessage> lines;
            for (const ChatMessage &m : chat()->shownMessages())
                if (m.nick == m_them && !m.isSystem)
                    lines << m;
            QVERIFY(std::is_sorted(lines.cbegin(), lines.cend(), ChatMessage::earlierThan));
            // The channel opened is read; the privates are news only the first time back.
            QCOMPARE(unread(m_channel), 0);
            if (restart == 0) {
                QCOMPARE(unread(m_them), privates.size());
                open(m_them);
                QTRY_COMPARE(shownFromThem(), privates);
                QCOMPARE(unread(m_them), 0);
            } else {
                QCOMPARE(unread(m_them), 0);
                const ChatChannel *replayed = m_app->irc().chat(m_them.toLower());
                QVERIFY(!replayed || replayed->messages.isEmpty());
            }
            closeApp();
        }
    }
};

QTEST_MAIN(TestAppBouncerIntegration)
#include "tst_app_bouncer_integration.moc"
