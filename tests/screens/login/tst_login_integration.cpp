// The login as a new user does it, on the real widgets, against the local network of
// tests/network: the radio start, a guest from the form, a nick registered with Anope (SASL),
// the same through ZNC (no SASL there: identify), a network that is down, and the ways back
// to the login screen.
#include "app/app_root.h"
#include "base/app_error.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/login/connecting_views.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/login/login_flow.h"
#include "state/login/login_session.h"
#include "state/login/nick_rules.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// ZNC paces the lines it sends to the server; after a busy test run its queue can hold many.
constexpr int kBouncerWaitMs = 90000;

} // namespace

// Runs whole logins through the application's window and judges them by the IRC connection, the
// saved preferences, the credential store and the screen on show. Before each test a temporary
// home and an application state are made; the test then calls showRoot with the entry it needs,
// fills in the form and waits for the chat. A test that needs another network or a restart calls
// makeApp again before showRoot, because the window is built on the current state. Replies arrive
// over real connections, so most results are awaited with a time limit instead of read at once.
class TestLoginIntegration : public QObject
{
    Q_OBJECT

    NetworkConfig m_network;
    // The order of these members matters: they are destroyed from last to first, so the window
    // goes before the state and the state before the home with its files.
    std::unique_ptr<TempHome> m_home;
    // Points into the store handed to the current application state. makeApp replaces it, so copy
    // anything needed from it before calling that again.
    MemoryCredentialStore *m_secrets = nullptr;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    // Called a second time within a test it acts as a restart: the home and its preferences file
    // stay, while the secrets are only those passed in.
    void makeApp(const NetworkConfig &network, QHash<QString, QString> secrets = {})
    {
        // The window refers to the state it was built on, so it must go first.
        m_root.reset();
        m_app.reset();
        AppState::Options o;
        o.irc.network = network;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        m_secrets = new MemoryCredentialStore;
        // Filled before the state is built, so the saved secrets are there from its first read.
        m_secrets->secrets = secrets;
        o.platform.credentials = m_secrets;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
    }

    void showRoot(LoginEntry entry)
    {
        AppRoot::Options o;
        o.firstEntry = entry;
        // The web addresses point to a closed local port, so no useful answer can come; short
        // limits keep such lookups from holding up the login.
        o.login.geoIpTimeoutMs = 300;
        o.login.directoryTimeoutMs = 300;
        m_root = std::make_unique<AppRoot>(*m_app, o);
        m_root->resize(1000, 700);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }

    // Ask for it anew after each change of screen: it is null without a window, and the tests wait
    // for it to return after "/quit" or a server switch.
    LoginScreen *login() const { return m_root ? m_root->loginScreen() : nullptr; }

    // Registers the nick with NickServ over a plain connection, then quits.
    void registerAccount(const QString &nick, const QString &password)
    {
        // A separate connection, independent of the application under test, so that the account
        // exists before the login is tried.
        IRCService::Options o;
        o.network = m_network;
        IRCService s(o);
        s.autoJoinDefaultChannel = false;
        // An empty string means success; comparing with it puts any returned error text into the
        // failure message.
        QCOMPARE(run(s.connect(m_network.mainHost, nick, m_network.plainPort, false)), QString());
        QCOMPARE(run(s.waitForRegistration()), QString());
        bool registered = false;
        // Added before the command is sent, so a quick answer cannot be missed.
        s.rawDataListeners.add([&](const QString &line) {
            if (line.contains(QLatin1String("NOTICE")) &&
                line.contains(QLatin1String("registered")))
                registered = true;
        });
        QVERIFY(s.sendRaw(QStringLiteral("PRIVMSG %1 :REGISTER %2 %3@example.com")
                              .arg(m_network.nickServNick, password, nick)));
        QTRY_VERIFY_WITH_TIMEOUT(registered, 10000);
        // The nick has to be free again before the application logs in with it.
        QCOMPARE(run(s.disconnect(QStringLiteral("registrado"))), QString());
    }

    void fillForm(const QString &nick, const QString &channel)
    {
        LoginScreen *screen = login();
        QVERIFY(screen);
        typeInto(screen->nickField(), nick);
        typeInto(screen->channelField()->lineEdit(), channel);
    }

    void waitForChat()
    {
        // The chat on show is not enough by itself; the connection must also have finished its IRC
        // registration.
        QTRY_VERIFY_WITH_TIMEOUT(m_root->showsChat(), 30000);
        QVERIFY(m_app->irc().isRegistered());
    }

    // The main menu's "Servidor / Red" of the chat screen, open.
    ServerSwitchDialog *openServerSwitch(ChatScreen *chat)
    {
        QTest::mouseClick(chat->topBar()->overflowButton(), Qt::LeftButton);
        QMenu *menu = nullptr;
        // An assignment, not a comparison: each poll stores what it finds, and the pointer itself
        // is the condition that ends the wait.
        if (!QTest::qWaitFor([&] { return menu = chat->findChild<QMenu *>(QStringLiteral("mainMenu")); }))
            return nullptr;
        // The entry is found by its data, so a change of label does not matter. Triggering an
        // action from code does not close the menu, hence the close afterwards.
        for (QAction *a : menu->actions())
            if (a->data().toString() == QLatin1String("server"))
                a->trigger();
        menu->close();
        ServerSwitchDialog *dialog = nullptr;
        // The outcome of the wait is not needed: after a timeout the pointer is still null, and
        // the callers check for that.
        QTest::qWaitFor([&] { return dialog = visibleDialog<ServerSwitchDialog>(); });
        return dialog;
    }

private Q_SLOTS:
    // Runs once before all tests. A failure here makes Qt Test skip the test functions, so a
    // network that is not running gives one clear message instead of many timeouts.
    void initTestCase()
    {
        if (env("TERTULIX_IRC_HOST").isEmpty() || env("TERTULIX_ZNC_PORT").isEmpty() ||
            env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
        // The bouncer and the third server of the local network, and no outside web services.
        m_network.thirdServer = env("TERTULIX_IRC_HOST");
        m_network.zncServer = env("TERTULIX_IRC_HOST");
        m_network.zncPort = env("TERTULIX_ZNC_PORT").toInt();
        m_network.zncTls = false;
        // Nothing listens on this port, so requests to it are refused on the machine itself.
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        m_network.geoIpBase = nowhere;
        m_network.webApiBase = nowhere;
        // The loaded configuration and the environment must describe the same network; a mismatch
        // is better found here than in a failed login.
        QCOMPARE(m_network.tlsPort, env("TERTULIX_IRC_TLS_PORT").toInt());
    }

    void init()
    {
        m_home = std::make_unique<TempHome>();
        makeApp(m_network);
    }

    // Disconnecting needs the live state, so it comes before the resets; these then run from the
    // window down to the home. It must also cope with a test that stopped halfway, hence the
    // checks before use.
    void cleanup()
    {
        closeOpenDialogs();
        if (m_app && m_app->irc().isConnected())
            run(m_app->irc().disconnect(QStringLiteral("fin")));
        m_root.reset();
        m_app.reset();
        m_home.reset();
    }

    void radioStartReachesTheChat()
    {
        showRoot(LoginEntry::AppStart);
        // The start of the application goes straight to a full-screen connecting view; after a
        // logout the form is shown instead.
        QVERIFY(login()->showsFullScreenView());
        waitForChat();
        LoginSession &session = LoginSession::of(*m_app);
        QVERIFY2(NickRules::isRadioGuestNick(session.currentNick.value()),
                 qPrintable(session.currentNick.value()));
        QCOMPARE(session.currentChannel.value(), QStringLiteral("#vexariaradio"));
        QVERIFY(m_app->irc().saslSucceeded() == false);
        // The join is confirmed by the server after registration, so it can come later than the
        // chat screen.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(QStringLiteral("#vexariaradio")), 10000);
        // The radio guest is not saved as the user's login.
        QVERIFY(!m_app->preferences().contains(QStringLiteral("login_last_nick")));
        QVERIFY(m_root->currentScreen()->objectName() == QLatin1String("chatScreen"));
    }

    void guestFromTheFormThenLogout()
    {
        showRoot(LoginEntry::AfterLogout);
        QVERIFY(!login()->showsFullScreenView());
        const QString nick = uniqueNick("inv");
        const QString channel = QStringLiteral("#") + uniqueNick("sala");
        // Typed in capitals while the checks below use the lower-case name, so the test also
        // covers channel names that differ only in case.
        fillForm(nick, channel.toUpper());
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        // Checked without a wait: the click itself must already have switched the form to its
        // progress view.
        QVERIFY(login()->inlineProgress()->isVisible());
        waitForChat();
        QCOMPARE(m_app->irc().nick(), nick);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(channel), 10000);
        auto *chat = qobject_cast<ChatScreen *>(m_root->currentScreen());
        QVERIFY(chat);
        QTRY_COMPARE(chat->screenState().openTarget().value_or(QString()).toLower(), channel);
        QTRY_VERIFY(chat->topBar()->titleText().contains(channel, Qt::CaseInsensitive));
        QCOMPARE(m_app->preferences().getString(QStringLiteral("login_last_nick")), nick);

        // "/quit": QUIT, the login form, and nothing connects by itself.
        auto *composer = chat->findChild<ComposerArea *>();
        QVERIFY(composer);
        QCOMPARE(composer->conversation(), channel.toLower());
        composer->setInputText(QStringLiteral("/quit"));
        composer->sendCurrentInput();
        QTRY_VERIFY_WITH_TIMEOUT(login(), 10000);
        QVERIFY(!m_app->irc().isConnected());
        // The fallback is true, so a missing key fails as well; only a stored false passes.
        QVERIFY(!m_app->preferences().getBool(QStringLiteral("login_auto_reconnect"), true));
        // Gives an unwanted automatic reconnection half a second to show itself before the form is
        // found idle.
        QTest::qWait(500);
        QVERIFY(!login()->state().connecting());
        QVERIFY(login()->connectButton()->isVisible());
        QCOMPARE(login()->nickField()->text(), nick);
    }

    void registeredNickWithSaslComesBackAfterARestart()
    {
        const QString nick = uniqueNick("reg");
        const QString password = QStringLiteral("clave-") + uniqueNick("p");
        registerAccount(nick, password);
        showRoot(LoginEntry::AfterLogout);
        // Button 1 selects the mode for registered nicks, which also brings the password field
        // into use.
        QTest::mouseClick(login()->modeButton(1), Qt::LeftButton);
        fillForm(nick, QStringLiteral("#registrados"));
        typeInto(login()->passwordField(), password);
        QCOMPARE(login()->connectButton()->text(), QStringLiteral("Conectar"));
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        waitForChat();
        QVERIFY(m_app->irc().saslSucceeded());
        // The account is awaited separately, since it need not be known yet when the chat appears.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->irc().account(), nick, 10000);
        QTRY_COMPARE(m_secrets->secrets.value(QStringLiteral("login_identify_password")), password);
        // Writes out pending preferences first; otherwise the search through the files could miss
        // a password still waiting to be saved.
        m_app->preferences().flush();
        QVERIFY(!CredentialContract::appearsInFiles(m_home->path(), password));

        // A restart: the saved login is the form again, its password from the secure store.
        const QHash<QString, QString> kept = m_secrets->secrets;
        run(m_app->irc().disconnect(QStringLiteral("reinicio")));
        // The in-memory store ends with the old application, so its secrets are handed on as a
        // copy, while everything else is read again from the preferences file in the same home.
        makeApp(m_network, kept);
        showRoot(LoginEntry::AfterLogout);
        QTRY_COMPARE(login()->state().mode(), LoginMode::Registered);
        QCOMPARE(login()->nickField()->text(), nick);
        QCOMPARE(login()->passwordField()->text(), password);
        QVERIFY(login()->passwordRow()->isVisible());
    }

    // Anope refuses the password: the chat opens unidentified and says so at once; the saved
    // login keeps no password.
    void wrongPasswordIsToldInTheChat()
    {
        const QString nick = uniqueNick("mal");
        // The account gets a different password from the one typed below, so the refusal comes
        // from the server and not from a missing account.
        registerAccount(nick, QStringLiteral("clave-") + uniqueNick("p"));
        showRoot(LoginEntry::AfterLogout);
        QTest::mouseClick(login()->modeButton(1), Qt::LeftButton);
        fillForm(nick, QStringLiteral("#registrados"));
        typeInto(login()->passwordField(), QStringLiteral("no-es-esta"));
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        waitForChat();
        QVERIFY(m_app->irc().saslRefused());
        auto *chat = qobject_cast<ChatScreen *>(m_root->currentScreen());
        QVERIFY(chat);
        QTRY_COMPARE(chat->noticeText(), LoginFlow::passwordRefusedText(nick));
        QVERIFY(!m_app->irc().account());
        // Absence proves little if checked too soon; the pause leaves time for a late save before
        // the store is searched.
        QTest::qWait(300);
        QVERIFY(!m_secrets->secrets.contains(QStringLiteral("login_identify_password")));
        m_app->preferences().flush();
        QVERIFY(!CredentialContract::appearsInFiles(m_home->path(), QStringLiteral("no-es-esta")));
    }

    // Has two stages. A first connection through the bouncer makes sure the nick is registered,
    // then the application logs in on the same port, where the password must reach the nick
    // service as a message because SASL is not available.
    void bouncerLoginIdentifiesWithoutSasl()
    {
        const QString zncUser = env("TERTULIX_ZNC_USER");
        // ZNC expects user/network, and the server password adds the secret after a colon:
        // "ana/red:clave" for user "ana", network "red" and secret "clave".
        const QString zncLogin = zncUser + u'/' + env("TERTULIX_ZNC_NETWORK");
        // The bouncer's own nick on the network, registered with a password of this network.
        const QString password = QStringLiteral("zn-") + env("TERTULIX_ZNC_PASSWORD").left(12);
        {
            // The inner scope ends this first connection before the application opens its own.
            IRCService::Options o;
            o.network = m_network;
            IRCService s(o);
            s.autoJoinDefaultChannel = false;
            QCOMPARE(run(s.connect(m_network.zncServer, zncUser, m_network.zncPort, false,
                                   zncLogin + u':' + env("TERTULIX_ZNC_PASSWORD"))),
                     QString());
            QCOMPARE(run(s.waitForRegistration()), QString());
            bool answered = false;
            s.rawDataListeners.add([&](const QString &line) {
                // The password comes from the environment and is the same on each run, so on a
                // network that was kept running the nick may already be registered; either answer
                // will do.
                if (line.contains(QLatin1String("NOTICE")) &&
                    (line.contains(QLatin1String("registered")) ||
                     line.contains(QLatin1String("already"))))
                    answered = true;
            });
            s.sendRaw(QStringLiteral("PRIVMSG %1 :REGISTER %2 znc@example.com")
                          .arg(m_network.nickServNick, password));
            // The bouncer paces what it sends upstream: lines of earlier tests may still wait.
            QTRY_VERIFY_WITH_TIMEOUT(answered, kBouncerWaitMs);
            run(s.disconnect(QStringLiteral("listo")));
        }

        showRoot(LoginEntry::AfterLogout);
        QStringList serviceAnswers;
        QStringList systemLines;
        // Listening starts before the login, because the ZNC notice checked below belongs to the
        // connection phase.
        m_app->irc().messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.nick.compare(m_network.nickServNick, Qt::CaseInsensitive) == 0)
                serviceAnswers << m.message;
            if (m.isSystem)
                systemLines << m.message;
        });
        QTest::mouseClick(login()->modeButton(1), Qt::LeftButton);
        fillForm(zncUser, QStringLiteral("#bouncer"));
        typeInto(login()->passwordField(), password);
        QTest::mouseClick(login()->moreOptionsButton(), Qt::LeftButton);
        // The bouncer's port is what makes the connect button ask for the ZNC credentials before
        // going on.
        typeInto(login()->portField(), QString::number(m_network.zncPort));
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);

        QTRY_VERIFY(login()->zncDialog() && login()->zncDialog()->isVisible());
        ZncCredentialsDialog *dialog = login()->zncDialog();
        QTest::keyClicks(dialog->userField(), zncLogin);
        QTest::keyClicks(dialog->passwordField(), env("TERTULIX_ZNC_PASSWORD"));
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        waitForChat();
        // Shows that the identification awaited below did not come from SASL.
        QVERIFY(!m_app->irc().saslSucceeded());
        QVERIFY(systemLines.contains(
            QStringLiteral("🔐 Conectado via ZNC - Tus buffers serán sincronizados")));
        // The identify went through the bouncer and the nick service answered it.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(serviceAnswers.begin(), serviceAnswers.end(),
                        [](const QString &t) {
                            return t.contains(QLatin1String("Password accepted")) ||
                                   t.contains(QLatin1String("already identified"));
                        }),
            kBouncerWaitMs);
        // The bouncer can hold a nick of its own, so the session is compared with what the
        // connection reports, not with the text of the form.
        QCOMPARE(LoginSession::of(*m_app).currentNick.value(), m_app->irc().nick());
    }

    void networkDownShowsTheErrorAndTheFormStaysUsable()
    {
        NetworkConfig down = m_network;
        // Both ports are closed, so neither the TLS nor the plain connection can succeed. The
        // state made by init is then replaced before any window exists.
        down.tlsPort = closedPort();
        down.plainPort = closedPort();
        makeApp(down);
        // The start-up's radio attempt fails first.
        showRoot(LoginEntry::AppStart);
        // Leaving the full-screen view is the sign that the start-up attempt was given up and the
        // form is back.
        QTRY_VERIFY_WITH_TIMEOUT(!login()->showsFullScreenView(), 30000);
        const QString message =
            QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto.");
        QCOMPARE(login()->errorLabel()->text(), message);
        QVERIFY(login()->errorBox()->isVisible());
        QVERIFY(!m_app->irc().isConnected());

        // The form works: a new attempt shows the same message and frees the form again.
        fillForm(uniqueNick("caido"), QStringLiteral("#chat"));
        QVERIFY(login()->connectButton()->isEnabled());
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        QVERIFY(login()->inlineProgress()->isVisible());
        // The connect button is hidden during an attempt, so its return marks the end of the
        // second one. The error text alone would not do, as it is the same as before.
        QTRY_VERIFY_WITH_TIMEOUT(login()->connectButton()->isVisible(), 30000);
        QCOMPARE(login()->errorLabel()->text(), message);
        QVERIFY(!m_app->irc().isConnected());
        // A failed login must also leave no later attempt pending, which a check of the connection
        // alone would not reveal.
        QVERIFY(!m_app->irc().reconnectScheduled());
        QVERIFY(!m_root->showsChat());
    }

    void serverSwitchReturnsThroughTheLoginScreen()
    {
        showRoot(LoginEntry::AfterLogout);
        const QString nick = uniqueNick("sw");
        fillForm(nick, QStringLiteral("#cambio"));
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        waitForChat();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(QStringLiteral("#cambio")), 10000);
        // Counting starts after the first login, so the 1 expected below is the switch alone; a
        // second connection in its course would fail the test.
        int connects = 0;
        m_app->irc().connectedListeners.add(this, [&] { ++connects; });

        auto *chat = qobject_cast<ChatScreen *>(m_root->currentScreen());
        QVERIFY(chat);
        ServerSwitchDialog *dialog = openServerSwitch(chat);
        QVERIFY(dialog);
        // It opens on the server in use.
        QVERIFY(dialog->selected());
        // The selected profile is compared by host with the live connection, not with a saved
        // setting.
        QCOMPARE(dialog->selected()->host, m_app->irc().currentHost());
        QVERIFY(dialog->switchButton()->isEnabled());
        // The plain preset: the main host on the plain port.
        dialog->profiles()->setCurrentIndex(4);
        QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
        // The way back passes through the login screen, which then connects by itself with the
        // same nick; the test touches no form field here.
        QTRY_VERIFY(login());
        QCOMPARE(login()->state().entry(), LoginEntry::AfterServerSwitch);
        waitForChat();
        QCOMPARE(connects, 1);
        QCOMPARE(m_app->irc().nick(), nick);
        // Confirms that the chosen preset was really used: the first login did not name this port.
        QCOMPARE(m_app->irc().savedPort(), m_network.plainPort);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(QStringLiteral("#cambio")), 10000);
        QCOMPARE(m_app->preferences().getString(QStringLiteral("current_server_profile_v1")),
                 QStringLiteral("pn-irc-6667"));
    }
    // Switching away while a private chat is the open conversation and no channel is left:
    // the nick is no channel to join; the login's own channel is joined again.
    void serverSwitchFromAPrivateChat()
    {
        showRoot(LoginEntry::AfterLogout);
        const QString nick = uniqueNick("pv");
        fillForm(nick, QStringLiteral("#vuelta"));
        QTest::mouseClick(login()->connectButton(), Qt::LeftButton);
        waitForChat();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(QStringLiteral("#vuelta")), 10000);
        auto *chat = qobject_cast<ChatScreen *>(m_root->currentScreen());
        QVERIFY(chat);
        // The private chat is opened before the channel is closed, so it is the conversation on
        // show when the switch begins.
        chat->screenState().openPrivateChat(m_network.nickServNick);
        chat->screenState().closeConversation(QStringLiteral("#vuelta"));
        // The server must have confirmed the departure first; otherwise the join awaited after the
        // switch could be mistaken for the old one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->irc().isJoined(QStringLiteral("#vuelta")), 10000);

        ServerSwitchDialog *dialog = openServerSwitch(chat);
        QVERIFY(dialog);
        dialog->profiles()->setCurrentIndex(4);
        QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
        QTRY_VERIFY(login());
        waitForChat();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(QStringLiteral("#vuelta")), 10000);
        // The name that would result from treating the private chat as a channel: a service nick
        // "NickServ" would give "#nickserv".
        const QString asChannel = QStringLiteral("#") + m_network.nickServNick.toLower();
        // Checked only after the login's own channel has been joined again, when a wrong join
        // would have had its chance. The channel list is searched too, since an entry could exist
        // there without a completed join.
        QVERIFY(!m_app->irc().isJoined(asChannel));
        QVERIFY(!m_app->irc().channels().contains(asChannel));
    }
};

// The tests run one after another in a single process and share the network set up by
// initTestCase; unique nicks keep most of them apart on the server.
QTEST_MAIN(TestLoginIntegration)
#include "tst_login_integration.moc"
