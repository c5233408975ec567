// The connection core against the scripted peer: registration, capabilities, SASL, ZNC, nick
// recovery, PING, decoding, the send path and the offline queue.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "services/irc/irc_socket.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/manual_clock.h"
#include "support/log_sink.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The tests rely on how these values relate. Five throttle intervals take 300 ms, so a pause of
// 400 ms refills the send bucket; the SASL timeout of 300 ms ends well inside the 3000 ms allowed
// for registration; and the 50 ms retry delay makes an unwanted reconnection show up within a 100
// ms wait.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.zncPassDelayMs = 10;
    t.saslTimeoutMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 60;
    t.offlineRetryMs = 100;
    t.defaultJoinDelayMs = 30;
    return t;
}

// Tests about the age of queued lines pass a manual clock; the others run on the system clock. The
// default join is off so that no stray JOIN appears among the lines a test compares.
std::unique_ptr<IRCService> makeService(const NetworkConfig &network, Clock clock = systemClock())
{
    IRCService::Options o;
    o.timings = fastTimings();
    o.network = network;
    o.clock = std::move(clock);
    auto s = std::make_unique<IRCService>(o);
    s->autoJoinDefaultChannel = false;
    return s;
}

} // namespace

// Each slot gets a new peer and a new service from init, then sets up what the peer answers,
// connects, and compares the lines the peer received or the state of the service. Handlers are
// given to the peer before connecting, because the exchange starts as soon as the socket opens. A
// slot that needs another network or clock replaces svc before it connects.
class TestIRCService : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;

    // connect covers opening the socket and waitForRegistration covers the welcome; each returns
    // an empty string on success and the error text otherwise. Tests of a failed or unfinished
    // registration call the two themselves.
    void connectAndRegister(const QString &nick = QStringLiteral("Ana"), const QString &znc = {})
    {
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), nick, peer->port(), false, znc)),
                 QString());
        QCOMPARE(run(svc->waitForRegistration()), QString());
    }

private Q_SLOTS:
    void init()
    {
        // The peer must be listening before the service is made, because the network settings take
        // its port.
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        svc = makeService(peerNetwork(peer->port()));
    }
    void cleanup()
    {
        // The service goes first, so it does not see the peer's end as a lost connection while it
        // is being torn down. The log sink and switch are shared by the whole process and are
        // reset so that one test's capture does not reach the next.
        svc.reset();
        peer.reset();
        Log::setSink({});
        Log::setEnabled(false);
    }

    void registersWithTheOfferedCapabilitiesInOrder()
    {
        // The offer is out of order and holds one unknown name. The request must follow the
        // client's own order and leave that name out: "batch" is offered before "message-tags" but
        // asked for after it. Five names remain, which is the count expected in enabledCaps.
        peer->autoRegister(QStringLiteral("peer.test"), true,
                           {"sasl=PLAIN", "batch", "unknown-thing", "message-tags", "server-time",
                            "echo-message", "multi-prefix"});
        connectAndRegister();
        QVERIFY(svc->isConnected());
        QVERIFY(svc->isRegistered());
        const QStringList lines = peer->received();
        // CAP LS has to come ahead of NICK and USER: it makes the server hold back the welcome
        // until CAP END, which leaves time to negotiate.
        QCOMPARE(lines.first(), QStringLiteral("CAP LS 302"));
        QVERIFY(lines.contains(QStringLiteral("NICK Ana")));
        QVERIFY(lines.contains(QStringLiteral("USER ana 0 * :Ana - Tertulix")));
        // No password: "sasl" is not asked for even though it is offered.
        QCOMPARE(linesStartingWith(lines, "CAP REQ"),
                 QStringList{"CAP REQ :server-time echo-message message-tags batch multi-prefix"});
        QCOMPARE(linesStartingWith(lines, "CAP END").size(), 1);
        QCOMPARE(svc->enabledCaps().size(), 5);
        QVERIFY(svc->supportsMessageTags());
        // Exactly one CR LF after every line.
        const QByteArray bytes = peer->receivedBytes();
        // Equal counts of CR, LF and CR LF mean that none stands alone, and no doubled pair means
        // no empty line. The raw bytes are used because a list of lines would hide both.
        QVERIFY(!bytes.contains("\r\n\r\n"));
        QCOMPARE(bytes.count("\r"), bytes.count("\r\n"));
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    }

    void continuedCapLsSendsOneRequest()
    {
        peer->onLine(QStringLiteral("CAP LS"), [](ScriptedIrcPeer &p, const QString &) {
            // The "*" before the names says that more lines follow. A client that answered this
            // line at once would send a second CAP REQ for message-tags; it must gather both lines
            // and ask once, in its own order.
            p.send(QStringLiteral(":peer.test CAP * LS * :server-time batch"));
            p.send(QStringLiteral(":peer.test CAP * LS :message-tags"));
        });
        peer->autoRegister(QStringLiteral("peer.test"), true,
                           {"server-time", "batch", "message-tags"});
        connectAndRegister();
        QVERIFY(peer->waitForLine(QStringLiteral("CAP REQ")));
        QCOMPARE(linesStartingWith(peer->received(), "CAP REQ"),
                 QStringList{"CAP REQ :server-time message-tags batch"});
    }

    void taggedCapAckIsRead()
    {
        // A server with server-time tags the ACK itself.
        peer->onLine(QStringLiteral("CAP REQ"), [](ScriptedIrcPeer &p, const QString &l) {
            // mid(9) drops "CAP REQ :" and leaves the names, so the peer accepts just what was
            // asked for. The time tag comes before the prefix, so a reader that looks for CAP at a
            // fixed place in the line would miss the answer and keep negotiating.
            p.send(QStringLiteral("@time=2026-12-31T09:32:03.269Z :peer.test CAP * ACK :") +
                   l.mid(9));
        });
        peer->autoRegister(QStringLiteral("peer.test"), true, {"server-time", "batch"});
        connectAndRegister();
        QTRY_COMPARE(svc->enabledCaps(), (QSet<QString>{"server-time", "batch"}));
    }

    void serverWithoutCapStillRegisters()
    {
        peer->autoRegister(QStringLiteral("old.test"), false);
        connectAndRegister();
        // There is no CAP LS reply to end the negotiation, so the flag must clear without one. It
        // may do so a little after the welcome, hence the polling.
        QTRY_VERIFY(!svc->capNegotiating());
        QVERIFY(svc->enabledCaps().isEmpty());
        QVERIFY(linesStartingWith(peer->received(), "CAP REQ").isEmpty());
    }

    void saslRequestedOnlyForPlain_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("offer");
        QTest::addColumn<bool>("requested");
        QTest::newRow("no password") << ""
                                     << "sasl" << false;
        // A password alone is not enough: a server that lists its mechanisms without PLAIN cannot
        // use it.
        QTest::newRow("external only") << "secreto"
                                       << "sasl=EXTERNAL" << false;
        QTest::newRow("plain among others") << "secreto"
                                            << "sasl=EXTERNAL,PLAIN" << true;
        // A bare "sasl" tells nothing about the mechanisms, so the client asks for it and finds
        // out in the exchange.
        QTest::newRow("no mechanism list") << "secreto"
                                           << "sasl" << true;
    }
    void saslRequestedOnlyForPlain()
    {
        QFETCH(QString, password);
        QFETCH(QString, offer);
        QFETCH(bool, requested);
        // server-time is offered as well so that a CAP REQ goes out even when sasl is left out,
        // and so that sasl has a space before it. The check for " sasl" at the end would not match
        // "CAP REQ :sasl". It also shows that the mechanism list is not repeated in the request.
        peer->autoRegister(QStringLiteral("peer.test"), true, {"server-time", offer});
        svc->setSaslPassword(password);
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QVERIFY(peer->waitForLine(QStringLiteral("CAP REQ")));
        const QString req = linesStartingWith(peer->received(), "CAP REQ").first();
        QCOMPARE(req.endsWith(QLatin1String(" sasl")), requested);
    }

    void saslPlainPayloadChunks_data()
    {
        QTest::addColumn<int>("passwordLength");
        QTest::addColumn<QStringList>("lengths"); // lengths of the AUTHENTICATE arguments
        QTest::addColumn<QString>("challenge");
        // "Ana\0Ana\0" is 8 bytes: 292 more make 300 bytes, 400 Base64 characters.
        QTest::newRow("exactly 400") << 292 << QStringList{"400", "+"} << "AUTHENTICATE +";
        // 8 and 295 bytes make 303, which is 404 Base64 characters: a full piece of 400 and one of
        // 4. The short piece ends the payload by itself, so no "+" follows, unlike in the row
        // above.
        QTest::newRow("404") << 295 << QStringList{"400", "4"} << "AUTHENTICATE +";
        // 8 and 7 bytes make 15, which is 20 Base64 characters in one piece. The challenge also
        // arrives with a tag and with its "+" as a trailing parameter, and has to be understood as
        // the same command.
        QTest::newRow("short, trailing form")
            << 7 << QStringList{"20"} << "@time=2026-01-01T00:00:00Z AUTHENTICATE :+";
    }
    void saslPlainPayloadChunks()
    {
        QFETCH(int, passwordLength);
        QFETCH(QStringList, lengths);
        QFETCH(QString, challenge);
        const QString password(passwordLength, u'p');
        QStringList payloads;
        peer->onLine(QStringLiteral("AUTHENTICATE"), [&](ScriptedIrcPeer &p, const QString &l) {
            // "AUTHENTICATE " is 13 characters long. What is left is the mechanism name the first
            // time and a piece of the payload after that.
            const QString arg = l.mid(13);
            if (arg == QLatin1String("PLAIN")) {
                p.send(challenge);
                return;
            }
            payloads.append(arg);
            // A piece of exactly 400 characters means that more is to come, so the peer stays
            // silent. Any shorter one ends the payload, and that includes the lone "+" sent after
            // a last full piece.
            if (arg.size() < 400) {
                QByteArray all;
                for (const QString &c : payloads) {
                    // "+" stands for an empty piece and is no part of the Base64 text, so it is
                    // left out before decoding.
                    if (c != QLatin1String("+"))
                        all += c.toLatin1();
                }
                // The length is given because the literal holds zero bytes; without it the array
                // would end after the first "Ana".
                const QByteArray expected = QByteArray("Ana\0Ana\0", 8) + password.toUtf8();
                if (QByteArray::fromBase64(all) == expected) {
                    // 900 names the account and 903 reports success. Both come before the welcome,
                    // since the client holds back CAP END until SASL is settled.
                    p.send(QStringLiteral(":peer.test 900 Ana Ana!ana@h Ana :Sesión iniciada"));
                    p.send(QStringLiteral(":peer.test 903 Ana :SASL correcto"));
                } else {
                    p.send(QStringLiteral(":peer.test 904 Ana :SASL fallido"));
                }
            }
        });
        peer->autoRegister(QStringLiteral("peer.test"), true, {"sasl=PLAIN"});
        std::optional<QString> account;
        QObject::connect(svc.get(), &IRCService::accountChanged, svc.get(),
                         [&](const std::optional<QString> &a) { account = a; });
        svc->setSaslPassword(password);
        connectAndRegister();
        QStringList got;
        for (const QString &p : payloads)
            got.append(p == QLatin1String("+") ? p : QString::number(p.size()));
        QCOMPARE(got, lengths);
        QVERIFY(svc->saslSucceeded());
        QCOMPARE(account, QStringLiteral("Ana"));
        QCOMPARE(linesStartingWith(peer->received(), "CAP END").size(), 1);
    }

    void saslTimeoutEndsNegotiationAndRegisters()
    {
        // The empty handler takes the AUTHENTICATE lines and answers nothing, which leaves the
        // client waiting until its own timeout of 300 ms. It must then cancel with "AUTHENTICATE
        // *" and still send CAP END, or the server would go on holding the registration.
        peer->onLine(QStringLiteral("AUTHENTICATE"), [](ScriptedIrcPeer &, const QString &) {});
        peer->autoRegister(QStringLiteral("peer.test"), true, {"sasl"});
        svc->setSaslPassword(QStringLiteral("secreto"));
        connectAndRegister();
        QVERIFY(!svc->saslSucceeded());
        QVERIFY(peer->received().contains(QStringLiteral("AUTHENTICATE *")));
        QCOMPARE(linesStartingWith(peer->received(), "CAP END").size(), 1);
    }

    void zncPasswordGoesOutAsPassBeforeNick_data()
    {
        QTest::addColumn<QString>("znc");
        QTest::addColumn<QString>("nick");
        // The part before the colon gives the login nick, cut at the slash when a network is
        // named: "bob/parlanet:clave" logs in as bob. Without a colon there is no user, so the
        // nick asked for stays. PASS carries the text whole in the three cases.
        QTest::newRow("user and password") << "bob:clave"
                                           << "bob";
        QTest::newRow("user, network and password") << "bob/parlanet:clave"
                                                    << "bob";
        QTest::newRow("password only") << "clave"
                                       << "Ana";
    }
    void zncPasswordGoesOutAsPassBeforeNick()
    {
        QFETCH(QString, znc);
        QFETCH(QString, nick);
        peer->autoRegister(QStringLiteral("znc.test"), true, {});
        connectAndRegister(QStringLiteral("Ana"), znc);
        const QStringList lines = peer->received();
        const qsizetype pass = lines.indexOf(QStringLiteral("PASS ") + znc);
        // indexOf gives -1 for a missing line, and CAP LS holds place 0, so a PASS that was sent
        // is above 0. Should the NICK line be missing, its -1 makes the next check fail too.
        QVERIFY(pass > 0);
        QVERIFY(pass < lines.indexOf(QStringLiteral("NICK ") + nick));
        // QUOTE is a shorthand of IRC clients and not a command of the protocol, so the password
        // must go out as plain PASS.
        QVERIFY(linesStartingWith(lines, "QUOTE").isEmpty());
        QCOMPARE(svc->nick(), nick);
    }

    void identRules_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("ident");
        // Digits and the underscore are dropped and the letters made lower case.
        QTest::newRow("digits and underscore") << "Ana_99"
                                               << "ana";
        // "é" is not usable in an ident, and what remains is too short, so the fixed fallback is
        // taken.
        QTest::newRow("too few letters") << "Zé"
                                         << "tertulix";
        QTest::newRow("cut at eight") << "Supercalifragilistico"
                                      << "supercal";
    }
    void identRules()
    {
        QFETCH(QString, nick);
        QFETCH(QString, ident);
        QCOMPARE(IRCService::identFor(nick), ident);
    }

    void nickInUseAlternativesAreBounded()
    {
        QStringList announced;
        svc->ownNickListeners.add([&](const QString &n) { announced.append(n); });
        peer->onLine(QStringLiteral("NICK "), [](ScriptedIrcPeer &p, const QString &l) {
            // mid(5) is the nick after "NICK ", repeated in the refusal as a server would do. Each
            // nick is refused, so the welcome never comes and the test does not wait for
            // registration.
            p.send(QStringLiteral(":peer.test 433 * %1 :Nickname is already in use").arg(l.mid(5)));
        });
        peer->setSilent(false);
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Ana_")));
        // Leaves time for an attempt beyond the last one to show itself; the exact list below
        // would then differ.
        QTest::qWait(150);
        // Twelve lines in all: the nick itself, Ana1 to Ana10, and Ana_ as the last resort. After
        // that the client stops, where an open loop would keep sending for as long as the server
        // refuses.
        QStringList expected{"NICK Ana"};
        for (int i = 1; i <= 10; ++i)
            expected.append(QStringLiteral("NICK Ana%1").arg(i));
        expected.append(QStringLiteral("NICK Ana_"));
        QCOMPARE(linesStartingWith(peer->received(), "NICK "), expected);
        QCOMPARE(announced.last(), QStringLiteral("Ana_"));
        // The nick in use moves on with each attempt but the one asked for is kept, so the client
        // still knows which nick the user wanted.
        QCOMPARE(svc->requestedNick(), QStringLiteral("Ana"));
    }

    void nickInUseTriesTheZncUserOnce()
    {
        peer->onLine(QStringLiteral("NICK "), [](ScriptedIrcPeer &p, const QString &l) {
            p.send(QStringLiteral(":peer.test 433 * %1 :Nickname is already in use").arg(l.mid(5)));
        });
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false, QStringLiteral("bob:clave"))),
                 QString());
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Ana_")));
        const QStringList nicks = linesStartingWith(peer->received(), "NICK ");
        QCOMPARE(nicks.count(QStringLiteral("NICK bob")), 2); // the login, then one retry
        // Two for bob, ten for the numbered alternatives and one for Ana_.
        QCOMPARE(nicks.size(), 13);
    }

    void pingIsAnsweredOnTheParsedCommand()
    {
        peer->autoRegister();
        connectAndRegister();
        QList<ChatMessage> messages;
        svc->messageListeners.add([&](const ChatMessage &m) { messages.append(m); });
        peer->clearReceived();
        peer->send(QStringLiteral("PING :tok123"));
        QCOMPARE(peer->waitForLine(QStringLiteral("PONG")), QStringLiteral("PONG :tok123"));
        // Tags and a server prefix come before the command here, so looking for PING at the start
        // of the line is not enough. The reply carries the token back unchanged.
        peer->send(QStringLiteral("@time=2026-01-01T00:00:00.000Z :peer.test PING :abc"));
        QCOMPARE(peer->waitForLine(QStringLiteral("PONG")), QStringLiteral("PONG :abc"));
        // Both texts hold words that look like commands. They must arrive as messages, with their
        // inner colons kept, and the count of PONG lines must stay at the two real answers.
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG #sala :esto no es un PING ni un PONG :x"));
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG #sala :PONG :ja"));
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages[0].message, QStringLiteral("esto no es un PING ni un PONG :x"));
        QCOMPARE(messages[1].message, QStringLiteral("PONG :ja"));
        QCOMPARE(linesStartingWith(peer->received(), "PONG").size(), 2);
    }

    void badAndSplitUtf8NeverDisconnects()
    {
        peer->autoRegister();
        connectAndRegister();
        QList<ChatMessage> messages;
        svc->messageListeners.add([&](const ChatMessage &m) { messages.append(m); });
        // The bytes FF and FE cannot occur in UTF-8. They become replacement characters, the text
        // around them survives, and the connection stays open.
        peer->sendRaw(QByteArray(":Bob!bob@h PRIVMSG #sala :roto \xff\xfe fin\r\n"));
        // "é" is C3 A9: cut between its two bytes, across two reads.
        peer->sendRawInPieces(
            {QByteArray(":Bob!bob@h PRIVMSG #sala :caf\xc3"), QByteArray("\xa9 con leche\r\n")});
        QTRY_COMPARE(messages.size(), 2);
        QVERIFY(messages[0].message.contains(QChar::ReplacementCharacter));
        QVERIFY(messages[0].message.endsWith(QLatin1String(" fin")));
        QCOMPARE(messages[1].message, QStringLiteral("café con leche"));
        QVERIFY(svc->isConnectedNow());
    }

    void incomingPrivmsgReachesItsChat()
    {
        peer->autoRegister();
        connectAndRegister();
        int created = 0;
        svc->channelListeners.add([&](const QString &) { ++created; });
        // U+E000 is the character that stands for a line break inside a message; on arrival it
        // becomes a newline. The tags supply the id, the time and the message being replied to.
        peer->send(
            QStringLiteral(
                "@msgid=abc;time=2026-05-01T10:00:00.500Z;+draft/reply-msgid=r1 :Bob!bob@h.example "
                "PRIVMSG #Sala :hola") +
            QChar(0xE000) + QStringLiteral("mundo"));
        // The literal is split after \x01 because the A and C of ACTION are hex digits and would
        // be read as part of the escape. The line is addressed to Ana, so it is filed under its
        // sender, "bob".
        peer->send(QStringLiteral(":Bob!bob@h.example PRIVMSG Ana :\x01"
                                  "ACTION saluda\x01"));
        // This line was sent second and lines are handled in order, so once its chat exists the
        // channel message has been taken in too.
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")));
        const ChatChannel *sala = svc->chat(QStringLiteral("#sala"));
        QVERIFY(sala);
        QCOMPARE(sala->messages.size(), 1);
        const ChatMessage &m = sala->messages.first();
        QCOMPARE(m.messageId, QStringLiteral("abc"));
        QCOMPARE(m.message, QStringLiteral("hola\nmundo"));
        QCOMPARE(m.replyToMessageId, QStringLiteral("r1"));
        // The time comes from the server's tag with its milliseconds, not from the moment of
        // arrival.
        QCOMPARE(
            m.timestamp.millis(),
            QDateTime::fromString(QStringLiteral("2026-05-01T10:00:00.500Z"), Qt::ISODateWithMs)
                .toMSecsSinceEpoch());
        QCOMPARE(sala->userHosts.value(QStringLiteral("Bob")), QStringLiteral("h.example"));
        const ChatMessage &action = svc->chat(QStringLiteral("bob"))->messages.first();
        QVERIFY(action.isAction);
        QCOMPARE(action.message, QStringLiteral("saluda"));
        QCOMPARE(created, 2);
    }

    void registrationTimesOut()
    {
        peer->setSilent(true);
        // A silent peer still accepts the connection, so connect succeeds and the failure belongs
        // to the wait. The 200 ms given there replace the 3000 ms of the timings.
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QCOMPARE(run(svc->waitForRegistration(200)),
                 QStringLiteral("El servidor no confirmó el registro IRC (001) a tiempo"));
    }

    void closeBeforeWelcomeFailsTheWait()
    {
        peer->onLine(QStringLiteral("USER"),
                     [](ScriptedIrcPeer &p, const QString &) { p.disconnectClient(); });
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QCOMPARE(run(svc->waitForRegistration()),
                 QStringLiteral("Conexión cerrada antes del registro IRC (stream_done)"));
        QVERIFY(!svc->isConnected());
    }

    void twoConnectsAtOnceOpenOneConnection()
    {
        peer->autoRegister();
        // The second call is made while the first is still under way. Both have to report success,
        // but they must share one connection.
        auto first =
            svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(), false);
        auto second =
            svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(), false);
        QCOMPARE(run(std::move(first)), QString());
        QCOMPARE(run(std::move(second)), QString());
        QCOMPARE(run(svc->waitForRegistration()), QString());
        // Gives a late second connection time to reach the peer before they are counted.
        QTest::qWait(50);
        QCOMPARE(peer->connectionCount(), 1);
    }

    void invalidNickIsRefusedBeforeConnecting()
    {
        // A space would end the nick's parameter in the NICK line and put the rest in another one.
        // The check comes before the socket is opened, so the peer counts no connection.
        QVERIFY(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana QUIT"),
                                 peer->port(), false))
                    .startsWith(QStringLiteral("Nick no válido")));
        QCOMPARE(peer->connectionCount(), 0);
    }

    void throttleLetsFiveGoThenOnePerInterval()
    {
        peer->autoRegister();
        connectAndRegister();
        QTest::qWait(400); // the bucket is full again
        peer->clearReceived();
        for (int i = 1; i <= 7; ++i)
            QVERIFY(svc->sendRaw(QStringLiteral("PRIVMSG #a :%1").arg(i)));
        QVERIFY(svc->throttleTimerActive());
        // The bucket is empty now, and a PONG still goes out at once.
        QVERIFY(svc->sendRaw(QStringLiteral("PONG :x")));
        QVERIFY(peer->waitForLineCount(6));
        QCOMPARE(peer->received().mid(0, 6),
                 (QStringList{"PRIVMSG #a :1", "PRIVMSG #a :2", "PRIVMSG #a :3", "PRIVMSG #a :4",
                              "PRIVMSG #a :5", "PONG :x"}));
        QVERIFY(peer->waitForLineCount(8));
        QCOMPARE(peer->received().mid(6), (QStringList{"PRIVMSG #a :6", "PRIVMSG #a :7"}));
        // The timer goes on after the queue is empty, until the bucket has been refilled; that is
        // why five tokens are expected as soon as it stops.
        QTRY_VERIFY(!svc->throttleTimerActive());
        QCOMPARE(svc->sendThrottle().tokens(), 5);
    }

    void linesWithBreaksAreRefused()
    {
        peer->autoRegister();
        connectAndRegister();
        peer->clearReceived();
        // A break inside the text would let its second half travel as a command of its own, here a
        // QUIT. The line is refused whole, not cut or cleaned; a zero character is treated alike.
        QVERIFY(!svc->sendRaw(QStringLiteral("PRIVMSG #a :hola\r\nQUIT :adiós")));
        QVERIFY(!svc->sendRaw(QStringLiteral("PRIVMSG #a :hola\nQUIT")));
        QVERIFY(!svc->sendRaw(QStringLiteral("PRIVMSG #a :hola") + QChar(0) + QStringLiteral("x")));
        // A break at the very end is harmless and is accepted, but is not doubled by the CR LF
        // that the sending adds. The byte comparison also shows that nothing of the three refused
        // lines got out.
        QVERIFY(svc->sendRaw(QStringLiteral("PRIVMSG #a :fin\r\n")));
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG")));
        QCOMPARE(peer->receivedBytes(), QByteArray("PRIVMSG #a :fin\r\n"));
    }

    void longPrivmsgIsSplitAtTheByteBudget()
    {
        peer->autoRegister();
        connectAndRegister();
        peer->clearReceived();
        QVERIFY(svc->sendPrivmsg(QStringLiteral("#a"), QString(600, u'x')));
        QVERIFY(peer->waitForLineCount(2));
        const QList<QByteArray> lines = peer->receivedLineBytes();
        // An IRC line may have 512 bytes with its CR LF, which leaves 510. "PRIVMSG #a :" takes
        // 12, so the first line carries 498 of the 600 characters and the second the other 102.
        QCOMPARE(lines[0].size(), qsizetype(510));
        QCOMPARE(lines[0].mid(12), QByteArray(498, 'x'));
        QCOMPARE(lines[1], QByteArray("PRIVMSG #a :") + QByteArray(102, 'x'));

        peer->clearReceived();
        // The euro sign is 3 bytes in UTF-8, so 498 bytes hold 166 of them and 400 need three
        // lines: 166, 166 and 68. Counting characters instead of bytes would overflow the line,
        // and cutting inside a sign would leave replacement characters at the peer.
        const QString euros(400, QChar(0x20AC));
        QVERIFY(svc->sendPrivmsg(QStringLiteral("#a"), euros));
        QVERIFY(peer->waitForLineCount(3));
        QString joined;
        for (const QString &l : peer->received()) {
            QVERIFY(!l.contains(QChar::ReplacementCharacter));
            joined += l.mid(12);
        }
        QCOMPARE(joined, euros);

        // Text made of blanks and breaks has nothing to send, and a target with a space would
        // spill into the next parameter. Both are refused with false.
        QVERIFY(!svc->sendPrivmsg(QStringLiteral("#a"), QStringLiteral("  \n \r\n")));
        QVERIFY(!svc->sendPrivmsg(QStringLiteral("#a b"), QStringLiteral("hola")));
    }

    void multiLineTextTravelsAsOneLine()
    {
        peer->autoRegister();
        connectAndRegister();
        peer->clearReceived();
        // CR LF counts as one break and LF alone as another, so the line carries two U+E000 marks
        // and not three. The receiving side turns each mark back into a newline.
        QVERIFY(svc->sendPrivmsg(QStringLiteral("#a"), QStringLiteral("uno\r\ndos\ntres")));
        const auto line = peer->waitForLine(QStringLiteral("PRIVMSG"));
        QCOMPARE(line, QStringLiteral("PRIVMSG #a :uno") + QChar(0xE000) + QStringLiteral("dos") +
                           QChar(0xE000) + QStringLiteral("tres"));
    }

    void replyMarkers_data()
    {
        QTest::addColumn<bool>("tags");
        QTest::newRow("with message-tags") << true;
        QTest::newRow("without") << false;
    }
    void replyMarkers()
    {
        QFETCH(bool, tags);
        peer->autoRegister(QStringLiteral("peer.test"), true,
                           tags ? QStringList{"message-tags"} : QStringList{});
        connectAndRegister();
        // Refills the send bucket after the registration lines, so that the pieces are not held up
        // by the throttle.
        QTest::qWait(400);
        peer->clearReceived();
        QVERIFY(svc->sendPrivmsg(QStringLiteral("#a"), QString(700, u'y'), QStringLiteral("id 1")));
        QVERIFY(peer->waitForLineCount(2));
        const QStringList lines = peer->received();
        if (tags) {
            // With tags each piece carries the reply id, so a reader who sees any one of them
            // knows what it answers. The space in "id 1" is written \s, since a bare space would
            // end the tags.
            for (const QString &l : lines)
                QVERIFY(l.startsWith(QLatin1String("@+draft/reply-msgid=id\\s1 PRIVMSG #a :")));
        } else {
            // Without tags the id goes into the visible text, and once is enough, so it ends the
            // first piece and the others stay clean. Its bytes come out of that piece's 510.
            QVERIFY(lines[0].endsWith(QLatin1String(" [reply:id 1]")));
            QVERIFY(!lines[1].contains(QLatin1String("[reply:")));
        }
        // Tags have an allowance of their own and do not use up the 510 bytes of the message.
        for (const QByteArray &b : peer->receivedLineBytes())
            QVERIFY(b.size() <= 510 + (tags ? 27 : 0));
    }

    void tagMessagesNeedTheCapability()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {"message-tags"});
        connectAndRegister();
        peer->clearReceived();
        QVERIFY(svc->sendTagMsg(
            QStringLiteral("#a"),
            {{"+typing", "active"}, {"+empty", ""}, {"+parlanet/edit", "a b;c\nd"}}));
        QCOMPARE(peer->waitForLine(QStringLiteral("@")),
                 QStringLiteral("@+typing=active;+parlanet/edit=a\\sb\\:c\\nd TAGMSG #a"));
        // Once the empty tag is dropped there is nothing to send, so the call is refused instead
        // of sending a bare TAGMSG. A blank target is refused as well.
        QVERIFY(!svc->sendTagMsg(QStringLiteral("#a"), {{"+empty", ""}}));
        QVERIFY(!svc->sendTagMsg(QStringLiteral(" "), {{"+typing", "active"}}));
    }

    void offlineQueueDeliversAfterRegistration()
    {
        // Both lines are queued before there is a connection, which is what starts the retry
        // timer. The target is kept in its normalized form, so "#Sala" is found later as "#sala".
        svc->queueOfflineMessage(false, QStringLiteral("hola Bob"), QStringLiteral("Bob"));
        svc->queueOfflineMessage(true, QStringLiteral("hola sala"), QStringLiteral("#Sala"));
        QCOMPARE(svc->offlineQueue().size(), 2);
        QVERIFY(svc->offlineRetryTimerActive());
        peer->autoRegister();
        connectAndRegister();
        // The private message goes; the channel one waits for its JOIN.
        QCOMPARE(peer->waitForLine(QStringLiteral("PRIVMSG")),
                 QStringLiteral("PRIVMSG Bob :hola Bob"));
        QTRY_COMPARE(svc->offlineQueue().size(), 1);
        QCOMPARE(svc->offlineQueue().first().target, QStringLiteral("#sala"));
        QVERIFY(svc->chat(QStringLiteral("bob")));
    }

    void offlineQueueRefusesWhenFullAndDropsTheStale()
    {
        ManualClock clock;
        // The service from init is replaced so that the age of the queued lines follows a clock
        // the test can move.
        svc = makeService(peerNetwork(peer->port()), clock.clock());
        QStringList system;
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem)
                system.append(m.message);
        });
        for (int i = 1; i <= 50; ++i)
            QVERIFY(svc->queueOfflineMessage(false, QStringLiteral("m%1").arg(i),
                                             QStringLiteral("Bob")));
        // Full: the new line is refused and none that waits is pushed out.
        QVERIFY(!svc->queueOfflineMessage(false, QStringLiteral("m51"), QStringLiteral("Bob")));
        QCOMPARE(svc->offlineQueue().size(), 50);
        QCOMPARE(svc->offlineQueue().first().text, QStringLiteral("m1"));
        QVERIFY(system.isEmpty());
        // Typed the usual way, the refused line is given back, or else named in the chat.
        svc->ensureChat(QStringLiteral("bob"));
        QStringList refused;
        // The text is two lines and neither finds room. With a list to fill, the caller gets both
        // back in order and the chat stays quiet; without one, as in the call after, the line
        // would be lost unnoticed, so a system message names it.
        QVERIFY(!svc->sendPrivateMessage(QStringLiteral("Bob"), QStringLiteral("a\nb"), &refused));
        QCOMPARE(refused, (QStringList{"a", "b"}));
        QVERIFY(system.isEmpty());
        QVERIFY(!svc->sendPrivateMessage(QStringLiteral("Bob"), QStringLiteral("m52")));
        QCOMPARE(system, QStringList{QStringLiteral("⚠️ Mensaje no enviado: m52")});
        system.clear();

        // 601 seconds is past the time a line may wait. The fifty old ones are then given up,
        // which also makes room for the new line although the queue was full.
        clock.advanceMs(601'000);
        svc->queueOfflineMessage(false, QStringLiteral("reciente"), QStringLiteral("Bob"));
        peer->autoRegister();
        connectAndRegister();
        svc->flushOfflineQueue();
        QCOMPARE(peer->waitForLine(QStringLiteral("PRIVMSG")),
                 QStringLiteral("PRIVMSG Bob :reciente"));
        QVERIFY(svc->offlineQueue().isEmpty());
        QVERIFY(!svc->offlineRetryTimerActive());
        QCOMPARE(linesStartingWith(peer->received(), "PRIVMSG").size(), 1);
        // One notice for each of the fifty lines given up; the list was emptied before the clock
        // moved, so the earlier notice is not among them.
        QCOMPARE(system.size(), 50);
    }

    // A paste bigger than the send queue: what fits goes in order, the rest is given back in
    // order (a line cut in pieces whole or not at all), and nothing waiting is dropped for it.
    void aFullSendQueueGivesTheRestBack()
    {
        peer->autoRegister();
        // The peer answers JOIN with the client's own JOIN, which is what marks the channel as
        // joined.
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        connectAndRegister();
        svc->joinChannel(QStringLiteral("#a"));
        QTRY_VERIFY(svc->isJoined(QStringLiteral("#a")));
        // The room is read after the queue has drained, so that lines left over from the
        // registration and the JOIN do not change it during the test.
        QTRY_VERIFY(!svc->sendThrottle().hasQueued());
        QStringList system;
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem)
                system.append(m.message);
        });
        const int room = svc->sendThrottle().roomForUserLines();
        QStringList lines;
        // These lines take all places but one: with a room of 20 they would be 19. The long line
        // needs two pieces, so it is refused whole, and the short one after it is refused too,
        // though it would fit, because sending it would break the order of the paste.
        for (int i = 1; i < room; ++i)
            lines.append(QStringLiteral("línea %1").arg(i));
        // Two pieces where only one place is left, then a short line that would fit.
        const QString longLine = QString(600, u'x');
        lines << longLine << QStringLiteral("corta");
        QStringList refused;
        QVERIFY(!svc->sendMessage(QStringLiteral("#a"), lines.join(u'\n'), std::nullopt, &refused));
        QCOMPARE(refused, (QStringList{longLine, QStringLiteral("corta")}));
        QVERIFY(system.isEmpty());
        for (int i = 1; i < room; ++i) {
            const QString line = QStringLiteral("PRIVMSG #a :línea %1").arg(i);
            QVERIFY2(peer->waitForLine(line, 20000), qPrintable(line));
        }
        // The round trip comes before the two checks for absence, so that they look at lines that
        // were not sent and not at lines still on their way.
        QVERIFY(pingThrough(*peer));
        QVERIFY(linesStartingWith(peer->received(), "PRIVMSG #a :x").isEmpty());
        QVERIFY(!peer->received().contains(QStringLiteral("PRIVMSG #a :corta")));
        // Without a taker, a refused line is named in its chat.
        QTRY_VERIFY(!svc->sendThrottle().hasQueued());
        const int left = svc->sendThrottle().roomForUserLines();
        // Fills the queue exactly, each line being one piece, so that the next message is the
        // first to find no place.
        for (int i = 0; i < left; ++i)
            QVERIFY(svc->sendMessage(QStringLiteral("#a"), QStringLiteral("r%1").arg(i)));
        QVERIFY(!svc->sendMessage(QStringLiteral("#a"), QStringLiteral("de más")));
        QCOMPARE(system, QStringList{QStringLiteral("⚠️ Mensaje no enviado: de más")});
    }

    // The copy shown while a line waits is the one the send confirms, however long it waited;
    // a line given up takes its copy away.
    void offlineCopiesFollowTheirLines_data()
    {
        // shown is the text of the copies expected in the chat at the end. Its size is also the
        // number of PRIVMSG lines the peer should see: one after 90 seconds, none after 601.
        QTest::addColumn<int>("waitedS");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("sent after a long wait: one copy, no longer waiting")
            << 90 << QStringList{QStringLiteral("hola")};
        QTest::newRow("given up: its copy goes") << 601 << QStringList();
    }
    void offlineCopiesFollowTheirLines()
    {
        QFETCH(int, waitedS);
        QFETCH(QStringList, shown);
        ManualClock clock;
        svc = makeService(peerNetwork(peer->port()), clock.clock());
        svc->ensureChat(QStringLiteral("bob"));
        svc->queueOfflineMessage(false, QStringLiteral("hola"), QStringLiteral("Bob"));
        QCOMPARE(svc->chat(QStringLiteral("bob"))->messages.size(), 1);
        QVERIFY(svc->chat(QStringLiteral("bob"))->messages.first().isPending);
        // The time passes while the service is still offline, so the line has its full age when
        // the registration first allows it to be sent.
        clock.advanceMs(waitedS * 1000);
        peer->autoRegister();
        connectAndRegister();
        svc->flushOfflineQueue();
        QVERIFY(pingThrough(*peer));
        QCOMPARE(linesStartingWith(peer->received(), "PRIVMSG").size(), shown.size());
        QStringList texts;
        // This server echoes nothing: written is taken.
        for (const ChatMessage &m : svc->chat(QStringLiteral("bob"))->messages)
            texts.append(m.message + (m.isPending ? QStringLiteral(" (esperando)") : QString()));
        QCOMPARE(texts, shown);
    }

    void failoverReachesTheMainHostOnlyWithoutSecrets_data()
    {
        QTest::addColumn<bool>("withSecret");
        QTest::newRow("no secret: plain main host") << false;
        QTest::newRow("sasl password: no plain fallback") << true;
    }
    void failoverReachesTheMainHostOnlyWithoutSecrets()
    {
        QFETCH(bool, withSecret);
        peer->autoRegister();
        NetworkConfig n;
        // Nothing listens on 127.0.0.2/.3 at the peer's port; the main host is the peer.
        n.primaryServer = QStringLiteral("127.0.0.2");
        n.secondServer = QStringLiteral("127.0.0.3");
        n.mainHost = QStringLiteral("127.0.0.1");
        // Both ports are the peer's, so the host alone decides whether an attempt gets through:
        // the two servers tried over TLS fail, and the main host in plain text answers.
        n.tlsPort = peer->port();
        n.plainPort = peer->port();
        svc = makeService(n);
        if (withSecret)
            svc->setSaslPassword(QStringLiteral("secreto"));
        const QString error = run(
            svc->connect(QStringLiteral("127.0.0.2"), QStringLiteral("Ana"), peer->port(), true));
        // savedHost keeps the host that was asked for, whatever the outcome, while currentHost
        // below is the one the connection ended up on.
        QCOMPARE(svc->savedHost(), QStringLiteral("127.0.0.2"));
        // With a password set, the plain attempt must not be made at all. The error of the failed
        // servers is returned, and no connection at the peer means that nothing was sent in the
        // open.
        if (withSecret) {
            QVERIFY(error.startsWith(QLatin1String("SocketException")));
            QCOMPARE(peer->connectionCount(), 0);
            QVERIFY(!svc->isConnected());
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(svc->currentHost(), QStringLiteral("127.0.0.1"));
            QCOMPARE(run(svc->waitForRegistration()), QString());
        }
    }

    void writeOnAClosedSocketThrows()
    {
        IRCSocket socket;
        try {
            // The socket was never connected. The write must throw, since the caller could not
            // otherwise tell a lost line from a sent one.
            socket.write(QStringLiteral("PING x"));
            QFAIL("write did not throw");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("No conectado al servidor"));
        }
    }

    void welcomeWithAnotherNickAndDefaultJoin()
    {
        QStringList announced;
        // Has to be set before connecting, because the default JOIN follows from the welcome.
        svc->autoJoinDefaultChannel = true;
        svc->ownNickListeners.add([&](const QString &n) { announced.append(n); });
        peer->onLine(QStringLiteral("USER"), [](ScriptedIrcPeer &p, const QString &) {
            // The first parameter of 001 is the nick the server has given, and it overrides the
            // one asked for. Listeners hear of it once, as a single change to Ana2.
            p.send(QStringLiteral(":peer.test 001 Ana2 :Bienvenida"));
        });
        connectAndRegister();
        QCOMPARE(svc->nick(), QStringLiteral("Ana2"));
        QCOMPARE(announced, QStringList{"Ana2"});
        QCOMPARE(peer->waitForLine(QStringLiteral("JOIN")), QStringLiteral("JOIN #parlanet"));
        QVERIFY(svc->chat(QStringLiteral("#parlanet")));
    }

    void accountNumerics()
    {
        peer->autoRegister();
        connectAndRegister();
        QList<std::optional<QString>> changes;
        QObject::connect(svc.get(), &IRCService::accountChanged, svc.get(),
                         [&](const std::optional<QString> &a) { changes.append(a); });
        svc->setIdentifiedAccount(QStringLiteral("*")); // none already: nobody told
        peer->send(QStringLiteral(":peer.test 900 Ana Ana!a@h cuenta :Sesión iniciada"));
        // Another user's ACCOUNT line must not touch our own account. The "*" set above changes
        // nothing either, so the five steps give three changes, the last being nullopt for the
        // logout.
        peer->send(QStringLiteral(":Otro!o@h ACCOUNT otra"));
        peer->send(QStringLiteral(":Ana!a@h ACCOUNT :nueva"));
        peer->send(QStringLiteral(":peer.test 901 Ana Ana!a@h :Sesión cerrada"));
        QTRY_COMPARE(changes.size(), 3);
        QCOMPARE(changes, (QList<std::optional<QString>>{QStringLiteral("cuenta"),
                                                         QStringLiteral("nueva"), std::nullopt}));
    }

    void closingAPrivateChatRemovesOnlyIt()
    {
        peer->autoRegister();
        connectAndRegister();
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG Ana :hola"));
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG #sala :hola"));
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")) && svc->chat(QStringLiteral("#sala")));
        QStringList told;
        // Added after both chats exist, since their creation is announced to the same listeners;
        // what it records is then the closing alone.
        svc->channelListeners.add([&](const QString &c) { told.append(c); });
        // The name is trimmed and put in lower case before the search. A channel or an unknown
        // name gives false and tells nobody.
        QVERIFY(svc->closePrivateChat(QStringLiteral(" Bob ")));
        QVERIFY(!svc->chat(QStringLiteral("bob")));
        QVERIFY(svc->chat(QStringLiteral("#sala")));
        QCOMPARE(told, QStringList{"bob"});
        QVERIFY(!svc->closePrivateChat(QStringLiteral("#sala")));
        QVERIFY(!svc->closePrivateChat(QStringLiteral("nadie")));
    }

    void userQuitSendsQuitAndClearsState()
    {
        peer->autoRegister();
        connectAndRegister();
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG Ana :hola"));
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")));
        int disconnected = 0;
        svc->disconnectedListeners.add([&] { ++disconnected; });
        // Each break character becomes a space, so CR LF leaves two of them and the second half
        // stays inside the reason of the QUIT instead of becoming a command.
        QCOMPARE(run(svc->disconnect(QStringLiteral("hasta luego\r\nPRIVMSG x :y"))), QString());
        QCOMPARE(peer->waitForLine(QStringLiteral("QUIT")),
                 QStringLiteral("QUIT :hasta luego  PRIVMSG x :y"));
        QVERIFY(peer->waitForDisconnect());
        QVERIFY(svc->manualDisconnect());
        QVERIFY(!svc->isConnected());
        QVERIFY(svc->channels().isEmpty());
        QCOMPARE(svc->nick(), QString());
        QCOMPARE(disconnected, 1); // told, but nothing reconnects
        // Twice the retry delay of 50 ms, so that a reconnection, if one were tried, would be
        // counted.
        QTest::qWait(100);
        QCOMPARE(peer->connectionCount(), 1);
    }

    void passwordsNeverReachTheLog()
    {
        LogCapture capture;
        QStringList &logged = capture.lines();
        // The narrower prefix is registered ahead of the broader one, which matches "AUTHENTICATE
        // PLAIN" as well. The payload is then sent and refused, so the encoded password really
        // crosses the sending path.
        peer->onLine(QStringLiteral("AUTHENTICATE PLAIN"), [](ScriptedIrcPeer &p, const QString &) {
            p.send(QStringLiteral("AUTHENTICATE +"));
        });
        peer->onLine(QStringLiteral("AUTHENTICATE "), [](ScriptedIrcPeer &p, const QString &) {
            p.send(QStringLiteral(":peer.test 904 bob :SASL fallido"));
        });
        peer->autoRegister(QStringLiteral("peer.test"), true, {"sasl"});
        svc->setSaslPassword(QStringLiteral("SaslSecreto1"));
        connectAndRegister(QStringLiteral("Ana"), QStringLiteral("bob:ZncSecreto2"));
        svc->identifyNick(QStringLiteral("NickSecreto3"));
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG")));
        // A write that fails is logged with its line: still masked.
        peer->disconnectClient();
        QTRY_VERIFY(!svc->isConnectedNow());
        // Both arguments hold the password, so the masking cannot depend on what the caller
        // passes.
        svc->writeLine(QStringLiteral("PASS ZncSecreto2"), QStringLiteral("PASS ZncSecreto2"));
        // With nothing logged the loop below would pass without having checked a single line.
        QVERIFY(!logged.isEmpty());
        // The login is bob, from the ZNC user, so the payload is 4, 4 and 12 bytes. Its Base64
        // form is searched for too, because it gives the password away as surely as the plain
        // text.
        const QByteArray b64 = QByteArray("bob\0bob\0SaslSecreto1", 20).toBase64();
        for (const QString &l : logged) {
            for (const QString &secret :
                 {QStringLiteral("SaslSecreto1"), QStringLiteral("ZncSecreto2"),
                  QStringLiteral("NickSecreto3"), QString::fromLatin1(b64)})
                QVERIFY2(!l.contains(secret), qPrintable(l));
        }
    }
};

// The tests need the event loop for sockets and timers but no window, so a core application is
// enough and they run without a display.
QTEST_GUILESS_MAIN(TestIRCService)
#include "tst_irc_service.moc"
