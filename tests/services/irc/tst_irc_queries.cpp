// WHOIS, away, WHO and LIST replies, chathistory batches and METADATA against the scripted peer
// (the local InspIRCd has neither chathistory nor metadata).
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/log_sink.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Delays are cut to milliseconds so that timers run out within a test. The METADATA test that
// waits for nothing to happen takes its waiting time from these same values, so changing a number
// here moves that wait along with it.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.defaultJoinDelayMs = 30;
    t.metadataSyncDefaultMs = 40;
    t.metadataSyncUnitMs = 20;
    return t;
}

// Builds a message as a chat would already hold it. The time is in milliseconds since the epoch,
// and the default text "hola" lets a test tell this stored copy from one with the same id that
// arrives in a batch.
ChatMessage message(const QString &chat, const QString &nick, const QString &id, qint64 ms,
                    const QString &text = QStringLiteral("hola"))
{
    ChatMessage m(nick, chat, text, Timestamp::fromMillis(ms));
    m.messageId = id;
    return m;
}

// Keeps one entry per message: one without an id shows up as "-" instead of being skipped, so a
// comparison also checks the count and the position of each message.
QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &m : messages)
        ids.append(m.messageId.value_or(QStringLiteral("-")));
    return ids;
}

QStringList nicksOf(const QList<WhoEntry> &entries)
{
    QStringList nicks;
    for (const WhoEntry &e : entries)
        nicks.append(e.nick);
    return nicks;
}

using MetadataEvent = std::tuple<QString, QString, std::optional<QString>>;

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so none inherits
// a peer or a service from another. A test usually connects, lets the peer send raw server lines,
// and then looks at the service's state and at what its listeners collected. Things that must
// happen are awaited with QTRY_ macros; before checking that something has not happened, the tests
// call sync(), since an immediate look would also pass if the lines had simply not been handled
// yet.
class TestIRCQueries : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Connected to the port of the peer above, so it has to go first. Members are destroyed in
    // reverse order of declaration, which gives the same order as cleanup().
    std::unique_ptr<IRCService> svc;

    // Brings up a registered connection on which the peer offers exactly the given capabilities.
    // The checks inside are Qt Test macros: by default a failed one marks the test as failed and
    // returns from this helper, not from the test that called it.
    void connectWith(const QStringList &caps = {})
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Has to be set before connecting, otherwise a JOIN of the default channel could appear
        // among the client lines that the tests read and compare.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // Polled rather than checked once, so a capability may become active slightly after
        // registration. Tests that depend on one can use it as soon as this helper returns.
        for (const QString &cap : caps)
            QTRY_VERIFY(svc->hasCapability(cap));
    }

    // Everything the peer sent so far has been handled once the client answers this PING.
    void sync() { QVERIFY(pingThrough(*peer)); }

    // The next line the client sends after what the test has read; nothing unexpected before.
    void expectNextLine(const QString &line)
    {
        QVERIFY(svc->sendRaw(QStringLiteral("PING marker")));
        const std::optional<QString> next = peer->waitForLine(QString());
        QCOMPARE(next, line.isEmpty() ? QStringLiteral("PING marker") : line);
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    // The service goes before the peer, so the client side closes while its server still exists.
    // The log sink is then replaced and logging turned off, because a test may have captured log
    // lines into objects that ended with it.
    void cleanup()
    {
        svc.reset();
        peer.reset();
        Log::setSink({});
        Log::setEnabled(false);
    }

    // ---- WHOIS and away ----

    void whoisBuildsOneRecordAndReportsItAtTheEnd()
    {
        connectWith();
        ChatChannel &sala = svc->ensureChat(QStringLiteral("#sala"));
        // The member is stored in lower case with an outdated host, while the replies below say
        // "Bob". The later host check therefore covers both the match regardless of case and the
        // replacement of the old value.
        sala.addUser(QStringLiteral("bob"), QStringLiteral("old.host"));
        QList<IRCUser> reported;
        svc->userInfoListeners.add([&](const IRCUser &u) { reported.append(u); });
        // Sent with a key so that the request can be followed: the key must still be pending after
        // all the data lines and is released by 318.
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHOIS Bob"), QStringLiteral("whois:bob")));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));

        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob  de la Sala"));
        peer->send(QStringLiteral(":peer.test 312 Ana Bob irc.peer.test :Servidor de pruebas"));
        peer->send(QStringLiteral(":peer.test 313 Ana Bob :is an IRC operator"));
        // The first number is the idle time in seconds, the second the sign-on time in seconds
        // since the epoch. Timestamps count milliseconds, so 1700000000 is expected as
        // 1700000000000 further down.
        peer->send(QStringLiteral(":peer.test 317 Ana Bob 42 1700000000 :seconds idle"));
        // A server may split the channel list over several 319 lines. This one and the next must
        // be joined into a single list of three, with the status signs left in front of the names.
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :@#sala +#otra"));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#tercera"));
        peer->send(QStringLiteral(":peer.test 671 Ana Bob :is using a secure connection"));
        // Without this round trip the next check would pass trivially, because the lines above
        // might not have been read yet. Once it returns, an empty list means that the service is
        // holding the record back until 318.
        sync();
        QVERIFY(reported.isEmpty());
        QVERIFY(svc->whoisInProgress().contains(QStringLiteral("Bob")));
        QVERIFY(svc->automaticPending(QStringLiteral("whois:bob")));
        // The host reaches the channel member at once.
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->userHosts.value(QStringLiteral("bob")),
                 QStringLiteral("bob.example"));

        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_COMPARE(reported.size(), 1);
        const IRCUser u = reported.first();
        QCOMPARE(u.nick, QStringLiteral("Bob"));
        QCOMPARE(u.username, QStringLiteral("bobu"));
        QCOMPARE(u.host, QStringLiteral("bob.example"));
        QCOMPARE(u.realname, QStringLiteral("Bob  de la Sala"));
        QCOMPARE(u.server, QStringLiteral("irc.peer.test"));
        QCOMPARE(u.serverInfo, QStringLiteral("Servidor de pruebas"));
        QVERIFY(u.isOperator);
        QCOMPARE(u.operatorInfo, QStringLiteral("is an IRC operator"));
        QCOMPARE(u.idleSeconds, 42);
        QCOMPARE(u.signonTime, Timestamp::fromMillis(1'700'000'000'000));
        QCOMPARE(u.channels, (QStringList{"@#sala", "+#otra", "#tercera"}));
        QVERIFY(u.isSecure);
        // The finished record can be found under any spelling of the nick and equals the one the
        // listeners received.
        QCOMPARE(svc->getUser(QStringLiteral("BOB")), u);
        QVERIFY(svc->whoisInProgress().isEmpty());
        QVERIFY(svc->lastWhoisAt().contains(QStringLiteral("bob")));
        QVERIFY(!svc->automaticPending(QStringLiteral("whois:bob")));
        // Someone else's operator line does not make us one.
        QVERIFY(!svc->isOperator());
    }

    // A sign-on time past any date (the peer's number) is left out rather than overflowing.
    void whoisSignonBeyondAnyDateIsDropped()
    {
        connectWith();
        QList<IRCUser> reported;
        svc->userInfoListeners.add([&](const IRCUser &u) { reported.append(u); });
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        // Only the sign-on time is dropped. The idle time of 7 from the same line must still reach
        // the record, so one unusable number does not discard the whole reply.
        peer->send(QStringLiteral(":peer.test 317 Ana Bob 7 176720767200000 :seconds idle"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first().idleSeconds, 7);
        QVERIFY(!reported.first().signonTime);
    }

    // The replies for both nicks are interleaved on purpose, and Carla's ends first. Each line has
    // to be assigned by the nick it names; a single "current WHOIS" record would mix the two.
    void twoWhoisInFlightEachBuildTheirOwnRecord()
    {
        connectWith();
        QHash<QString, IRCUser> reported;
        svc->userInfoListeners.add([&](const IRCUser &u) { reported.insert(u.nick, u); });
        svc->sendWhois(QStringLiteral("Bob"));
        svc->sendWhois(QStringLiteral("Carla"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Carla")));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 311 Ana Carla carlau carla.example * :Carla"));
        peer->send(QStringLiteral(":peer.test 319 Ana Carla :#carla"));
        // A 301 that arrives during a WHOIS belongs to the record being built. Bob's record, open
        // at the same time, must not be marked as away by it.
        peer->send(QStringLiteral(":peer.test 301 Ana Carla :comiendo"));
        peer->send(QStringLiteral(":peer.test 312 Ana Bob bob.server :B"));
        peer->send(QStringLiteral(":peer.test 318 Ana Carla :End of /WHOIS list."));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#bob"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_COMPARE(svc->users().size(), 2);
        QTRY_VERIFY(svc->whoisInProgress().isEmpty());

        const IRCUser bob = *svc->getUser(QStringLiteral("bob"));
        const IRCUser carla = *svc->getUser(QStringLiteral("carla"));
        QCOMPARE(bob.host, QStringLiteral("bob.example"));
        QCOMPARE(bob.server, QStringLiteral("bob.server"));
        QCOMPARE(bob.channels, QStringList{"#bob"});
        QVERIFY(!bob.isAway);
        QCOMPARE(carla.host, QStringLiteral("carla.example"));
        // Carla never got a 312, so her server stays unset. A value here would mean that Bob's
        // 312, which arrived while her record was still open, had leaked into it.
        QCOMPARE(carla.server, std::nullopt);
        QCOMPARE(carla.channels, QStringList{"#carla"});
        QVERIFY(carla.isAway);
        QCOMPARE(carla.awayMessage, QStringLiteral("comiendo"));
        // The fallback record carries no data, so a nick that was never reported makes the
        // comparison fail instead of passing by accident.
        QCOMPARE(reported.value(QStringLiteral("Bob"), IRCUser({})), bob);
        QCOMPARE(reported.value(QStringLiteral("Carla"), IRCUser({})), carla);
    }

    void whoisEndWithoutDataStillCompletes()
    {
        // 401 and 318 for a nick that left: its old record is replaced by an empty one.
        connectWith();
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End"));
        QTRY_VERIFY(svc->getUser(QStringLiteral("bob")));
        // Confirms that the first record really holds a host. Without that, the comparison at the
        // end could not tell a replaced record from one that had been empty all along.
        QVERIFY(svc->getUser(QStringLiteral("bob"))->host);
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHOIS Bob"), QStringLiteral("whois:bob")));
        peer->send(QStringLiteral(":peer.test 401 Ana Bob :No such nick"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End"));
        // A record for bob exists already, so waiting for getUser() would return at once with the
        // old one. The release of the pending key is what shows that the second 318 was handled.
        QTRY_VERIFY(!svc->automaticPending(QStringLiteral("whois:bob")));
        // Equality with a record made from the nick alone means that host, user name and real name
        // from the first reply are all gone.
        QCOMPARE(svc->getUser(QStringLiteral("bob")), IRCUser(QStringLiteral("Bob")));
    }

    // The second row covers two things at once: our nick in another case still counts as ours, and
    // a 313 without text is given the stock description "Operador IRC".
    void operatorReplyAboutUsSetsOurFlag_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("info");
        QTest::newRow("with text") << ":peer.test 313 Ana Ana :is a Network Administrator"
                                   << "is a Network Administrator";
        QTest::newRow("own nick in other case, no text") << ":peer.test 313 Ana ana"
                                                         << "Operador IRC";
    }
    void operatorReplyAboutUsSetsOurFlag()
    {
        QFETCH(QString, line);
        QFETCH(QString, info);
        connectWith();
        QVERIFY(!svc->isOperator());
        peer->send(line);
        QTRY_VERIFY(svc->isOperator());
        // Counted from zero, field 3 of the line is the nick the reply is about: in ":peer.test
        // 313 Ana ana" the fields are the prefix, the number, our own nick and then "ana". No 318
        // is sent, so the record is still among those in progress and is looked up with the
        // spelling used in the line.
        const QString nick = line.section(u' ', 3, 3);
        QCOMPARE(svc->whoisInProgress().value(nick, IRCUser(nick)).operatorInfo, info);
    }

    void awayRepliesUpdateRecordsAndListeners()
    {
        connectWith();
        QList<IRCUser> reported;
        svc->userInfoListeners.add([&](const IRCUser &u) { reported.append(u); });
        QList<std::pair<bool, std::optional<QString>>> own;
        svc->ownAwayListeners.add([&](bool away, const std::optional<QString> &text) {
            own.append({away, text});
        });

        // A 301 in answer to a private message: no WHOIS runs, the record is made.
        peer->send(QStringLiteral(":peer.test 301 Ana Bob :en una reunión"));
        QTRY_COMPARE(reported.size(), 1);
        QVERIFY(svc->whoisInProgress().isEmpty());
        QCOMPARE(svc->getUser(QStringLiteral("bob"))->awayMessage,
                 QStringLiteral("en una reunión"));
        QVERIFY(svc->getUser(QStringLiteral("bob"))->isAway);
        QVERIFY(svc->lastWhoisAt().contains(QStringLiteral("bob")));

        // Our own away: the server's stock text stands in only while we have none of ours.
        peer->send(QStringLiteral(":peer.test 306 Ana :You have been marked as being away"));
        QTRY_COMPARE(own.size(), 1);
        QCOMPARE(own.last(), std::make_pair(true, std::optional<QString>(QStringLiteral(
                                                      "You have been marked as being away"))));
        QVERIFY(svc->getUser(QStringLiteral("ana"))->isAway);
        peer->send(QStringLiteral(":peer.test 305 Ana :You are no longer marked as being away"));
        QTRY_COMPARE(own.size(), 2);
        QCOMPARE(own.last(), std::make_pair(false, std::optional<QString>()));
        // Coming back has to clear the text as well as the flag. A leftover text would be taken
        // for a message of our own at the next 306.
        QVERIFY(!svc->getUser(QStringLiteral("ana"))->isAway);
        QCOMPARE(svc->getUser(QStringLiteral("ana"))->awayMessage, std::nullopt);

        // A message we set (our record holds it, as the away command leaves it) is kept.
        peer->send(QStringLiteral(":peer.test 301 Ana Ana :de vacaciones"));
        peer->send(QStringLiteral(":peer.test 306 Ana :You have been marked as being away"));
        QTRY_COMPARE(own.size(), 3);
        QCOMPARE(own.last(),
                 std::make_pair(true, std::optional<QString>(QStringLiteral("de vacaciones"))));
    }

    // ---- Sending the user's queries ----

    void userQueriesTakeOnlySingleTokens_data()
    {
        QTest::addColumn<bool>("who");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("sent");
        QTest::newRow("whois") << false << " Bob "
                               << "WHOIS Bob";
        QTest::newRow("whois with a second word") << false << "Bob Carla"
                                                  << "";
        QTest::newRow("whois with a line break") << false << "Bob\r\nQUIT :x"
                                                 << "";
        QTest::newRow("whois starting with a colon") << false << ":Bob"
                                                     << "";
        QTest::newRow("whois empty") << false << "  "
                                     << "";
        QTest::newRow("who normalises") << true << " ##Sala "
                                        << "WHO #sala";
        QTest::newRow("who without #") << true << "sala"
                                       << "WHO #sala";
        QTest::newRow("who with a space") << true << "#sala x"
                                          << "";
        QTest::newRow("who with a line break") << true << "#a\nJOIN #b"
                                               << "";
    }
    void userQueriesTakeOnlySingleTokens()
    {
        QFETCH(bool, who);
        QFETCH(QString, argument);
        QFETCH(QString, sent);
        connectWith();
        // Discards what the client sent while connecting, so that the next line read can only come
        // from the query below or from the marker.
        peer->takeNewLines();
        if (who)
            svc->sendWho(argument);
        else
            svc->sendWhois(argument);
        expectNextLine(sent);
    }

    void userWhoisIsNotCoalescedWithTheAutomaticOne()
    {
        // The user's request goes even while an automatic one for the nick is pending.
        connectWith();
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHOIS Bob"), QStringLiteral("whois:bob")));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        svc->sendWhois(QStringLiteral("Bob"));
        // Waiting consumes the lines it reads, so the first WHOIS cannot satisfy this second wait.
        // It ends only if the user's request went out as a line of its own.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
    }

    // ---- WHO ----

    void whoReplyReachesListenersAndTheChannel()
    {
        connectWith();
        ChatChannel &sala = svc->ensureChat(QStringLiteral("#sala"));
        // Eva starts as an operator, and her row below carries no sign. She shows that WHO
        // replaces the stored status instead of only adding to it.
        sala.addUser(QStringLiteral("eva"), std::nullopt, QStringLiteral("@"));
        QList<QList<WhoEntry>> replies;
        svc->whoReplyListeners.add([&](const QList<WhoEntry> &e) { replies.append(e); });
        QStringList told;
        svc->channelListeners.add([&](const QString &c) { told.append(c); });
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHO #sala"), QStringLiteral("who:#sala")));
        QVERIFY(peer->waitForLine(QStringLiteral("WHO #sala")));

        // The last parameter joins the hop count and the real name. From ":0 Bob  Real" the "0"
        // and one space are removed, and the double space inside the name stays.
        peer->send(QStringLiteral(":peer.test 352 Ana #Sala bobu bob.host peer.test Bob H@ "
                                  ":0 Bob  Real"));
        peer->send(QStringLiteral(":peer.test 352 Ana #sala carlau carla.host peer.test Carla "
                                  "G+ :2 Carla"));
        // multi-prefix: every sign, in rank order whatever order they came in.
        peer->send(QStringLiteral(":peer.test 352 Ana #sala dorau dora.host peer.test Dora "
                                  "H*+@~ :0 Dora"));
        // Here the last parameter is just the hop count. The row must still count as an entry,
        // with an empty real name.
        peer->send(QStringLiteral(":peer.test 352 Ana #sala evau eva.host peer.test Eva H :0"));
        peer->send(QStringLiteral(":peer.test 315 Ana #Sala :End of /WHO list."));
        QTRY_COMPARE(replies.size(), 1);

        const QList<WhoEntry> entries = replies.first();
        QCOMPARE(nicksOf(entries), (QStringList{"Bob", "Carla", "Dora", "Eva"}));
        QCOMPARE(entries[0],
                 (WhoEntry{"#Sala", "bobu", "bob.host", "peer.test", "Bob", "H@", "Bob  Real"}));
        QCOMPARE(entries[1].realname, QStringLiteral("Carla"));
        QCOMPARE(entries[3].realname, QString());
        const ChatChannel *c = svc->chat(QStringLiteral("#sala"));
        QCOMPARE(c->userHosts.value(QStringLiteral("Bob")), QStringLiteral("bob.host"));
        QCOMPARE(c->userPrefix(QStringLiteral("Bob")), QStringLiteral("@"));
        QCOMPARE(c->userPrefix(QStringLiteral("Carla")), QStringLiteral("+"));
        // The expected prefix is built from the service's own table, so it follows the rank order
        // and the signs in force on this connection. If the table lists ~, @ and + in that order,
        // the "+@~" received above must be stored as "~@+"; a sign the table lacks is left out.
        QString dora;
        for (const auto &[mode, sign] : svc->memberPrefixes()) {
            if (QStringLiteral("~@+").contains(sign))
                dora.append(sign);
        }
        QCOMPARE(c->userPrefix(QStringLiteral("Dora")), dora);
        // WHO tells the whole status: no sign means no prefix any more.
        QCOMPARE(c->userPrefix(QStringLiteral("Eva")), std::nullopt);
        QCOMPARE(c->userHosts.value(QStringLiteral("eva")), QStringLiteral("eva.host"));
        // Four rows and the end line together cause one notification for the channel, not one per
        // member.
        QCOMPARE(told.count(QStringLiteral("#sala")), 1);
        QVERIFY(!svc->automaticPending(QStringLiteral("who:#sala")));
    }

    void whoRepliesInFlightTogetherStaySeparate()
    {
        connectWith();
        svc->ensureChat(QStringLiteral("#a"));
        QList<QList<WhoEntry>> replies;
        svc->whoReplyListeners.add([&](const QList<WhoEntry> &e) { replies.append(e); });
        svc->sendWho(QStringLiteral("#a"));
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHO #b"), QStringLiteral("who:#b")));
        QVERIFY(svc->sendRaw(QStringLiteral("WHO carla")));
        // Waits for the last of the three requests, so all of them are under way before the first
        // answer arrives.
        QVERIFY(peer->waitForLine(QStringLiteral("WHO carla")));

        peer->send(QStringLiteral(":peer.test 352 Ana #a u1 h1 peer.test A1 H :0 a1"));
        peer->send(QStringLiteral(":peer.test 352 Ana #b u2 h2 peer.test B1 H :0 b1"));
        // A WHO for a nick may be answered with * in place of a channel, so this row cannot be
        // matched by channel name. It still has to come out with the end line for carla and stay
        // out of the lists for #a and #b.
        peer->send(QStringLiteral(":peer.test 352 Ana * u3 h3 peer.test Carla H :0 c"));
        peer->send(QStringLiteral(":peer.test 352 Ana #a u4 h4 peer.test A2 H@ :0 a2"));
        peer->send(QStringLiteral(":peer.test 315 Ana #b :End of /WHO list."));
        peer->send(QStringLiteral(":peer.test 315 Ana carla :End of /WHO list."));
        peer->send(QStringLiteral(":peer.test 315 Ana #a :End of /WHO list."));
        QTRY_COMPARE(replies.size(), 3);
        // Replies are reported in the order of their end lines, which is #b, carla, #a and not the
        // order of the requests. A1 and A2 were separated by other rows and still arrive together.
        QCOMPARE(nicksOf(replies[0]), QStringList{"B1"});
        QCOMPARE(nicksOf(replies[1]), QStringList{"Carla"});
        QCOMPARE(nicksOf(replies[2]), (QStringList{"A1", "A2"}));
        QVERIFY(!svc->automaticPending(QStringLiteral("who:#b")));
        // Each answer took its entries along: the next one starts empty.
        svc->sendWho(QStringLiteral("#B"));
        peer->send(QStringLiteral(":peer.test 352 Ana #b u5 h5 peer.test B2 H :0 b2"));
        peer->send(QStringLiteral(":peer.test 315 Ana #B :End of /WHO list."));
        QTRY_COMPARE(replies.size(), 4);
        QCOMPARE(nicksOf(replies[3]), QStringList{"B2"});
    }

    // ---- LIST ----

    void listReplyReachesItsListeners()
    {
        connectWith();
        QList<QList<ChannelListEntry>> lists;
        svc->channelListListeners.add([&](const QList<ChannelListEntry> &l) { lists.append(l); });
        // This row comes before the 321 that opens a list, so it counts as a remnant of an earlier
        // one and must be gone from the result.
        peer->send(QStringLiteral(":peer.test 322 Ana #resto 1 :de antes"));
        peer->send(QStringLiteral(":peer.test 321 Ana Channel :Users  Name"));
        peer->send(QStringLiteral(":peer.test 322 Ana #sala 12 :[+nt] Bienvenidos  a la sala"));
        // A user count that is not a number becomes 0 and the channel stays in the list. The next
        // row has no count at all and is skipped entirely, which leaves two entries.
        peer->send(QStringLiteral(":peer.test 322 Ana #rara muchos :"));
        peer->send(QStringLiteral(":peer.test 322 Ana #corta"));
        peer->send(QStringLiteral(":peer.test 323 Ana :End of channel list."));
        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(lists[0], (QList<ChannelListEntry>{{"#sala", 12, "[+nt] Bienvenidos  a la sala"},
                                                    {"#rara", 0, ""}}));
        // A server without 321: the next list starts clean all the same.
        peer->send(QStringLiteral(":peer.test 322 Ana #sola 3 :x"));
        peer->send(QStringLiteral(":peer.test 323 Ana :End of channel list."));
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(lists[1], (QList<ChannelListEntry>{{"#sola", 3, "x"}}));
    }

    // ---- Chat history ----

    void chatHistoryAnchorIsAlwaysValid_data()
    {
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("none") << std::optional<QString>() << "*";
        QTest::newRow("bare id") << std::optional<QString>("abc123") << "msgid=abc123";
        QTest::newRow("msgid form") << std::optional<QString>("msgid=abc") << "msgid=abc";
        QTest::newRow("timestamp form")
            << std::optional<QString>("timestamp=2026-01-02T03:04:05.000Z")
            << "timestamp=2026-01-02T03:04:05.000Z";
        QTest::newRow("star") << std::optional<QString>("*") << "*";
        QTest::newRow("empty") << std::optional<QString>("") << "*";
        QTest::newRow("two words") << std::optional<QString>("abc def") << "*";
        QTest::newRow("line break") << std::optional<QString>("abc\r\nQUIT") << "*";
        QTest::newRow("other key") << std::optional<QString>("foo=bar") << "*";
        QTest::newRow("empty msgid") << std::optional<QString>("msgid=") << "*";
    }
    void chatHistoryAnchorIsAlwaysValid()
    {
        QFETCH(std::optional<QString>, before);
        QFETCH(QString, anchor);
        connectWith({"batch", "draft/chathistory"});
        svc->requestChatHistoryBefore(QStringLiteral("#sala"), before);
        QCOMPARE(peer->waitForLine(QStringLiteral("CHATHISTORY")),
                 QStringLiteral("CHATHISTORY BEFORE #sala %1 100").arg(anchor));
    }

    void chatHistoryNeedsTheCapabilityAndAValidTarget()
    {
        connectWith({"batch"});
        peer->takeNewLines();
        svc->requestChatHistoryBefore(QStringLiteral("#sala"), QStringLiteral("abc"));
        expectNextLine(QString());
        // The second half needs a connection with other capabilities, so the fixture is rebuilt by
        // hand. The order matters: cleanup() closes the client before init() replaces the peer it
        // was connected to.
        cleanup();
        init();
        connectWith({"batch", "draft/chathistory"});
        peer->takeNewLines();
        // With the capability present, only the target can stop these two requests. Unlike a bad
        // anchor, a bad target has no fallback, so nothing at all is sent.
        svc->requestChatHistoryBefore(QStringLiteral("#sala x"), QStringLiteral("abc"));
        svc->requestChatHistoryBefore(QStringLiteral("#sala\r\nQUIT"));
        expectNextLine(QString());
    }

    void historyBatchIsMergedOnceItEnds()
    {
        connectWith({"batch", "draft/chathistory", "message-tags", "server-time"});
        ChatChannel &sala = svc->ensureChat(QStringLiteral("#sala"));
        // This is the same instant as 22:14:10 in the batch below, and the second message is 40
        // seconds later. The older history must therefore be placed in front of both.
        sala.addMessage(message("#sala", "Carla", "held", 1'700'000'050'000));
        sala.addMessage(message("#sala", "Carla", "newest", 1'700'000'090'000));
        QList<std::pair<QString, QList<ChatMessage>>> batches;
        svc->historyBatchListeners.add([&](const QString &c, const QList<ChatMessage> &m) {
            batches.append({c, m});
        });
        QList<ChatMessage> live;
        svc->messageListeners.add([&](const ChatMessage &m) { live.append(m); });
        svc->requestChatHistoryBefore(QStringLiteral("#sala"), QStringLiteral("held"));
        QVERIFY(peer->waitForLine(QStringLiteral("CHATHISTORY BEFORE #sala msgid=held 100")));
        QVERIFY(svc->automaticPending(QStringLiteral("chathistory:#sala")));

        peer->send(QStringLiteral(":peer.test BATCH +h1 chathistory #sala"));
        sync();
        QVERIFY(svc->historyBatchOpen());
        // Out of order, one id twice (the later copy stands), one the chat already holds.
        const QString tags = QStringLiteral("@batch=h1;msgid=%1;time=%2 :%3!u@h PRIVMSG #sala :%4");
        peer->send(tags.arg("m2", "2023-11-14T22:13:40.000Z", "Bob", "segundo"));
        peer->send(tags.arg("m1", "2023-11-14T22:13:30.000Z", "Bob", "primero"));
        peer->send(tags.arg("held", "2023-11-14T22:14:10.000Z", "Carla", "ya estaba"));
        peer->send(tags.arg("m2", "2023-11-14T22:13:40.000Z", "Bob", "segundo bis"));
        sync();
        QVERIFY(batches.isEmpty());
        QVERIFY(live.isEmpty());
        QCOMPARE(idsOf(svc->chat(QStringLiteral("#sala"))->messages),
                 (QStringList{"held", "newest"}));

        peer->send(QStringLiteral(":peer.test BATCH -h1"));
        QTRY_COMPARE(batches.size(), 1);
        QVERIFY(!svc->historyBatchOpen());
        QCOMPARE(batches[0].first, QStringLiteral("#sala"));
        // Listeners get the whole batch, sorted by time and without duplicates: four lines become
        // three messages. "held" is included although the chat had it already.
        QCOMPARE(idsOf(batches[0].second), (QStringList{"m1", "m2", "held"}));
        QCOMPARE(batches[0].second[1].message, QStringLiteral("segundo bis"));
        QCOMPARE(idsOf(svc->chat(QStringLiteral("#sala"))->messages),
                 (QStringList{"m1", "m2", "held", "newest"}));
        // Two rules for duplicates meet here. Inside the batch the later copy of m2 replaced the
        // earlier one, but against the chat the stored message wins: "held" keeps "hola" and does
        // not take "ya estaba".
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->messages[2].message, QStringLiteral("hola"));
        QVERIFY(!svc->automaticPending(QStringLiteral("chathistory:#sala")));

        // After the batch, messages are live again.
        peer->send(QStringLiteral(
            "@msgid=m9;time=2023-11-14T22:15:00.000Z :Bob!u@h PRIVMSG #sala :en vivo"));
        QTRY_COMPARE(live.size(), 1);
    }

    void emptyOrForeignBatchesLeaveTheChatAlone()
    {
        connectWith({"batch", "draft/chathistory"});
        QList<std::pair<QString, QList<ChatMessage>>> batches;
        svc->historyBatchListeners.add([&](const QString &c, const QList<ChatMessage> &m) {
            batches.append({c, m});
        });
        LogCapture capture;
        QStringList &logged = capture.lines();

        // Batches of other types may open and close without counting as history; otherwise
        // ordinary messages could be held back until they ended.
        peer->send(QStringLiteral(":peer.test BATCH +n1 netsplit a.test b.test"));
        peer->send(QStringLiteral(":peer.test BATCH +m1 metadata"));
        sync();
        QVERIFY(!svc->historyBatchOpen());
        QVERIFY(logged.contains(QStringLiteral("📡 [METADATA] Batch abierto: m1")));
        peer->send(QStringLiteral(":peer.test BATCH -n1"));
        peer->send(QStringLiteral(":peer.test BATCH -m1"));

        // A private chat's history, empty: the listeners still hear that it is over.
        svc->requestChatHistoryBefore(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("CHATHISTORY BEFORE Bob * 100")));
        peer->send(QStringLiteral(":peer.test BATCH +p1 draft/chathistory-target Bob"));
        // Closes a reference that was never opened. It must not end p1, which the check after the
        // round trip confirms.
        peer->send(QStringLiteral(":peer.test BATCH -other"));
        sync();
        QVERIFY(svc->historyBatchOpen());
        peer->send(QStringLiteral(":peer.test BATCH -p1"));
        QTRY_COMPARE(batches.size(), 1);
        // The batch named "Bob", but the chat, the listeners and the pending key all use the
        // lower-case form.
        QCOMPARE(batches[0].first, QStringLiteral("bob"));
        QVERIFY(batches[0].second.isEmpty());
        QVERIFY(svc->chat(QStringLiteral("bob")));
        QVERIFY(!svc->automaticPending(QStringLiteral("chathistory:bob")));
    }

    void failedHistoryRequestMayBeAskedAgain()
    {
        connectWith({"batch", "draft/chathistory", "standard-replies"});
        svc->requestChatHistoryBefore(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("CHATHISTORY BEFORE #sala")));
        QVERIFY(svc->automaticPending(QStringLiteral("chathistory:#sala")));
        // The refusal names the target as #Sala while the request was pending under #sala, so the
        // name has to be folded before the key is released. A key left pending would hold up a
        // later automatic request for the same chat.
        peer->send(QStringLiteral(
            ":peer.test FAIL CHATHISTORY INVALID_TARGET BEFORE #Sala :No puedes ver eso"));
        QTRY_VERIFY(!svc->automaticPending(QStringLiteral("chathistory:#sala")));
    }

    // ---- METADATA ----

    void metadataRepliesKeepTheStoreAndTellListeners()
    {
        connectWith({"draft/metadata-2"});
        QList<MetadataEvent> events;
        svc->metadataKeyListeners.add(
            [&](const QString &t, const QString &k, const std::optional<QString> &v) {
                events.append({t, k, v});
            });
        QVERIFY(svc->sendAutomatic(QStringLiteral("METADATA Bob GET avatar color"),
                                   QStringLiteral("metadata:bob")));
        peer->send(QStringLiteral(":peer.test METADATA Bob avatar * :https://img.test/b.png  x"));
        // An exact repeat of the line before. It changes nothing in the store, so the listeners
        // must hear of the avatar once, not twice.
        peer->send(QStringLiteral(":peer.test METADATA Bob avatar * :https://img.test/b.png  x"));
        peer->send(QStringLiteral(":peer.test 761 Ana Bob color * :rojo"));
        // The value as it came: only the first colon goes, inner runs of spaces stay.
        peer->send(QStringLiteral(":peer.test 760 Ana Bob viriri.about * :: hola  a :todos "));
        sync();
        QCOMPARE(events, (QList<MetadataEvent>{{"bob", "avatar", "https://img.test/b.png  x"},
                                               {"bob", "color", "rojo"},
                                               {"bob", "viriri.about", ": hola  a :todos "}}));
        QCOMPARE(svc->metadata().value(QStringLiteral("bob")).value(QStringLiteral("color")),
                 QStringLiteral("rojo"));
        QVERIFY(!svc->automaticPending(QStringLiteral("metadata:bob")));

        events.clear();
        peer->send(QStringLiteral(":peer.test 760 Ana BOB color *"));             // removal
        peer->send(QStringLiteral(":peer.test 766 Ana Bob gender :key not set")); // not held
        peer->send(QStringLiteral(":peer.test METADATA #Sala parlanet.welcome * :Hola"));
        peer->send(QStringLiteral(":peer.test METADATA Bob avatar *")); // removal
        // Unlike gender above, this key is held, so "not set" removes it and is announced as a
        // removal. The #Sala of the earlier line and the #sala here are one entry.
        peer->send(QStringLiteral(":peer.test 766 Ana #sala parlanet.welcome :key not set"));
        sync();
        QCOMPARE(events, (QList<MetadataEvent>{{"bob", "color", std::nullopt},
                                               {"#sala", "parlanet.welcome", "Hola"},
                                               {"bob", "avatar", std::nullopt},
                                               {"#sala", "parlanet.welcome", std::nullopt}}));
        // Losing its last key removes the whole target: #sala is gone rather than left with an
        // empty set. Bob stays because of the one key that was not removed.
        QCOMPARE(svc->metadata().keys(), QStringList{QStringLiteral("bob")});
        QCOMPARE(svc->metadata().value(QStringLiteral("bob")).keys(),
                 QStringList{QStringLiteral("viriri.about")});
    }

    void metadataLogLines()
    {
        connectWith({"draft/metadata-2"});
        LogCapture capture;
        QStringList &logged = capture.lines();
        peer->send(QStringLiteral(":peer.test 770 Ana :avatar color"));
        peer->send(QStringLiteral(":peer.test 762 Ana Bob :End of metadata"));
        peer->send(QStringLiteral(":peer.test FAIL METADATA KEY_NO_PERMISSION Bob secret :No"));
        peer->send(QStringLiteral(":peer.test FAIL OTHER CODE :x"));
        sync();
        QVERIFY(
            logged.contains(QStringLiteral("📡 [METADATA] Suscripción confirmada: avatar color")));
        QVERIFY(logged.contains(QStringLiteral("📡 [METADATA] Fin de la lista (Bob)")));
        QVERIFY(logged.contains(
            QStringLiteral("⚠️ [METADATA] FAIL KEY_NO_PERMISSION Bob secret :No")));
        // Exactly one logged line mentions FAIL, so the refusal for the unrelated command OTHER
        // did not add a second one.
        QCOMPARE(logged.filter(QStringLiteral("FAIL")).size(), 1);
    }

    void syncLaterSendsOneSyncForTheLastTarget()
    {
        connectWith({"draft/metadata-2"});
        // The subscription sent after connecting begins with METADATA too. Reading it here keeps
        // the waits below from mistaking it for the SYNC.
        QVERIFY(peer->waitForLine(QStringLiteral("METADATA * SUB")));
        // The later schedule replaces the earlier one.
        peer->send(QStringLiteral(":peer.test 774 Ana Bob 1"));
        peer->send(QStringLiteral(":peer.test 774 Ana #Sala 2"));
        QCOMPARE(peer->waitForLine(QStringLiteral("METADATA")),
                 QStringLiteral("METADATA #Sala SYNC"));
        QVERIFY(svc->automaticPending(QStringLiteral("metadata:#Sala")));
        // Asked to wait again: the earlier SYNC is over and the next one may go.
        peer->send(QStringLiteral(":peer.test 774 Ana #Sala"));
        QCOMPARE(peer->waitForLine(QStringLiteral("METADATA")),
                 QStringLiteral("METADATA #Sala SYNC"));
        // Looks through everything the peer has received, not just the unread lines, to confirm
        // that the replaced schedule for Bob sent nothing at any point.
        QVERIFY(linesStartingWith(peer->received(), QStringLiteral("METADATA Bob")).isEmpty());
        // A target that is not one parameter schedules nothing.
        peer->send(QStringLiteral(":peer.test 774 Ana :two words"));
        sync();
        expectNextLine(QString());
    }

    void syncLaterNeedsTheCapability()
    {
        connectWith();
        peer->send(QStringLiteral(":peer.test 774 Ana Bob 1"));
        sync();
        // Twice the delay, and nothing went.
        QTest::qWait(fastTimings().metadataSyncUnitMs * 3);
        // By now 3 × 20 = 60 ms have passed. A SYNC already sent by then would come before the
        // marker and fail the comparison.
        expectNextLine(QString());
    }

    void repliesInFlightDoNotOutliveTheConnection()
    {
        connectWith({"batch", "draft/chathistory"});
        QList<QList<WhoEntry>> replies;
        svc->whoReplyListeners.add([&](const QList<WhoEntry> &e) { replies.append(e); });
        svc->requestChatHistoryBefore(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("CHATHISTORY BEFORE #sala")));
        peer->send(QStringLiteral(":peer.test BATCH +h1 chathistory #sala"));
        // Leaves a WHO and a WHOIS half finished beside the open batch; none of the three gets its
        // end line before the link drops.
        peer->send(QStringLiteral(":peer.test 352 Ana #a u1 h1 peer.test Old H :0 a1"));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        sync();
        QVERIFY(svc->historyBatchOpen());
        // The link drops in the middle: nothing half-received may swallow what comes later.
        peer->disconnectClient();
        QTRY_VERIFY(!svc->isConnected());
        QVERIFY(!svc->historyBatchOpen());
        QVERIFY(svc->whoisInProgress().isEmpty());
        // The dropped service is disconnected explicitly before it is connected again, and this
        // must succeed although the link is already gone.
        QCOMPARE(run(svc->disconnect()), QString());

        QCOMPARE(connectRegistered(*svc, *peer), QString());
        peer->send(QStringLiteral(":peer.test 352 Ana #a u1 h1 peer.test New H :0 a1"));
        peer->send(QStringLiteral(":peer.test 315 Ana #a :End"));
        QTRY_COMPARE(replies.size(), 1);
        // The same service and the same channel are used again, so an entry kept from the first
        // connection would show up here as "Old" in front of "New".
        QCOMPARE(nicksOf(replies[0]), QStringList{"New"});
    }
};

QTEST_MAIN(TestIRCQueries)
#include "tst_irc_queries.moc"
