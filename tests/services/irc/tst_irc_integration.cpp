// The connection core against the local network of tests/network: InspIRCd over TLS with the
// test CA, Anope for SASL accounts, ZNC in front.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/log_sink.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Gives each test a service of its own, configured only through the given network. Joining the
// default channel is switched off before any connect, so a session holds just what the test itself
// does.
std::unique_ptr<IRCService> makeService(const NetworkConfig &network)
{
    IRCService::Options o;
    o.network = network;
    auto s = std::make_unique<IRCService>(o);
    s->autoJoinDefaultChannel = false;
    return s;
}

} // namespace

class TestIRCIntegration : public QObject
{
    Q_OBJECT

    QString host;
    int plainPort = 0;
    int tlsPort = 0;
    // Loaded once in initTestCase() and then read by the tests. Those that need other servers or
    // another CA change a copy, so the tests after them still see the loaded values.
    NetworkConfig network;

    // Registers the nick with NickServ over a plain connection, then quits.
    void registerAccount(const QString &nick, const QString &password)
    {
        auto s = makeService(network);
        QCOMPARE(run(s->connect(host, nick, plainPort, false)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        bool registered = false;
        // Added before REGISTER is sent, so the reply cannot slip past. It only sets a flag, which
        // the timed wait below polls.
        s->rawDataListeners.add([&](const QString &line) {
            if (line.contains(QLatin1String("NOTICE")) &&
                line.contains(QLatin1String("registered")))
                registered = true;
        });
        // NickServ's REGISTER takes the password first and then an e-mail address, here built from
        // the nick so that it is as unique as the account.
        QVERIFY(s->sendRaw(QStringLiteral("PRIVMSG %1 :REGISTER %2 %3@example.com")
                               .arg(network.nickServNick, password, nick)));
        QTRY_VERIFY_WITH_TIMEOUT(registered, 10000);
        // The callers connect again under this same nick, so the session has to end before they
        // do.
        QCOMPARE(run(s->disconnect(QStringLiteral("registrado"))), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs initTestCase() once before the tests and skips them all if it fails.
        // toInt() gives 0 for an unset or non-numeric variable, so 0 stands for "no port" in the
        // check below.
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        tlsPort = env("TERTULIX_IRC_TLS_PORT").toInt();
        if (host.isEmpty() || plainPort == 0 || tlsPort == 0 || env("TERTULIX_TEST_CA").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        // The tests pass the port from the environment to connect() but take the CA from the
        // loaded configuration. Both sources have to describe the same network, or a TLS failure
        // later would be hard to trace back to here.
        QCOMPARE(network.tlsPort, tlsPort);
        QCOMPARE(network.trustedCaFile, env("TERTULIX_TEST_CA"));
    }

    void tlsRegistrationWithSaslPlain()
    {
        const QString nick = uniqueNick("tx");
        // The random part keeps the search for the password in the captured lines from matching
        // unrelated text.
        const QString password = QStringLiteral("clave-") + uniqueNick("p");
        registerAccount(nick, password);

        // Declared before the service and so destroyed after it: the raw listener below keeps a
        // reference to these lines for as long as the service lives.
        LogCapture capture;
        QStringList &logged = capture.lines();
        auto s = makeService(network);
        QList<std::optional<QString>> accounts;
        QObject::connect(s.get(), &IRCService::accountChanged, s.get(),
                         [&](const std::optional<QString> &a) { accounts.append(a); });
        // SASL runs while the connection is registering, so the password must be set before
        // connect().
        s->setSaslPassword(password);
        // Received lines go into the same list as the log, marked "<< ". A failed login can then
        // be read in order, and the password check at the end covers what the server sent as well.
        s->rawDataListeners.add(
            [&](const QString &l) { logged.append(QStringLiteral("<< ") + l); });
        QCOMPARE(run(s->connect(host, nick, tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        // Log capture stops here, so the log lines judged below come from connecting and
        // registering, not from the quit at the end.
        Log::setSink({});
        Log::setEnabled(false);

        QVERIFY(s->isRegistered());
        // Prints the whole exchange before failing, since a bare QVERIFY would say nothing about
        // which step of SASL went wrong.
        if (!s->saslSucceeded() || s->account() != nick) {
            for (const QString &l : logged)
                qWarning().noquote() << l;
            QFAIL("SASL did not succeed");
        }
        QCOMPARE(s->account(), nick);
        // Exactly one change is expected, straight to the nick: no empty value first and no
        // repeat.
        QCOMPARE(accounts, QList<std::optional<QString>>{nick});
        // The server answered "CAP LS 302" with values (only 302 carries them).
        QCOMPARE(s->serverCaps().value(QStringLiteral("sasl")), QStringLiteral("EXTERNAL,PLAIN"));
        // Built in the order of wantedCapabilities(), keeping what the server offers, with "sasl"
        // last. The order matters for the logged CAP REQ line, which is compared as text; the
        // enabled set is compared without order. With six wanted ones on offer the line would end
        // in "(7 caps)".
        QStringList expected;
        for (const QString &cap : IRCService::wantedCapabilities()) {
            if (s->serverCaps().contains(cap))
                expected.append(cap);
        }
        expected.append(QStringLiteral("sasl"));
        // Without these two checks a server offering almost nothing would leave a short list that
        // matches itself.
        QVERIFY(expected.contains(QStringLiteral("message-tags")));
        QVERIFY(expected.contains(QStringLiteral("multi-prefix")));
        QCOMPARE(QSet<QString>(expected.begin(), expected.end()), s->enabledCaps());
        const QString reqLine = QStringLiteral("📡 [IRC] Sending CAP REQ :%1 (%2 caps)")
                                    .arg(expected.join(u' '))
                                    .arg(expected.size());
        QVERIFY2(logged.contains(reqLine), qPrintable(logged.join(u'\n')));
        for (const QString &l : logged)
            QVERIFY2(!l.contains(password), qPrintable(l));
        QCOMPARE(run(s->disconnect(QStringLiteral("adiós"))), QString());
    }

    void wrongSaslPasswordStillRegisters()
    {
        const QString nick = uniqueNick("tw");
        // The account really exists with another password, so what fails is the password and not
        // an unknown account.
        registerAccount(nick, QStringLiteral("la-buena-") + uniqueNick("p"));
        auto s = makeService(network);
        s->setSaslPassword(QStringLiteral("la-mala"));
        QCOMPARE(run(s->connect(host, nick, tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        QVERIFY(s->isRegistered());
        QVERIFY(!s->saslSucceeded());
        // No login is reported as an absent account, not as an empty name.
        QCOMPARE(s->account(), std::nullopt);
        QCOMPARE(run(s->disconnect()), QString());
    }

    void zncPasswordLogsInAndTheUserNameBecomesTheNick()
    {
        // ZNC reads user, network and password from the one server password, in the form
        // user/network:password.
        const QString password = QStringLiteral("%1/%2:%3")
                                     .arg(env("TERTULIX_ZNC_USER"), env("TERTULIX_ZNC_NETWORK"),
                                          env("TERTULIX_ZNC_PASSWORD"));
        auto s = makeService(network);
        // ZNC is reached here without TLS. The nick passed in differs from the ZNC user on
        // purpose, so the check after registration shows which of the two the service ends up
        // with.
        QCOMPARE(run(s->connect(host, QStringLiteral("Invitado"), env("TERTULIX_ZNC_PORT").toInt(),
                                false, password)),
                 QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        QCOMPARE(s->nick(), env("TERTULIX_ZNC_USER"));
        QCOMPARE(run(s->disconnect()), QString());
    }

    void failoverToTheSecondServerWhenTheCallersIsDown()
    {
        NetworkConfig n = network;
        n.primaryServer = QStringLiteral("127.0.0.2"); // nothing listens there
        n.secondServer = host;
        auto s = makeService(n);
        // An empty result although the first address refuses means that the move to the second
        // server happened inside this single call.
        QCOMPARE(run(s->connect(n.primaryServer, uniqueNick("tf"), tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        // The host in use and the remembered one part ways after a failover: the first is the
        // server reached, the second stays the one the caller asked for.
        QCOMPARE(s->currentHost(), host);
        QCOMPARE(s->savedHost(), QStringLiteral("127.0.0.2"));
        QCOMPARE(run(s->disconnect()), QString());
    }

    void certificateFailureNeverFallsBackToPlainText()
    {
        NetworkConfig n = network;
        n.trustedCaFile.clear(); // the test CA is unknown: verification fails
        n.primaryServer = host;
        // Every server points at the reachable host, so only the certificate can make the connect
        // fail.
        n.secondServer = host;
        n.mainHost = host; // its plain port would accept us
        auto s = makeService(n);
        const QString error = run(s->connect(host, uniqueNick("tc"), tlsPort, true));
        // A refused or timed-out connect would leave the service disconnected too, so the error
        // text has to show that TLS was the cause.
        QVERIFY2(error.startsWith(QLatin1String("TlsException")), qPrintable(error));
        QVERIFY(!s->isConnected());
        QVERIFY(!s->isConnectedNow());
    }

    void privateMessageReachesTheOtherClient()
    {
        auto a = makeService(network);
        auto b = makeService(network);
        const QString nickA = uniqueNick("ta");
        const QString nickB = uniqueNick("tb");
        QCOMPARE(run(a->connect(host, nickA, tlsPort, true)), QString());
        QCOMPARE(run(b->connect(host, nickB, tlsPort, true)), QString());
        QCOMPARE(run(a->waitForRegistration()), QString());
        QCOMPARE(run(b->waitForRegistration()), QString());
        QVERIFY(a->sendPrivmsg(nickB, QStringLiteral("hola\ncon dos líneas 😀")));
        // Private chats are looked up by the other person's nick in lower case, while the message
        // keeps the nick as it was sent.
        const QString key = nickA.toLower();
        // The chat does not exist until the first message arrives, so the pointer is tested before
        // its messages.
        QTRY_VERIFY_WITH_TIMEOUT(b->chat(key) && !b->chat(key)->messages.isEmpty(), 10000);
        // This reference points into the live list, so it is used only before disconnect() lets
        // the event loop run again.
        const ChatMessage &m = b->chat(key)->messages.first();
        QCOMPARE(m.nick, nickA);
        QCOMPARE(m.message, QStringLiteral("hola\ncon dos líneas 😀"));
        QVERIFY(m.messageId && !m.messageId->startsWith(QLatin1String("msg_"))); // server msgid
        QCOMPARE(run(a->disconnect()), QString());
        QCOMPARE(run(b->disconnect()), QString());
    }
};

// Starts a QCoreApplication, which provides the event loop for sockets and timed waits without
// needing a display. The .moc include is required because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(TestIRCIntegration)
#include "tst_irc_integration.moc"
