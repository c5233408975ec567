// The login connect flow on the state level, against a scripted server: the checks before
// anything is sent, guest and registered logins (SASL, identify), the bouncer login, failures
// and what they leave behind, the radio start, and the ways out of a session.
#include "base/app_error.h"
#include "platform/credential_contract.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/login/login_state.h"
#include "state/login/nick_rules.h"
#include "state/settings/privacy_settings.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Short enough to let the failing paths run to their end in a test. registrationTimeoutMs is the
// longest, since it also has to leave the scripted peer time to answer in the logins that succeed.
LoginTimings fastTimings()
{
    LoginTimings t;
    t.registrationTimeoutMs = 1500;
    t.candidatePauseMs = 10;
    t.failurePauseMs = 10;
    t.autoJoinDelayMs = 10;
    t.directoryTimeoutMs = 200;
    t.geoIpTimeoutMs = 200;
    t.probeTlsTimeoutMs = 200;
    t.probePlainTimeoutMs = 200;
    // A probe opens a connection of its own and would upset the tests that count the peer's
    // connections. probeOnEveryFieldChange() turns it on for itself.
    t.probeServers = false;
    return t;
}

// Plays the server's side of SASL PLAIN: the mechanism is answered with "+", the credentials with
// 900 and 903. The (?!PLAIN) keeps the second rule off the opening line; without it the login
// would succeed before any credentials were sent.
void answerSasl(ScriptedIrcPeer &peer)
{
    peer.replyTo(QRegularExpression(QStringLiteral("^AUTHENTICATE PLAIN$")),
                 {QStringLiteral("AUTHENTICATE +")});
    peer.replyTo(QRegularExpression(QStringLiteral("^AUTHENTICATE (?!PLAIN)\\S+$")),
                 {QStringLiteral(":peer.test 900 {nick} {nick}!u@h {nick} :You are now logged in"),
                  QStringLiteral(":peer.test 903 {nick} :SASL authentication successful")});
}

// A prefix is enough where no such line may appear at all, since the rest of it would hold
// credentials.
bool anyStartsWith(const QStringList &lines, const QString &prefix)
{
    for (const QString &l : lines) {
        if (l.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    // Handed to the app in makeApp() and not deleted by this class. It goes with that app: a test
    // that builds an AppState of its own must not read it afterwards.
    MemoryCredentialStore *m_secrets = nullptr;
    std::unique_ptr<AppState> m_app;
    // A port on which nothing listens. network() reads it, so init() sets it before it calls
    // makeApp().
    int m_closed = 0;

    // Every server is this machine and both preset ports are closed, so a login can succeed only
    // on a port the test names. Tests that need a preset to answer take a copy and put the peer's
    // port in.
    NetworkConfig network() const
    {
        NetworkConfig n;
        n.primaryServer = QStringLiteral("127.0.0.1");
        n.secondServer = QStringLiteral("127.0.0.1");
        n.thirdServer = QStringLiteral("127.0.0.1");
        n.mainHost = QStringLiteral("127.0.0.1");
        // Fallbacks lead nowhere: only the server a test names answers.
        n.tlsPort = m_closed;
        n.plainPort = m_closed;
        n.zncServer = QStringLiteral("127.0.0.1");
        // A login to this port is taken as a bouncer login and asks for the bouncer's credentials,
        // as cancelledBouncerDialogEndsQuietly() uses it.
        n.zncPort = 2002;
        n.nickServNick = QStringLiteral("NickServ");
        // The lookups go to a local port where no service is expected, so they fail quickly and
        // nothing leaves the machine.
        n.geoIpBase = QStringLiteral("http://127.0.0.1:1");
        n.webApiBase = QStringLiteral("http://127.0.0.1:1");
        return n;
    }

    void makeApp()
    {
        // The old app goes first, so that two apps do not hold the same preferences file at once.
        m_app.reset();
        AppState::Options o;
        o.irc.network = network();
        o.irc.timings.retryDelayMs = 10;
        o.irc.timings.connectTimeoutMs = 2000;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        m_secrets = new MemoryCredentialStore;
        o.platform.credentials = m_secrets;
        m_app = std::make_unique<AppState>(std::move(o));
    }

    // The screen works on *m_app, so it has to be destroyed before the app is. AfterLogout opens
    // on the form; AppStart opens on the full-screen view.
    std::unique_ptr<LoginScreenState> makeLogin(LoginEntry entry = LoginEntry::AfterLogout)
    {
        auto login = std::make_unique<LoginScreenState>(*m_app, entry, fastTimings());
        return login;
    }

    // Sets the raw text a user would type. Nick and channel are not tidied here, so tests can pass
    // "Ana__" or "##Ayuda" and see what the login makes of them.
    void fillForm(LoginScreenState &login, const QString &nick, const QString &channel, int port)
    {
        login.setHost(QStringLiteral("127.0.0.1"));
        login.setPort(QString::number(port));
        login.setNick(nick);
        login.setChannel(channel);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        // Set before makeApp(), which reads it through network(). The new home for each test keeps
        // saved logins from reaching the next one.
        m_closed = closedPort();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        makeApp();
    }
    void cleanup()
    {
        // The app goes first, while its server and its files are still there.
        m_app.reset();
        m_peer.reset();
        m_home.reset();
    }

    void checksRefuseBeforeAnythingIsSent_data()
    {
        // The mode travels as a plain number and is cast to LoginMode in the test; 1 is the
        // registered mode, 0 the guest mode.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("error");
        QTest::newRow("registered without password") << 1 << "Ana"
                                                     << "#a" << LoginFlow::missingPasswordText();
        // The nick is not trimmed for the user: the blank at the end makes it invalid.
        QTest::newRow("nick with trailing space") << 0 << "Ana "
                                                  << "#a" << LoginFlow::invalidNickText();
        QTest::newRow("nick with enye") << 0 << "Ñu"
                                        << "#a" << LoginFlow::invalidNickText();
        // Underscores at the end are cut off, as "Ana__" logs in as "Ana". Here nothing is left,
        // so the form counts as incomplete, not the nick as invalid.
        QTest::newRow("nick of underscores") << 0 << "___"
                                             << "#a" << LoginFlow::incompleteText();
        QTest::newRow("no channel") << 0 << "Ana"
                                    << "  " << LoginFlow::incompleteText();
    }
    void checksRefuseBeforeAnythingIsSent()
    {
        QFETCH(int, mode);
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(QString, error);
        auto login = makeLogin(LoginEntry::AppStart); // starts on the full-screen view
        QVERIFY(login->showsFullScreenView());
        login->selectMode(LoginMode(mode));
        fillForm(*login, nick, channel, m_peer->port());
        // An empty result means that the coroutine ended without an error of its own. The refusal
        // is reported through errorText(), so both have to be checked.
        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(login->errorText(), error);
        // Every refusal ends the progress view and frees the form.
        QVERIFY(!login->connecting());
        QVERIFY(!login->fullScreenProgress());
        QVERIFY(!login->connectGuard());
        // Gives a connection opened by mistake time to reach the peer before the count is read.
        QTest::qWait(50);
        QCOMPARE(m_peer->connectionCount(), 0);
        QVERIFY(!m_app->irc().isConnected());
        // Pressing connect stores both consents even when the login is then refused, so they are
        // not lost with a mistyped nick.
        QVERIFY(m_app->preferences().getBool(QStringLiteral("login_age_over14")));
        QVERIFY(m_app->preferences().getBool(QStringLiteral("login_rules_accepted")));
    }

    void guestLogsInWithoutAnyPassword()
    {
        // The server offers SASL, so the missing AUTHENTICATE further down is due to guest mode
        // and not to the server.
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("sasl=PLAIN")});
        // Left over from an earlier session: a guest login has to clear it, or the nick service
        // would be sent a password that belongs to someone else's login.
        m_app->irc().setIdentifyPassword(QStringLiteral("de-otra-sesion"));
        auto login = makeLogin();
        // A password typed in registered mode goes when the user switches to guest.
        login->selectMode(LoginMode::Registered);
        login->setPassword(QStringLiteral("no-se-envia"));
        login->selectMode(LoginMode::Guest);
        QCOMPARE(login->password(), QString());
        fillForm(*login, QStringLiteral("Ana__"), QStringLiteral("##Ayuda"), m_peer->port());
        login->setGender(QStringLiteral("F"));
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        // changed also fires for other reasons, so a step is noted only when it differs from the
        // last one. The list then shows the order without repeats.
        QList<int> steps;
        connect(login.get(), &LoginScreenState::changed, this, [&] {
            if (steps.isEmpty() || steps.last() != login->connectStep())
                steps.append(login->connectStep());
        });

        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(steps, (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(login->connecting()); // the screen leaves; it is not cleared
        // Waiting for the join first means that the lines sent during registration have arrived
        // before their absence is checked.
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #ayuda")));
        const QStringList lines = m_peer->received();
        // "Ana__" was typed: the underscores are gone before the nick is sent, and the same tidied
        // nick is what the session and the preferences hold.
        QVERIFY(lines.contains(QStringLiteral("NICK Ana")));
        QVERIFY(!anyStartsWith(lines, QStringLiteral("AUTHENTICATE")));
        QVERIFY(!anyStartsWith(lines, QStringLiteral("PRIVMSG NickServ")));
        QVERIFY(!m_peer->enabledCaps().contains(QStringLiteral("sasl")));
        QCOMPARE(m_app->irc().identifyPassword(), std::nullopt);

        LoginSession &session = login->session();
        QCOMPARE(session.currentNick.value(), QStringLiteral("Ana"));
        QCOMPARE(session.currentChannel.value(), QStringLiteral("#ayuda"));
        // What is joined again after a reconnect is the tidied channel, "#ayuda" for the typed
        // "##Ayuda".
        QCOMPARE(m_app->irc().autoJoinChannels, QStringList{QStringLiteral("#ayuda")});
        PreferenceStore &prefs = m_app->preferences();
        // The login is saved a little after connect() has ended, hence the retrying comparison
        // here and for the reconnect flag.
        QTRY_COMPARE(prefs.getString(QStringLiteral("login_last_nick")), QStringLiteral("Ana"));
        QCOMPARE(prefs.getString(QStringLiteral("login_last_channel")), QStringLiteral("#ayuda"));
        QTRY_VERIFY(prefs.getBool(QStringLiteral("login_auto_reconnect")));
        QCOMPARE(prefs.getString(QStringLiteral("notification_gender_v1")), QStringLiteral("♀"));
        QVERIFY(m_secrets->secrets.isEmpty());
    }

    // Incognito keeps no session data: the last nick and channel are not saved.
    void incognitoLeavesTheLastLoginUnsaved()
    {
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {});
        m_app->privacySettings().setIncognito(true);
        auto login = makeLogin();
        fillForm(*login, QStringLiteral("Ana__"), QStringLiteral("##Ayuda"), m_peer->port());
        QCOMPARE(run(login->connect()), QString());
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #ayuda")));
        PreferenceStore &prefs = m_app->preferences();
        // This flag is stored in incognito too. Waiting for it shows that the saving has run, so
        // the two missing keys below are left out and not merely late.
        QTRY_VERIFY(prefs.getBool(QStringLiteral("login_auto_reconnect")));
        QVERIFY(!prefs.contains(QStringLiteral("login_last_nick")));
        QVERIFY(!prefs.contains(QStringLiteral("login_last_channel")));
    }

    void registeredWithSasl()
    {
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("sasl=PLAIN")});
        answerSasl(*m_peer);
        auto login = makeLogin();
        login->selectMode(LoginMode::Registered);
        // Remembering is on without the user doing anything, which is why the password is in the
        // credential store at the end.
        QVERIFY(login->rememberIdentify());
        // The blanks around the password are cut before it is used or stored: both checks below
        // expect "s3creta".
        login->setPassword(QStringLiteral(" s3creta "));
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(loggedIn.size(), 1);
        QVERIFY(m_app->irc().saslSucceeded());
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #a")));
        // SASL did it: no identify line.
        QVERIFY(!anyStartsWith(m_peer->received(), QStringLiteral("PRIVMSG NickServ")));
        QCOMPARE(m_app->irc().identifyPassword(), QStringLiteral("s3creta"));
        QTRY_COMPARE(m_secrets->secrets.value(QStringLiteral("login_identify_password")),
                     QStringLiteral("s3creta"));
        QCOMPARE(m_app->preferences().getString(QStringLiteral("login_identify_nick")),
                 QStringLiteral("Ana"));
        // Flushed so that everything is on disk before the search. The password may be in the
        // credential store but in no file under the home directory.
        m_app->preferences().flush();
        QVERIFY(!CredentialContract::appearsInFiles(m_home->path(), QStringLiteral("s3creta")));
    }

    // A wrong password: the session goes on unidentified, the user is told at once, and neither
    // the nick service nor the saved login gets the refused password.
    void refusedSaslPasswordIsToldAndForgotten()
    {
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("sasl=PLAIN")});
        m_peer->replyTo(QRegularExpression(QStringLiteral("^AUTHENTICATE PLAIN$")),
                        {QStringLiteral("AUTHENTICATE +")});
        // 904 is the server's refusal. Registration still completes, so the login has to go on
        // without an identity instead of failing.
        m_peer->replyTo(
            QRegularExpression(QStringLiteral("^AUTHENTICATE (?!PLAIN)\\S+$")),
            {QStringLiteral(":peer.test 904 {nick} :SASL authentication failed")});
        // Kept by an earlier login, before the password changed elsewhere.
        m_secrets->secrets.insert(QStringLiteral("login_identify_password"),
                                  QStringLiteral("vieja"));
        // Nick and password form one saved login, so the refusal has to remove both: a nick left
        // behind would point to a password that is gone.
        m_app->preferences().setString(QStringLiteral("login_identify_nick"),
                                       QStringLiteral("Ana"));
        auto login = makeLogin();
        login->selectMode(LoginMode::Registered);
        login->setPassword(QStringLiteral("mala"));
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QStringList systemLines;
        // Collected as "channel|text", which lets a single comparison check where the notice
        // appears, what it says and that it comes once.
        m_app->irc().messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.isSystem)
                systemLines << m.channel + u'|' + m.message;
        });
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(loggedIn.size(), 1);
        QVERIFY(m_app->irc().saslRefused());
        QCOMPARE(login->session().credentialNotice.value(),
                 LoginFlow::passwordRefusedText(QStringLiteral("Ana")));
        QCOMPARE(systemLines, QStringList{QStringLiteral("#a|⚠️ ") +
                                          LoginFlow::passwordRefusedText(QStringLiteral("Ana"))});
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #a")));
        QVERIFY(!anyStartsWith(m_peer->received(), QStringLiteral("PRIVMSG NickServ")));
        QCOMPARE(m_app->irc().identifyPassword(), std::nullopt);
        // Even the older "vieja" goes, although it is not the password that was refused: the saved
        // login is dropped as a whole.
        QTRY_VERIFY(!m_secrets->secrets.contains(QStringLiteral("login_identify_password")));
        QVERIFY(!m_app->preferences().contains(QStringLiteral("login_identify_nick")));
        QTRY_COMPARE(m_app->preferences().getString(QStringLiteral("login_last_nick")),
                     QStringLiteral("Ana"));
    }

    void registeredIdentifiesWhenSaslIsNotOffered()
    {
        // Registers the client without offering any capability, so the password has to go to the
        // nick service once the login is done.
        m_peer->autoRegister();
        auto login = makeLogin();
        login->selectMode(LoginMode::Registered);
        login->setPassword(QStringLiteral("s3creta"));
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QCOMPARE(run(login->connect()), QString());
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG NickServ :identify s3creta")));
        QVERIFY(!anyStartsWith(m_peer->received(), QStringLiteral("AUTHENTICATE")));
    }

    void bouncerLoginSendsPassFirstAndTriesOnlyItsServer()
    {
        m_peer->autoRegister();
        // The peer stands in for the bouncer, on the bouncer's port without TLS.
        NetworkConfig n = network();
        // The form is filled with this same port, and that match is what turns the login into a
        // bouncer login.
        n.zncPort = m_peer->port();
        // The scripted peer speaks plain text; with TLS the handshake would not complete.
        n.zncTls = false;
        m_app.reset();
        AppState::Options o;
        o.irc.network = n;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/znc.json");
        m_app = std::make_unique<AppState>(std::move(o));
        auto login = makeLogin();
        int asked = 0;
        // The lambda is a coroutine and its captures live in the closure, not in the coroutine.
        // Keep it stored in zncPrompt until connect() has ended.
        login->zncPrompt = [&]() -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return QStringLiteral("tertulix/parlanet:zpass");
        };
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        QStringList systemLines;
        m_app->irc().messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.isSystem)
                systemLines << m.channel + u'|' + m.message;
        });
        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(asked, 1);
        QCOMPARE(loggedIn.size(), 1);
        const QStringList lines = m_peer->received();
        // IRC takes PASS only before the registration, so its place among the lines matters.
        // indexOf() gives -1 for a missing line, so a missing NICK fails the comparison below as
        // well.
        const qsizetype pass = lines.indexOf(QStringLiteral("PASS tertulix/parlanet:zpass"));
        QVERIFY(pass >= 0);
        QVERIFY(pass < lines.indexOf(QStringLiteral("NICK tertulix")));
        QCOMPARE(systemLines,
                 QStringList{QStringLiteral("#a|") + QString::fromUtf8(LoginFlow::kZncJoinedText)});
        // The nick comes from the bouncer's credentials, the part of "tertulix/parlanet:zpass"
        // before the slash, and not from the "Ana" in the form.
        QCOMPARE(login->session().currentNick.value(), QStringLiteral("tertulix"));
    }

    void cancelledBouncerDialogEndsQuietly()
    {
        auto login = makeLogin();
        // nullopt is the answer of a closed dialog.
        login->zncPrompt = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), 2002);
        QCOMPARE(run(login->connect()), QString());
        // Closing the dialog is a choice, not a failure: no message is shown, and the guard is
        // released so that the user can press connect again.
        QCOMPARE(login->errorText(), std::nullopt);
        QVERIFY(!login->connecting());
        QVERIFY(!login->connectGuard());
        QCOMPARE(m_peer->received(), QStringList());
    }

    void everyCandidateFailing()
    {
        auto login = makeLogin();
        // The named port is closed and so are those of the fallbacks, so the flow has to go
        // through all its candidates before it gives up.
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_closed);
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        QList<int> steps;
        connect(login.get(), &LoginScreenState::changed, this,
                [&] { steps.append(login->connectStep()); });
        QCOMPARE(run(login->connect()), QString());
        QCOMPARE(loggedIn.size(), 0);
        QCOMPARE(login->errorText(),
                 QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto."));
        // The last step is reported on the failing way out too, before the form is freed.
        QVERIFY(steps.contains(4));
        QVERIFY(!login->connecting());
        QVERIFY(!login->connectGuard());
        QVERIFY(!m_app->irc().isConnected());
        // The failed attempt must not leave the service trying again behind a form the user is
        // already editing.
        QVERIFY(!m_app->irc().reconnectScheduled());
    }

    void registrationTimeoutLeavesNothingBehind()
    {
        // The peer accepts the connection and then says nothing, so the registration timeout of
        // 1500 ms has to end the login, not a refused connection.
        m_peer->setSilent(true);
        auto login = makeLogin();
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QCOMPARE(run(login->connect()), QString());
        QVERIFY(login->errorText());
        QVERIFY(!login->connecting());
        // The service let go of the server: a late welcome registers nothing.
        QVERIFY(m_peer->waitForDisconnect(3000));
        QVERIFY(!m_app->irc().isConnected());
        QVERIFY(!m_app->irc().isRegistered());
        QVERIFY(!m_app->irc().reconnectScheduled());
        // The service counts the end as wanted by the user, which goes with having no reconnect
        // scheduled.
        QVERIFY(m_app->irc().manualDisconnect());
    }

    void secondPressWhileConnectingDoesNothing()
    {
        m_peer->autoRegister();
        auto login = makeLogin();
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        // Returns while the login is still running. The guard has to be up by then, since the next
        // press can follow before the event loop runs again.
        login->onConnectPressed();
        QVERIFY(login->connectGuard());
        login->onConnectPressed();
        // The other way into a login obeys the same guard; without it this would open a second
        // connection.
        login->quickConnect();
        QTRY_COMPARE(loggedIn.size(), 1);
        // A second login would need a moment to reach the peer, so the count is read after a
        // pause.
        QTest::qWait(100);
        QCOMPARE(m_peer->connectionCount(), 1);
    }

    void quickConnectFillsTheGaps()
    {
        m_peer->autoRegister();
        auto login = makeLogin();
        // Starts from a registered login with a password to show that quick connect drops both and
        // goes in as a guest.
        login->selectMode(LoginMode::Registered);
        login->setPassword(QStringLiteral("x"));
        fillForm(*login, QString(), QString(), m_peer->port());
        QSignalSpy loggedIn(login.get(), &LoginScreenState::loggedIn);
        login->quickConnect();
        QCOMPARE(login->mode(), LoginMode::Guest);
        QCOMPARE(login->password(), QString());
        // The rest of the nick differs from run to run, so only its beginning is compared.
        QVERIFY(login->nick().startsWith(QStringLiteral("Invitado")));
        QCOMPARE(login->channel(), QStringLiteral("#parlanet"));
        QTRY_COMPARE(loggedIn.size(), 1);
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #parlanet")));
    }

    void radioStartThatFailsGivesTheSavedLoginBack()
    {
        const QString path = m_home->configPath() + QStringLiteral("/tertulix/radio.json");
        {
            // The block ends the store's life after the flush, so the app below reads a finished
            // file and is alone in writing to it.
            PreferenceStore prefs(path);
            prefs.load();
            prefs.setString(QStringLiteral("login_last_nick"), QStringLiteral("Ana"));
            // Saved without "#"; the form has to show it as "#ayuda" again.
            prefs.setString(QStringLiteral("login_last_channel"), QStringLiteral("ayuda"));
            prefs.setBool(QStringLiteral("login_remember_identify"), true);
            prefs.setString(QStringLiteral("login_identify_nick"), QStringLiteral("Ana"));
            prefs.flush();
        }
        // The radio goes to the primary server on the TLS port: the peer, which speaks no TLS.
        NetworkConfig n = network();
        // The connection itself opens, but the TLS handshake gets no answer, so each attempt ends
        // at the 400 ms connect timeout set below.
        n.tlsPort = m_peer->port();
        m_app.reset();
        AppState::Options o;
        o.irc.network = n;
        o.irc.timings.retryDelayMs = 10;
        o.irc.timings.connectTimeoutMs = 400;
        o.preferencesPath = path;
        auto *secrets = new MemoryCredentialStore;
        secrets->secrets.insert(QStringLiteral("login_identify_password"), QStringLiteral("pw"));
        o.platform.credentials = secrets;
        m_app = std::make_unique<AppState>(std::move(o));

        auto login = makeLogin(LoginEntry::AppStart);
        QVERIFY(login->showsFullScreenView());
        QCOMPARE(login->connectStep(), 0);
        QCOMPARE(login->host(), QStringLiteral("127.0.0.1"));
        QString radioNick;
        // The radio guest is in the form only while the attempt runs and is gone when startUp()
        // returns, so the nick has to be caught from the signal.
        connect(login.get(), &LoginScreenState::changed, this, [&] {
            if (login->channel() == QLatin1String("#vexariaradio"))
                radioNick = login->nick();
        });
        QCOMPARE(run(login->startUp()), QString());
        QVERIFY2(NickRules::isRadioGuestNick(radioNick), qPrintable(radioNick));
        // At least one: the retries and the other candidates may reach the same peer again.
        QVERIFY(m_peer->connectionCount() >= 1);
        QVERIFY(!login->showsFullScreenView());
        QVERIFY(login->errorText());
        // The form is the saved registered login again.
        QCOMPARE(login->mode(), LoginMode::Registered);
        QCOMPARE(login->nick(), QStringLiteral("Ana"));
        QCOMPARE(login->password(), QStringLiteral("pw"));
        QCOMPARE(login->channel(), QStringLiteral("#ayuda"));
        // And the radio guest overwrote nothing of it.
        QCOMPARE(m_app->preferences().getString(QStringLiteral("login_last_nick")),
                 QStringLiteral("Ana"));
        // A guest login clears the identify password, so a radio start treated as an ordinary
        // guest login would cost the user the saved one.
        QCOMPARE(secrets->secrets.value(QStringLiteral("login_identify_password")),
                 QStringLiteral("pw"));
        QVERIFY(!m_app->irc().reconnectScheduled());
    }

    void logoutQuitsAndStoresIt()
    {
        m_peer->autoRegister();
        auto login = makeLogin();
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QCOMPARE(run(login->connect()), QString());
        QVERIFY(m_app->irc().isRegistered());
        // The session is reached through the app, so it outlives the login screen; later tests
        // destroy the screen before they log out.
        LoginSession &session = LoginSession::of(*m_app);
        QSignalSpy requested(&session, &LoginSession::loginScreenRequested);
        QCOMPARE(run(session.logout(QStringLiteral("Hasta luego"))), QString());
        QVERIFY(m_peer->waitForLine(QStringLiteral("QUIT :Hasta luego")));
        QCOMPARE(session.currentNick.value(), QString());
        QCOMPARE(session.currentChannel.value(), QString());
        // The channel is cleared but the conversation that was open stays known.
        QCOMPARE(session.activeConversation.value(), QStringLiteral("#a"));
        // The default is true, so a missing key would fail: the logout has to store false, not
        // just remove the entry.
        QVERIFY(!m_app->preferences().getBool(QStringLiteral("login_auto_reconnect"), true));
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().value<LoginEntry>(), LoginEntry::AfterLogout);
        QVERIFY(m_app->irc().manualDisconnect());

        // The next login screen shows the form and connects by itself to nothing.
        auto next = makeLogin(LoginEntry::AfterLogout);
        QVERIFY(!next->connecting());
        // Start-up after a logout fills the form and stops there. The connection count below stays
        // at 1, that of the ended session.
        QCOMPARE(run(next->startUp()), QString());
        QVERIFY(next->userDisconnected());
        QTest::qWait(100);
        QCOMPARE(m_peer->connectionCount(), 1);
        QVERIFY(!next->connecting());
    }

    // After a logout the form is the login that just ended, not a blank guest in "#parlanet".
    void formAfterLogoutIsTheEndedLogin_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("renamedTo"); // empty: no /nick during the session
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::newRow("guest") << false << "" << int(LoginMode::Guest) << "Ana"
                               << "";
        QTest::newRow("registered") << true << "" << int(LoginMode::Registered) << "Ana"
                                    << "pw";
        // The password belongs to the nick it was given for.
        QTest::newRow("registered, then another nick")
            << true << "Anita" << int(LoginMode::Guest) << "Anita"
            << "";
    }
    void formAfterLogoutIsTheEndedLogin()
    {
        QFETCH(bool, registered);
        QFETCH(QString, renamedTo);
        QFETCH(int, mode);
        QFETCH(QString, nick);
        QFETCH(QString, password);
        m_peer->autoRegister();
        auto login = makeLogin();
        if (registered) {
            login->selectMode(LoginMode::Registered);
            login->setPassword(QStringLiteral("pw"));
        }
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#a"), m_peer->port());
        QCOMPARE(run(login->connect()), QString());
        LoginSession &session = LoginSession::of(*m_app);
        if (!renamedTo.isEmpty()) {
            // The server announces the new nick and the session follows it, so the logout ends a
            // session under "Anita", not under the "Ana" of the form.
            m_peer->send(QStringLiteral(":Ana!u@h NICK :") + renamedTo);
            QTRY_COMPARE(session.currentNick.value(), renamedTo);
        }
        // The user moved on to another channel before leaving.
        session.currentChannel.set(QStringLiteral("#b"));
        // The screen goes before the logout, so what the next form shows has to come from the
        // session or the preferences.
        login.reset();
        QCOMPARE(run(session.logout()), QString());

        auto next = makeLogin(LoginEntry::AfterLogout);
        QCOMPARE(run(next->startUp()), QString());
        QCOMPARE(int(next->mode()), mode);
        QCOMPARE(next->nick(), nick);
        QCOMPARE(next->channel(), QStringLiteral("#b"));
        QCOMPARE(next->password(), password);
        QVERIFY(!next->connecting());
    }

    // A fresh app whose plain preset is the peer, its login form filled as Ana in #uno.
    std::unique_ptr<LoginScreenState> loginOnThePlainPreset(const QString &preferencesFile)
    {
        // Qt Test runs only slots without parameters as tests, so this helper may stand among
        // them.
        m_peer->autoRegister();
        NetworkConfig n = network();
        // The plain preset now leads to the peer, so a switch to kPlainId ends in a server that
        // answers.
        n.plainPort = m_peer->port();
        m_app.reset();
        AppState::Options o;
        o.irc.network = n;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/") + preferencesFile;
        m_app = std::make_unique<AppState>(std::move(o));
        auto login = makeLogin();
        fillForm(*login, QStringLiteral("Ana"), QStringLiteral("#uno"), m_peer->port());
        return login;
    }

    void serverSwitchReconnectsWithTheNickAndChannels()
    {
        auto login = loginOnThePlainPreset(QStringLiteral("p2.json"));
        QCOMPARE(run(login->connect()), QString());
        m_app->irc().joinChannel(QStringLiteral("#dos"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #dos")));
        // The peer confirms both joins by hand. A channel counts as joined when the server says
        // so, not when JOIN is sent.
        m_peer->send(QStringLiteral(":Ana!u@h JOIN #uno"));
        m_peer->send(QStringLiteral(":Ana!u@h JOIN #dos"));
        QTRY_VERIFY(m_app->irc().isJoined(QStringLiteral("#dos")));
        login.reset();

        LoginSession &session = LoginSession::of(*m_app);
        session.currentChannel.set(QStringLiteral("#dos"));
        QSignalSpy requested(&session, &LoginSession::loginScreenRequested);
        const ServerProfile plain = *ServerProfiles::find(
            session.serverProfiles(), QString::fromLatin1(ServerProfiles::kPlainId));
        // The request for the login screen is out when this returns, as the next check shows,
        // while the logout is still going on. The next screen may therefore start before or after
        // it ends; the following test covers the second case.
        session.switchServer(plain);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().value<LoginEntry>(), LoginEntry::AfterServerSwitch);
        QCOMPARE(session.serverProfile().value(), plain);
        QCOMPARE(m_app->preferences().getString(QStringLiteral("current_server_profile_v1")),
                 plain.id);

        auto next = makeLogin(LoginEntry::AfterServerSwitch);
        QSignalSpy loggedIn(next.get(), &LoginScreenState::loggedIn);
        // Waits for the old session to say goodbye before the new login starts.
        QVERIFY(m_peer->waitForLine(QStringLiteral("QUIT :Goodbye")));
        QCOMPARE(run(next->startUp()), QString());
        QTRY_COMPARE(loggedIn.size(), 1);
        QCOMPARE(m_peer->connectionCount(), 2);
        QVERIFY(m_peer->waitForLine(QStringLiteral("NICK Ana")));
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #dos")));
        QCOMPARE(session.currentChannel.value(), QStringLiteral("#dos"));
        // The channel that was open comes first, then the others of the old session, although
        // "#uno" was joined before "#dos".
        QCOMPARE(m_app->irc().autoJoinChannels, (QStringList{"#dos", "#uno"}));
        QCOMPARE(session.currentNick.value(), QStringLiteral("Ana"));
    }

    // The switch's logout runs on its own: when it has already cleared the session before the
    // next login screen starts, what the switch handed over still decides, not the network's
    // channel.
    void serverSwitchFromAPrivateChatAfterTheLogoutEnded()
    {
        auto login = loginOnThePlainPreset(QStringLiteral("p3.json"));
        QCOMPARE(run(login->connect()), QString());
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #uno")));
        // With "#uno" left and a private chat open, neither the joined channels nor the current
        // conversation offers a channel for the next login.
        m_app->irc().partChannel(QStringLiteral("#uno"));
        QVERIFY(!m_app->irc().channels().contains(QStringLiteral("#uno")));
        login.reset();

        LoginSession &session = LoginSession::of(*m_app);
        session.currentChannel.set(QStringLiteral("bea"));
        QSignalSpy ended(&session, &LoginSession::logoutFinished);
        session.switchServer(*ServerProfiles::find(session.serverProfiles(),
                                                   QString::fromLatin1(ServerProfiles::kPlainId)));
        // Waits until the logout has emptied the session, which is the very state the next screen
        // has to cope with.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QVERIFY(session.currentChannel.value().isEmpty());

        auto next = makeLogin(LoginEntry::AfterServerSwitch);
        QSignalSpy loggedIn(next.get(), &LoginScreenState::loggedIn);
        QCOMPARE(run(next->startUp()), QString());
        // "#uno" is the channel the first login asked for. The private chat "bea" is not taken as
        // a channel, and neither is the default "#parlanet".
        QCOMPARE(next->channel(), QStringLiteral("#uno"));
        QCOMPARE(next->nick(), QStringLiteral("Ana"));
        QTRY_COMPARE_WITH_TIMEOUT(loggedIn.size(), 1, 10000);
        QCOMPARE(m_peer->connectionCount(), 2);
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #uno")));
        QVERIFY(!m_peer->received().contains(QStringLiteral("JOIN #parlanet")));
    }

    void continentChoosesTheServerOnce()
    {
        LocalHttpPeer geo;
        QVERIFY(geo.listen());
        LocalHttpPeer::Response mexico;
        // The country code comes in lower case and still has to be recognised.
        mexico.body = "{\"country\":\"mx\"}";
        geo.setResponse(QStringLiteral("/v1/ip/country.json"), mexico);
        NetworkConfig n = network();
        // Names under .invalid are reserved and do not resolve, so nothing can be reached even if
        // a connection were tried.
        n.primaryServer = QStringLiteral("boreal.invalid");
        n.secondServer = QStringLiteral("lucero.invalid");
        n.geoIpBase = geo.baseUrl().toString();
        m_app.reset();
        AppState::Options o;
        o.irc.network = n;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/geo.json");
        m_app = std::make_unique<AppState>(std::move(o));

        auto login = makeLogin();
        // The default preset at once, the continent's a moment later.
        QCOMPARE(login->host(), QStringLiteral("boreal.invalid"));
        QCOMPARE(login->selectedPreset()->id, QStringLiteral("pn-boreal-6697"));
        QTRY_COMPARE(login->host(), QStringLiteral("lucero.invalid"));
        QCOMPARE(login->port(), QString::number(n.tlsPort));
        QCOMPARE(login->selectedPreset()->id, QStringLiteral("pn-lucero-6697"));
        // Not stored: only a switch or a login stores a server.
        QVERIFY(!m_app->preferences().contains(QStringLiteral("current_server_profile_v1")));

        // A server chosen before: no lookup, and start-up puts it in the form.
        LoginSession::of(*m_app).serverProfile().setServerProfile(*login->selectedPreset());
        login.reset();
        // Clears the first screen's lookup, so the count at the end belongs to the second screen
        // alone.
        geo.clearRequests();
        auto again = makeLogin();
        QCOMPARE(run(again->startUp()), QString());
        QCOMPARE(again->host(), QStringLiteral("lucero.invalid"));
        // Longer than the 200 ms limit for a lookup, so one started by mistake would have shown up
        // by now.
        QTest::qWait(300);
        QCOMPARE(geo.requests().size(), 0);
    }

    void probeOnEveryFieldChange()
    {
        LoginTimings t = fastTimings();
        t.probeServers = true;
        LoginScreenState login(*m_app, LoginEntry::AfterLogout, t);
        // Creating the screen may have started probes already, so the test counts from here.
        const int before = login.probesStarted();
        login.setHost(QStringLiteral("127.0.0.1")); // already so: no change, no probe
        login.setPort(QString::number(m_peer->port()));
        // The extra digit makes another port text, usually one past 65535, and going back to the
        // real port is a change again: three changed values, three probes.
        login.setPort(QString::number(m_peer->port()) + u'1');
        login.setPort(QString::number(m_peer->port()));
        QCOMPARE(login.probesStarted(), before + 3);
        QVERIFY(m_peer->waitForClient());
        // The probe says nothing and nothing of it shows.
        QTest::qWait(100);
        QCOMPARE(m_peer->received(), QStringList());
        QCOMPARE(login.errorText(), std::nullopt);
        QVERIFY(!login.connecting());
    }

    void pureRules_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // The message is chosen by words found in the error text, so these rows hold such a word
        // amid other text.
        QTest::newRow("socket") << "SocketException: Host unreachable"
                                << "No se pudo conectar al servidor. Verifica el host y puerto.";
        QTest::newRow("refused") << "Connection refused"
                                 << "No se pudo conectar al servidor. Verifica el host y puerto.";
        QTest::newRow("timeout")
            << "TimeoutException: x"
            << "Tiempo de espera agotado. El servidor no completó el registro.";
        // Neither "timeout" nor "exception" appears here; this Spanish text has to be recognised
        // as a timeout too.
        QTest::newRow("001") << "El servidor no confirmó el registro IRC (001) a tiempo"
                             << "Tiempo de espera agotado. El servidor no completó el registro.";
        QTest::newRow("tls") << "TlsException: bad"
                             << "Error SSL/TLS. Verifica que el servidor soporte conexiones "
                                "seguras en el puerto 6697.";
        QTest::newRow("ssl") << "SSL handshake"
                             << "Error SSL/TLS. Verifica que el servidor soporte conexiones "
                                "seguras en el puerto 6697.";
        // An unknown error is not swallowed: its text is put behind a general opening.
        QTest::newRow("other") << "rara"
                               << "Error de conexión: rara";
    }
    void pureRules()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(LoginFlow::classifyError(error), message);
    }

    // The port field: a port number, else 6697.
    void portField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << "6667" << 6667;
        QTest::newRow("spaces") << " 7000 " << 7000;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("letters") << "abc" << 6697;
        QTest::newRow("empty") << "" << 6697;
        // 0 is a number but no port one can connect to, so it falls back like text does.
        QTest::newRow("zero") << "0" << 6697;
        QTest::newRow("negative") << "-1" << 6697;
        // Has to be rejected, not cut to 16 bits: 72201 - 65536 would give 6665, a port nobody
        // typed.
        QTest::newRow("past the range") << "72201" << 6697;
    }
    void portField()
    {
        QFETCH(QString, typed);
        QFETCH(int, port);
        QCOMPARE(LoginFlow::parsePort(typed), port);
    }

    // The nick a login keeps: the asked one over the server's "in use" alternatives only.
    void keptNick_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("as asked") << "Ana" << "Ana" << "Ana";
        QTest::newRow("first alternative") << "Ana1" << "Ana" << "Ana";
        // The numbered alternatives go up to 10 and the underscore comes last; any of them gives
        // way to the nick that was asked for.
        QTest::newRow("tenth alternative") << "Ana10" << "Ana" << "Ana";
        QTest::newRow("last alternative") << "Ana_" << "Ana" << "Ana";
        // The match ignores case, and the result is the spelling the user asked for.
        QTest::newRow("other case") << "ana3" << "Ana" << "Ana";
        QTest::newRow("longer name") << "Anabel" << "Ana" << "Anabel";
        // Starts with the wanted nick and ends in digits, but 2000 is not among the alternatives,
        // so it is a nick of its own and stays.
        QTest::newRow("a number of its own") << "Ana2000" << "Ana" << "Ana2000";
        QTest::newRow("the bouncer's nick") << "tertulix" << "Ana" << "tertulix";
        // With one side empty there is nothing to compare, and the other side is kept.
        QTest::newRow("nothing asked") << "Ana1" << "" << "Ana1";
        QTest::newRow("nothing given") << "" << "Ana" << "Ana";
    }
    void keptNick()
    {
        QFETCH(QString, given);
        QFETCH(QString, wanted);
        QFETCH(QString, kept);
        QCOMPARE(LoginFlow::keptNick(given, wanted), kept);
    }

    void candidatesAndChannels()
    {
        NetworkConfig n;
        n.primaryServer = QStringLiteral("boreal");
        n.secondServer = QStringLiteral("lucero");
        using C = ServerCandidate;
        // The server typed comes first, without TLS on port 6667. The two presets follow on their
        // TLS port as fallbacks.
        QCOMPARE(LoginFlow::candidates(QStringLiteral("x"), 6667, false, n),
                 (QList<C>{{"x", 6667, false}, {"boreal", 6697, true}, {"lucero", 6697, true}}));
        // Port 6697 means TLS, which makes the typed server equal to the first preset, so it is
        // listed once.
        QCOMPARE(LoginFlow::candidates(QStringLiteral("boreal"), 6697, false, n),
                 (QList<C>{{"boreal", 6697, true}, {"lucero", 6697, true}}));
        // The flag marks a bouncer login: no fallback follows, so the bouncer's credentials go to
        // no other server.
        QCOMPARE(LoginFlow::candidates(QStringLiteral("x"), 2002, true, n),
                 (QList<C>{{"x", 2002, true}}));
        QCOMPARE(LoginFlow::parsePort(QStringLiteral("abc")), 6697);
        QCOMPARE(LoginFlow::parsePort(QStringLiteral(" 7000 ")), 7000);
        QCOMPARE(LoginFlow::normalizeLoginChannel(QStringLiteral("##Ayuda")),
                 QStringLiteral("#ayuda"));
        QCOMPARE(LoginFlow::normalizeLoginChannel(QStringLiteral(":Chat")),
                 QStringLiteral("#chat"));
        // " #A " becomes "#a" and makes the later "#a" a repeat, "##C" becomes "#c", and both the
        // empty entry and "b", which has no "#", are dropped.
        QCOMPARE(LoginFlow::normalizeAutoJoinList({" #A ", "", "b", "#a", "##C"}),
                 (QStringList{"#a", "#c"}));
        QCOMPARE(LoginFlow::connectStepText(0), QStringLiteral("Abriendo conexión segura..."));
        QCOMPARE(LoginFlow::connectStepText(4), QStringLiteral("Preparando interfaz..."));
        QCOMPARE(LoginFlow::connectStepText(5), QStringLiteral("Listo"));
        // The bar shows (step + 1) / 5: 0.2 at step 0 and full at step 4, the last one before
        // "Listo".
        QCOMPARE(LoginFlow::progressValue(0), 0.2);
        QCOMPARE(LoginFlow::progressValue(4), 1.0);
        QCOMPARE(LoginFlow::genderSymbol(QStringLiteral("M")), QStringLiteral("♂"));
        QCOMPARE(LoginFlow::genderSymbol(QStringLiteral("O")), QStringLiteral("⚧"));
    }
};

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_login_flow.moc"
