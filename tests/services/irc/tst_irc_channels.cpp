// Channel membership against the scripted peer: join requests and their bookkeeping, refusals,
// the membership lines, NAMES with the server's prefixes, topics, modes and invitations.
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

// The tests wait in real time, so the service's delays are cut to milliseconds. Their order
// matters more than their size: several tests use the last query of a join as a marker that the
// earlier ones had their chance to go out. Keep that order when changing a value.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.defaultJoinDelayMs = 30;
    // Short enough for unansweredJoinIsTakenAsJoined to wait for, yet long enough for tests that
    // look at the pending set right after a JOIN. joinRefusal sleeps this value plus 100 ms, so it
    // follows a change here by itself.
    t.joinAutoConfirmMs = 300;
    t.joinBeforeRegistrationMs = 100;
    t.whoDebounceMs = 100;
    // Has to stay above whoDebounceMs and the three namesRefresh values. With 400 against 180 for
    // the last refresh, a WHOIS seen by the peer means that all the repetitions are already due,
    // and counting NAMES, TOPIC or WHO lines at that point is meaningful.
    t.joinerWhoisDelayMs = 400;
    t.whoisStaggerMs = 100;
    t.whoAfterNamesMs = 50;
    t.specialChannelDelayMs = 50;
    t.readyPollMs = 20;
    t.readyTimeoutMs = 1500;
    t.namesRefreshFirstMs = 60;
    t.namesRefreshSecondMs = 120;
    t.namesRefreshThirdMs = 180;
    t.reconnectFirstDelayMs = 50;
    t.reconnectMinDelayMs = 50;
    t.reconnectUnitMs = 50;
    t.restoreIdentifyMs = 50;
    t.restoreJoinBaseMs = 300;
    t.restoreJoinStepMs = 50;
    t.restoreFlushBaseMs = 400;
    return t;
}

// Blocks the test until the coroutine ends but keeps the event loop turning, so socket data and
// timers are still handled during the wait. The task is moved because QCoro tasks cannot be
// copied.
bool runBool(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// One call of a join-refused listener, kept so that the arguments can be compared after the event
// loop has run.
struct Refusal
{
    QString channel;
    QString reason;
    QString numeric;
};

} // namespace

class TestIRCChannels : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Declared after the peer, so it is also destroyed before it if cleanup has not already reset
    // both.
    std::unique_ptr<IRCService> svc;
    // Everything the service from init has announced, in order of arrival. Tests that only care
    // about later lines clear it first.
    QList<ChatMessage> messages;

    // Brings the service to the registered state under the nick Ana. The peer's script, with its
    // capabilities and ISUPPORT tokens, is set up before connecting, because the registration
    // dialogue runs during the connect call.
    void connectAndRegister(const QStringList &caps = {}, const QStringList &isupport = {})
    {
        peer->setISupport(isupport);
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        QVERIFY(peer->waitForLine(QStringLiteral("USER")));
    }

    // Our JOIN as the server confirms it.
    void ownJoin(const QString &channel)
    {
        // The request goes first and the confirmation only after the peer has seen it, the order a
        // real server would produce. The confirmation is written for the nick Ana, so this helper
        // does not fit once a test has changed nick.
        svc->joinChannel(channel);
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN ") + channel));
        peer->send(QStringLiteral(":Ana!ana@127.0.0.1 JOIN :") + channel);
        QTRY_VERIFY(svc->joinedChannels().contains(channel));
    }

    // Returns once the service has handled every line the peer sent before.
    void sync()
    {
        // The counter is static, so it goes on across tests and no two calls share a token. A
        // leftover "sync1" cannot satisfy a wait for "sync10", as the received text must contain
        // the whole token.
        static int n = 0;
        const QString token = QStringLiteral("sync%1").arg(++n);
        bool seen = false;
        const ListenerHandle h = svc->rawDataListeners.add([&](const QString &data) {
            if (data.contains(token))
                seen = true;
        });
        // The connection keeps the order of lines, so this one arrives behind everything the peer
        // sent earlier. That makes it possible to check that something did not happen without
        // sleeping.
        peer->send(QStringLiteral(":peer.test 999 Ana :") + token);
        QTRY_VERIFY(seen);
        // Once the token has been seen the listener is taken off, because its lambda refers to
        // seen and token, which live on this stack frame.
        svc->rawDataListeners.remove(h);
    }

    // Gives the system messages of one chat as "nick: text", for example "luis: → se unió al
    // canal". The chat name is compared exactly, so pass it in lower case, as the service stores
    // it.
    QStringList systemLines(const QString &chat) const
    {
        QStringList out;
        for (const ChatMessage &m : messages) {
            if (m.isSystem && m.channel == chat)
                out.append(m.nick + QStringLiteral(": ") + m.message);
        }
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row inherits channels,
    // listeners or received lines from the one before.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        IRCService::Options o;
        o.timings = fastTimings();
        // The peer must be listening by now, since its port goes into the network description.
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Switched off before anything connects; otherwise registration would bring a JOIN of the
        // default channel and upset the tests that count JOIN lines or expect empty lists.
        svc->autoJoinDefaultChannel = false;
        messages.clear();
        // The handle is not kept: this listener stays for the life of the service, which cleanup
        // ends while messages still exists.
        svc->messageListeners.add([this](const ChatMessage &m) { messages.append(m); });
    }
    void cleanup()
    {
        // The service goes first, so it never sees its server vanish and does not start
        // reconnecting in the middle of the teardown.
        svc.reset();
        peer.reset();
        // The log's sink and switch are global, so they are put back here and a test that captured
        // the log leaves nothing behind for the next.
        Log::setSink({});
        Log::setEnabled(false);
    }

    void joinOfAJoinedChannelOnlySelectsIt()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#foo"));
        ownJoin(QStringLiteral("#bar"));
        QCOMPARE(svc->currentChannel(), QStringLiteral("#bar"));

        // The name is completed with "#" and lowered, so "Foo" finds "#foo". As that channel is
        // already joined, the restore list keeps its order; an unjoined channel would move to the
        // end, as restoreListKeepsTheLatestRequestLast shows.
        svc->joinChannel(QStringLiteral("Foo"));
        QCOMPARE(svc->currentChannel(), QStringLiteral("#foo"));
        QCOMPARE(svc->restoreChannels(), (QStringList{"#foo", "#bar"}));
        QVERIFY(svc->pendingJoins().isEmpty());
        // Nothing goes out for it.
        QVERIFY(svc->sendRaw(QStringLiteral("PING centinela")));
        // The PING is a sentinel: once it has arrived, a JOIN sent by the call above would be
        // among the received lines too. The two that are there belong to #foo and #bar.
        QVERIFY(peer->waitForLine(QStringLiteral("PING centinela")));
        QCOMPARE(linesStartingWith(peer->received(), "JOIN").size(), 2);
    }

    void joinBeforeRegistrationLeavesLater()
    {
        // A server that never answers: the connection stays unregistered.
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QVERIFY(!svc->isRegistered());
        // The request is held for joinBeforeRegistrationMs, 100 ms here. The three checks that
        // follow run without returning to the event loop, so that timer cannot have fired yet.
        svc->joinChannel(QStringLiteral("#temprano"));
        // Remembered at once, sent later.
        QCOMPARE(svc->restoreChannels(), QStringList{QStringLiteral("#temprano")});
        // The pending set and the chat belong to a JOIN that has really been sent. Until then only
        // the restore list knows the channel.
        QVERIFY(!svc->pendingJoins().contains(QStringLiteral("#temprano")));
        QVERIFY(!svc->chat(QStringLiteral("#temprano")));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #temprano")));
        // Still not registered, so it was the delay that released the JOIN and not the end of
        // registration.
        QVERIFY(!svc->isRegistered());
        QVERIFY(svc->pendingJoins().contains(QStringLiteral("#temprano")));
        QVERIFY(svc->chat(QStringLiteral("#temprano")));
    }

    void joinKey_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("line"); // empty: nothing sent
        QTest::addColumn<std::optional<QString>>("storedKey");
        const std::optional<QString> none;
        // Blanks and tabs around a key are dropped, on the wire as well as in the stored key.
        QTest::newRow("trimmed key") << "#c" << std::optional<QString>(" clave\t ")
                                     << "JOIN #c clave" << std::optional<QString>("clave");
        // A key that is empty after trimming counts as no key at all: the line has no trailing
        // blank and the chat stores nullopt, not an empty string.
        QTest::newRow("blank key") << "#c" << std::optional<QString>("   ") << "JOIN #c" << none;
        QTest::newRow("no key") << "#C" << none << "JOIN #c" << none;
        // IRC separates parameters with blanks, so this key would reach the server cut to "dos".
        // The whole request is dropped instead of being sent with half a key. The same goes for a
        // blank in the channel name.
        QTest::newRow("key with a space")
            << "#c" << std::optional<QString>("dos partes") << "" << none;
        QTest::newRow("channel with a space") << "#a b" << none << "" << none;
        // A comma in a JOIN separates several channels, while the bookkeeping here is for one name
        // per request.
        QTest::newRow("two channels") << "#a,#b" << none << "" << none;
        // A line break ends an IRC command, so the rest of this name would reach the server as a
        // QUIT of its own. The test looks for that line as well as for the JOIN.
        QTest::newRow("line break") << "#a\r\nQUIT" << none << "" << none;
    }
    void joinKey()
    {
        QFETCH(QString, channel);
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, line);
        QFETCH(std::optional<QString>, storedKey);
        connectAndRegister();
        LogCapture capture;
        // A reference to the capture's own list, so lines logged after this point show up in it.
        QStringList &logged = capture.lines();
        svc->joinChannel(channel, key);
        if (line.isEmpty()) {
            // With nothing sent there is no line to wait for, so the sentinel marks the moment
            // when the absence of JOIN and QUIT can be judged. A rejected name must leave no trace
            // in the chats, the restore list or the pending set either.
            QVERIFY(svc->sendRaw(QStringLiteral("PING centinela")));
            QVERIFY(peer->waitForLine(QStringLiteral("PING centinela")));
            QVERIFY(linesStartingWith(peer->received(), "JOIN").isEmpty());
            QVERIFY(linesStartingWith(peer->received(), "QUIT").isEmpty());
            QVERIFY(svc->channels().isEmpty());
            QVERIFY(svc->restoreChannels().isEmpty());
            QVERIFY(svc->pendingJoins().isEmpty());
            return;
        }
        // The wait matches on the start of the line but gives back the whole of it, so a stray
        // blank or a missing key would show here.
        QCOMPARE(peer->waitForLine(QStringLiteral("JOIN")), line);
        const ChatChannel *c = svc->chat(QStringLiteral("#c"));
        QVERIFY(c);
        QCOMPARE(c->key, storedKey);
        QVERIFY(svc->pendingJoins().contains(QStringLiteral("#c")));
        QCOMPARE(svc->currentChannel(), QStringLiteral("#c"));
        // The key is a password: the log shows it masked.
        QVERIFY(logged.contains(QStringLiteral("🚪 [IRC] Comando JOIN enviado: JOIN #c") +
                                (storedKey ? QStringLiteral(" ***") : QString())));
        // Every captured line is searched, not just the one about the JOIN, so the key cannot slip
        // out through another message.
        for (const QString &l : std::as_const(logged))
            QVERIFY2(!l.contains(QLatin1String("clave")), qPrintable(l));
    }

    void restoreListKeepsTheLatestRequestLast()
    {
        connectAndRegister();
        for (const char *ch : {"#a", "#b", "#c"})
            svc->joinChannel(QString::fromLatin1(ch));
        // The peer confirms none of these joins, so all three are still only requested when "#A"
        // is asked for again. It is lowered and moved: #a #b #c becomes #b #c #a, with no second
        // entry.
        QCOMPARE(svc->restoreChannels(), (QStringList{"#a", "#b", "#c"}));
        // Not joined (no confirmation came), as during the rejoin after a reconnect.
        svc->joinChannel(QStringLiteral("#A"));
        QCOMPARE(svc->restoreChannels(), (QStringList{"#b", "#c", "#a"}));
        // Unlike joinChannel, which completes "Foo" to "#foo", this call ignores a name without
        // "#". The next one is trimmed and lowered to "#b" and goes to the end, giving #c #a #b.
        svc->addRestoreChannel(QStringLiteral("sin-almohadilla"));
        svc->addRestoreChannel(QStringLiteral(" #B "));
        QCOMPARE(svc->restoreChannels(), (QStringList{"#c", "#a", "#b"}));
    }

    void joinRefusal_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("numeric");
        QTest::newRow("474 with the server's reason")
            << ":peer.test 474 Ana #c :Cannot join channel (you're banned)" << true
            << "Cannot join channel (you're banned)"
            << "474";
        // Without a text from the server, the reason is the service's own wording for the numeric.
        QTest::newRow("474 without reason")
            << ":peer.test 474 Ana #c" << true << "Baneado del canal"
            << "474";
        // Three cases in one row: nick and channel are matched whatever their case, the channel is
        // reported in lower case, and an empty text counts as none.
        QTest::newRow("473") << ":peer.test 473 ana #C :" << true << "Canal solo por invitación"
                             << "473";
        QTest::newRow("471") << ":peer.test 471 Ana #c" << true << "Canal lleno"
                             << "471";
        QTest::newRow("475") << ":peer.test 475 Ana #c" << true << "Clave de canal incorrecta"
                             << "475";
        QTest::newRow("477") << ":peer.test 477 Ana #c" << true << "Nick registrado requerido"
                             << "477";
        QTest::newRow("405") << ":peer.test 405 Ana #c" << true << "No puedes entrar al canal"
                             << "405";
        QTest::newRow("476") << ":peer.test 476 Ana #c :Bad channel mask" << true
                             << "Bad channel mask"
                             << "476";
        // This numeric also answers a message that the channel does not accept. It is taken as a
        // refused join only while we are not in the channel;
        // cannotSendInAJoinedChannelIsNotARefusal covers the other side.
        QTest::newRow("404 outside the channel")
            << ":peer.test 404 Ana #c" << true << "No puedes acceder a este canal"
            << "404";
        // The first parameter is the nick the numeric is meant for. Eva is not us, so our own
        // pending join must survive it.
        QTest::newRow("addressed to someone else")
            << ":peer.test 474 Eva #c :Cannot join channel" << false << ""
            << "";
        // There is no channel parameter to act on, so the line must change nothing.
        QTest::newRow("too few parameters") << ":peer.test 474 Ana" << false << ""
                                            << "";
    }
    void joinRefusal()
    {
        QFETCH(QString, line);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        QFETCH(QString, numeric);
        connectAndRegister();
        QList<Refusal> refusals;
        // Registered first, with a throwing listener between it and an identical one. Two equal
        // records per refusal show that the exception stopped neither the earlier nor the later
        // listener.
        svc->joinRefusedListeners.add([&](const QString &c, const QString &r, const QString &n) {
            refusals.append({c, r, n});
        });
        // A failing listener does not keep the others from hearing.
        svc->joinRefusedListeners.add(
            [](const QString &, const QString &, const QString &) { throw AppError("roto"); });
        svc->joinRefusedListeners.add([&](const QString &c, const QString &r, const QString &n) {
            refusals.append({c, r, n});
        });
        // As a real server, the topic is told to anyone who asks.
        peer->replyTo(QRegularExpression(QStringLiteral("^TOPIC (#\\S+)$")),
                      {QStringLiteral(":peer.test 332 {nick} \\1 :tema")});
        // A second channel that nobody refuses serves as the control: it must stay in the restore
        // list, and its chat must still be there after the wait below.
        svc->joinChannel(QStringLiteral("#otro"));
        svc->joinChannel(QStringLiteral("#c"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #c")));
        peer->send(line);
        sync();
        if (!refused) {
            // These checks follow straight after the sync because the auto-confirm would take #c
            // out of the pending set 300 ms after the join.
            QVERIFY(refusals.isEmpty());
            QVERIFY(svc->chat(QStringLiteral("#c")));
            QVERIFY(svc->pendingJoins().contains(QStringLiteral("#c")));
            return;
        }
        QCOMPARE(refusals.size(), 2);
        for (const Refusal &r : std::as_const(refusals)) {
            QCOMPARE(r.channel, QStringLiteral("#c"));
            QCOMPARE(r.reason, reason);
            QCOMPARE(r.numeric, numeric);
        }
        QVERIFY(!svc->chat(QStringLiteral("#c")));
        QVERIFY(!svc->pendingJoins().contains(QStringLiteral("#c")));
        QCOMPARE(svc->restoreChannels(), QStringList{QStringLiteral("#otro")});
        // #c was the selected channel, being the last one requested. Losing it leaves nothing
        // selected; the service does not fall back to #otro.
        QCOMPARE(svc->currentChannel(), std::nullopt);
        // Neither the auto-confirm nor a topic reply brings it back.
        QTest::qWait(fastTimings().joinAutoConfirmMs + 100);
        QVERIFY(svc->chat(QStringLiteral("#otro")));
        QVERIFY(!svc->joinedChannels().contains(QStringLiteral("#c")));
        QVERIFY(!svc->chat(QStringLiteral("#c")));
        QCOMPARE(refusals.size(), 2);
    }

    void cannotSendInAJoinedChannelIsNotARefusal()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#c"));
        int refusals = 0;
        svc->joinRefusedListeners.add(
            [&](const QString &, const QString &, const QString &) { ++refusals; });
        peer->send(QStringLiteral(":peer.test 404 Ana #c :Cannot send to channel"));
        // This channel was never requested, yet the refusal is still reported. It is the single
        // one counted, which shows that the listener works and that the 404 before it was passed
        // over.
        peer->send(QStringLiteral(":peer.test 474 Ana #c2 :Cannot join channel"));
        sync();
        QCOMPARE(refusals, 1);
        QVERIFY(svc->chat(QStringLiteral("#c")));
        QVERIFY(svc->joinedChannels().contains(QStringLiteral("#c")));
    }

    void defaultChannelLeftByTheUserIsNotRejoined()
    {
        // Has to be set before registering, since the default channel is joined as part of that.
        svc->autoJoinDefaultChannel = true;
        connectAndRegister();
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #parlanet")));
        QVERIFY(svc->chat(QStringLiteral("#parlanet")));
        // Not through the pending set or the restore list.
        QVERIFY(svc->pendingJoins().isEmpty());
        QVERIFY(svc->restoreChannels().isEmpty());
        peer->send(QStringLiteral(":Ana!ana@h JOIN :#parlanet"));
        ownJoin(QStringLiteral("#otro"));
        // A PART with our own nick is taken as the user leaving. For the default channel this is
        // remembered in closedChannels, which keeps the next registration from joining it again.
        peer->send(QStringLiteral(":Ana!ana@h PART #parlanet :adiós"));
        QTRY_VERIFY(!svc->chat(QStringLiteral("#parlanet")));
        QVERIFY(svc->closedChannels().contains(QStringLiteral("#parlanet")));
        QVERIFY(!svc->joinedChannels().contains(QStringLiteral("#parlanet")));

        // The connection drops; the reconnect registers again and restores "#otro" only.
        peer->disconnectClient();
        QVERIFY(peer->waitForConnectionCount(2));
        // The longer limit covers the reconnect, a new registration and the staggered restore. The
        // restored JOIN then serves as the marker for the check below it.
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #otro"), 5000));
        // The first connection did carry a JOIN of this channel, so the check counts on received()
        // holding only the lines of the new one.
        QVERIFY(linesStartingWith(peer->received(), "JOIN #parlanet").isEmpty());
        QVERIFY(!svc->chat(QStringLiteral("#parlanet")));
    }

    void ownJoinIsConfirmedAndFollowedUp()
    {
        connectAndRegister();
        QList<QString> changed;
        svc->channelListeners.add([&](const QString &c) { changed.append(c); });
        // Written out instead of calling ownJoin, because the state between the request and its
        // confirmation is under test here.
        svc->joinChannel(QStringLiteral("#c"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #c")));
        QVERIFY(svc->pendingJoins().contains(QStringLiteral("#c")));
        QVERIFY(changed.contains(QStringLiteral("#c")));
        peer->send(QStringLiteral(":Ana!ana@127.0.0.1 JOIN :#c"));
        QTRY_VERIFY(svc->joinedChannels().contains(QStringLiteral("#c")));
        QVERIFY(!svc->pendingJoins().contains(QStringLiteral("#c")));
        QCOMPARE(systemLines(QStringLiteral("#c")),
                 QStringList{QStringLiteral("Ana: → se unió al canal")});
        QVERIFY(messages.last().messageId.has_value());
        QCOMPARE(svc->chat(QStringLiteral("#c"))->users, QStringList{QStringLiteral("Ana")});
        // The host is the part of the JOIN prefix after "@", so it is known before any WHO or
        // NAMES reply.
        QCOMPARE(svc->chat(QStringLiteral("#c"))->userHosts.value(QStringLiteral("Ana")),
                 QStringLiteral("127.0.0.1"));

        // NAMES and TOPIC go at once and are repeated; while one is unanswered, no other goes.
        QVERIFY(peer->waitForLine(QStringLiteral("NAMES #c")));
        QVERIFY(peer->waitForLine(QStringLiteral("TOPIC #c")));
        // An automatic query is known by its kind and target, "names:#c" for instance. While the
        // key is pending, the repetitions at 60, 120 and 180 ms are held back, which is why one
        // NAMES and one TOPIC are counted after the WHOIS.
        QVERIFY(svc->automaticPending(QStringLiteral("names:#c")));
        QVERIFY(svc->automaticPending(QStringLiteral("topic:#c")));
        // The WHOIS of the joiner (ourselves) comes after every repetition.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        QCOMPARE(linesStartingWith(peer->received(), "NAMES #c").size(), 1);
        QCOMPARE(linesStartingWith(peer->received(), "TOPIC #c").size(), 1);

        // End of NAMES and a topic answer: the next query may go; WHO follows the NAMES.
        peer->send(QStringLiteral(":peer.test 353 Ana = #c :@Ana bob"));
        peer->send(QStringLiteral(":peer.test 366 Ana #c :End of /NAMES list."));
        // "No topic" is an answer as much as a topic is, so it clears the pending query too.
        peer->send(QStringLiteral(":peer.test 331 Ana #c :No topic is set."));
        QVERIFY(peer->waitForLine(QStringLiteral("WHO #c")));
        QVERIFY(!svc->automaticPending(QStringLiteral("names:#c")));
        QVERIFY(!svc->automaticPending(QStringLiteral("topic:#c")));
        // The peer never sends the end of the WHO list, so this one stays awaited.
        QVERIFY(svc->automaticPending(QStringLiteral("who:#c")));
        // With both keys cleared, the same call that would have been held back a moment ago sends
        // both queries.
        svc->requestNamesAndTopic(QStringLiteral("#c"));
        QVERIFY(peer->waitForLine(QStringLiteral("NAMES #c")));
        QVERIFY(peer->waitForLine(QStringLiteral("TOPIC #c")));
    }

    void unansweredJoinIsTakenAsJoined()
    {
        connectAndRegister();
        int notified = 0;
        svc->channelListeners.add([&](const QString &c) {
            if (c == QLatin1String("#mudo"))
                ++notified;
        });
        svc->joinChannel(QStringLiteral("#mudo"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #mudo")));
        // Taken after the JOIN has left, so the notifications of the request itself are not
        // counted. The auto-confirm must add exactly one.
        const int before = notified;
        QTRY_VERIFY(svc->joinedChannels().contains(QStringLiteral("#mudo")));
        QVERIFY(!svc->pendingJoins().contains(QStringLiteral("#mudo")));
        QCOMPARE(notified, before + 1);
        QVERIFY(svc->isJoined(QStringLiteral("#mudo")));
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("isupport");
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("members"); // nick:prefix:host, in list order
        // PREFIX pairs modes with signs by position, highest rank first: q~ a& o@ h% v+. CHANMODES
        // sorts the other modes by whether they take a parameter, which tells the parser how many
        // words belong to a MODE line.
        const QStringList insp{"PREFIX=(qaohv)~&@%+", "CHANMODES=Ibe,k,l,MRimnprst"};
        const QStringList both{"multi-prefix", "userhost-in-names"};
        // With userhost-in-names each entry is signs, nick, user and host. The IPv6 host has
        // colons of its own, so it must be taken whole; zoe has no sign and leaves that field
        // empty.
        QTest::newRow("multi-prefix and hosts")
            << insp << both
            << QStringList{":peer.test 353 Ana = #c :~@Ana!ana@h1 &bob!b@2001:db8::1 %+eva!e@h3 "
                           "zoe!z@h4"}
            << "Ana:~@:h1 bob:&:2001:db8::1 eva:%+:h3 zoe::h4";
        // The list gives "+@~", but signs are stored by rank, so the first one is the member's
        // highest.
        QTest::newRow("signs put in rank order")
            << insp << both << QStringList{":peer.test 353 Ana = #c :+@~Ana"}
            << "Ana:~@+:127.0.0.1";
        // Names with a dot, with "#" or starting with a digit are no nicks, not even behind a sign
        // as in "@bad.name". Brackets are legal in a nick, so "ok[1]" stays.
        QTest::newRow("servers, channels and bad nicks skipped")
            << insp << both
            << QStringList{":peer.test 353 Ana = #c :Ana irc.test.local parlanet.es #otro 9lives "
                           "@bad.name ok[1]"}
            << "Ana::127.0.0.1 ok[1]::";
        // Without the "=" the channel moves one parameter to the left, so it cannot be read from a
        // fixed position.
        QTest::newRow("no symbol")
            << insp << both << QStringList{":peer.test 353 Ana #c :@Ana +bob"}
            << "Ana:@:127.0.0.1 bob:+:";
        QTest::newRow("the default signs before the server names its own")
            << QStringList{} << QStringList{}
            << QStringList{":peer.test 353 Ana = #c :&Ana !bob ~eva %zoe"}
            << "Ana:&:127.0.0.1 bob:!: eva:~: zoe:%:";
        // "!" is not in this PREFIX, so "!Ana" is no valid entry. Ana is still listed thanks to
        // her own JOIN, without a sign.
        QTest::newRow("a sign the server does not use makes no nick")
            << insp << both << QStringList{":peer.test 353 Ana = #c :!Ana bob"}
            << "Ana::127.0.0.1 bob::";
        QTest::newRow("a later NAMES replaces the signs")
            << insp << both
            << QStringList{":peer.test 353 Ana = #c :@Ana +bob",
                           ":peer.test 353 Ana = #c :~Ana bob"}
            << "Ana:~:127.0.0.1 bob::";
        // Without multi-prefix a list shows only a member's highest sign. The "+" learnt from the
        // MODE line is therefore not contradicted by the second "@Ana" and must be kept; with the
        // capability on, the list would be complete and would replace it.
        QTest::newRow("without multi-prefix the lower signs stay")
            << insp << QStringList{}
            << QStringList{":peer.test 353 Ana = #c :@Ana", ":peer.test MODE #c +v Ana",
                           ":peer.test 353 Ana = #c :@Ana"}
            << "Ana:@+:127.0.0.1";
        // Neither bob nor a chat called "#ana" may come of this line; names() checks for the
        // latter in every row.
        QTest::newRow("the own nick as channel is not a channel")
            << insp << both << QStringList{":peer.test 353 Ana = Ana :@bob"} << "Ana::127.0.0.1";
    }
    void names()
    {
        QFETCH(QStringList, isupport);
        QFETCH(QStringList, caps);
        QFETCH(QStringList, lines);
        QFETCH(QString, members);
        connectAndRegister(caps, isupport);
        ownJoin(QStringLiteral("#c"));
        for (const QString &l : std::as_const(lines))
            peer->send(l);
        sync();
        const ChatChannel *c = svc->chat(QStringLiteral("#c"));
        QVERIFY(c);
        // Our host came with the JOIN; an entry without one leaves it.
        QStringList got;
        // Built in list order, so the comparison covers the order of the members as well as their
        // signs and hosts.
        for (const QString &u : c->users)
            got.append(QStringList{u, c->userPrefixes.value(u), c->userHosts.value(u)}.join(u':'));
        QCOMPARE(got.join(u' '), members);
        QVERIFY(!svc->chat(QStringLiteral("#ana")));
        QVERIFY(svc->isSelfInChannel(QStringLiteral("#c")));
    }

    void membershipLines()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#c"));
        ownJoin(QStringLiteral("#d"));
        QStringList gone;
        svc->userGoneListeners.add([&](const QString &n) { gone.append(n); });
        QStringList ownNicks;
        svc->ownNickListeners.add([&](const QString &n) { ownNicks.append(n); });
        QList<std::pair<QString, QString>> kicks;
        svc->kickedListeners.add([&](const QString &c, const QString &r) { kicks.append({c, r}); });
        // Drops the lines of our own two joins, so the lists below hold only what the following
        // events announce.
        messages.clear();

        peer->send(QStringLiteral(":peer.test 353 Ana = #c :@Ana +bob eva zoe"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #d :Ana bob"));
        peer->send(QStringLiteral(":luis!l@h JOIN #c"));
        peer->send(QStringLiteral(":eva!e@h PART #c :me voy"));
        // The run of blanks inside the reason must come through unchanged into the announcement.
        peer->send(QStringLiteral(":Ana!ana@h KICK #c zoe :spam   y más"));
        peer->send(QStringLiteral(":Ana!ana@h KICK #c luis"));
        // The case differs from the "bob" of the lists, and he is still found in both channels.
        // The announcement uses a fixed text, not the server's quit reason.
        peer->send(QStringLiteral(":Bob!b@h QUIT :Ping timeout"));
        // Our own change of nick must update three things: the current nick, the one to ask for
        // when connecting again, and our entry in each channel.
        peer->send(QStringLiteral(":Ana!ana@h NICK :Anita"));
        sync();
        QCOMPARE(svc->nick(), QStringLiteral("Anita"));
        QCOMPARE(svc->requestedNick(), QStringLiteral("Anita"));
        QCOMPARE(ownNicks, QStringList{QStringLiteral("Anita")});

        QCOMPARE(systemLines(QStringLiteral("#c")),
                 (QStringList{"luis: → se unió al canal", "eva: ← dejó el canal",
                              "Ana: ⊘ expulsó a zoe — spam   y más", "Ana: ⊘ expulsó a luis",
                              "Bob: ✕ salió del canal (desconectado)", "Ana: ahora es Anita"}));
        // Our own new nick is announced as anyone's, in each channel we share.
        QCOMPARE(systemLines(QStringLiteral("#d")),
                 (QStringList{"Bob: ✕ salió del canal (desconectado)", "Ana: ahora es Anita"}));
        // A quit line, the one starting with "✕", carries no message id, whereas joins, parts,
        // kicks and nick changes do.
        for (const ChatMessage &m : std::as_const(messages))
            QCOMPARE(m.messageId.has_value(), !m.message.startsWith(u'✕'));
        // Only a QUIT means that the user has left the network. Eva parted, and zoe and luis were
        // kicked, so they are not reported here.
        QCOMPARE(gone, QStringList{QStringLiteral("Bob")});
        QCOMPARE(svc->chat(QStringLiteral("#c"))->users, QStringList{QStringLiteral("Anita")});
        // The sign from the NAMES list moves over to the new nick.
        QCOMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("Anita")),
                 QStringLiteral("@"));
        QVERIFY(svc->isSelfInChannel(QStringLiteral("#d")));
        // Both kicks so far hit other people; these listeners are for our own.
        QVERIFY(kicks.isEmpty());

        // Someone else's new nick is announced.
        peer->send(QStringLiteral(":peer.test 353 Anita = #d :Anita juan"));
        peer->send(QStringLiteral(":juan!j@h NICK juanito"));
        QTRY_COMPARE(systemLines(QStringLiteral("#d")).size(), 3);
        QCOMPARE(systemLines(QStringLiteral("#d")).last(),
                 QStringLiteral("juan: ahora es juanito"));
        QCOMPARE(svc->chat(QStringLiteral("#d"))->users, (QStringList{"Anita", "juanito"}));

        // We are kicked: the chat goes and the listeners hear the reason.
        svc->kickedListeners.add([](const QString &, const QString &) { throw AppError("roto"); });
        LogCapture capture;
        QStringList &logged = capture.lines();
        peer->send(QStringLiteral(":op!o@h KICK #d Anita :fuera de aquí"));
        QTRY_VERIFY(!svc->chat(QStringLiteral("#d")));
        QCOMPARE(kicks, (QList<std::pair<QString, QString>>{{"#d", "fuera de aquí"}}));
        QVERIFY(
            logged.contains(QStringLiteral("⚠️ [IRCService] Error en listener de KICK: roto")));
        QVERIFY(!svc->joinedChannels().contains(QStringLiteral("#d")));
        QCOMPARE(svc->restoreChannels(), QStringList{QStringLiteral("#c")});
        // #d was the selected channel, as the last one joined. #c is still joined but is not
        // selected in its place.
        QCOMPARE(svc->currentChannel(), std::nullopt);

        // Our own PART closes the chat; a channel other than the default one is not closed by
        // hand.
        peer->send(QStringLiteral(":Anita!ana@h PART #c"));
        QTRY_VERIFY(!svc->chat(QStringLiteral("#c")));
        // Compare defaultChannelLeftByTheUserIsNotRejoined, where the same kind of PART does leave
        // an entry in this list.
        QVERIFY(svc->closedChannels().isEmpty());
        QVERIFY(svc->restoreChannels().isEmpty());
        QVERIFY(svc->joinedChannels().isEmpty());
    }

    void whoRefreshesAreDebounced()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#c"));
        peer->send(QStringLiteral(":luis!l@h JOIN #c"));
        peer->send(QStringLiteral(":marta!m@h JOIN #c"));
        peer->send(QStringLiteral(":pepe!p@h JOIN #c"));
        // No NAMES reply is scripted, so this WHO comes from the joins and not from the end of a
        // names list.
        QVERIFY(peer->waitForLine(QStringLiteral("WHO #c")));
        // The joiners' WHOIS come later than the debounce: one WHO for the three joins.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS pepe")));
        QCOMPARE(linesStartingWith(peer->received(), "WHO #c").size(), 1);
        QVERIFY(svc->automaticPending(QStringLiteral("who:#c")));
        QVERIFY(svc->automaticPending(QStringLiteral("whois:luis")));
        QCOMPARE(svc->chat(QStringLiteral("#c"))->users,
                 (QStringList{"Ana", "luis", "marta", "pepe"}));
    }

    void joinSendsEachQueryOnce_data()
    {
        QTest::addColumn<bool>("namesAnswered");
        QTest::newRow("a server that answers") << true;
        QTest::newRow("names never come: NAMES is retried") << false;
    }
    // A server that answers as a real one does: the JOIN brings the names list and the topic,
    // and every query gets its reply at once. Without any names list, NAMES is retried.
    void joinSendsEachQueryOnce()
    {
        QFETCH(bool, namesAnswered);
        // Timings are handed over at construction, so the service from init is replaced. The new
        // one needs the default channel switched off again and has no message listener, so
        // messages stays empty in this test.
        IRCService::Options o;
        o.timings = fastTimings();
        // An unanswered query stops blocking its repetitions after this time. 100 ms lies before
        // the last refresh at 180 ms, so a silent NAMES is sent again within the test.
        o.timings.automaticQueryTimeoutMs = 100;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        connectAndRegister();
        const QStringList list{QStringLiteral(":peer.test 353 {nick} = #\\1 :@{nick} bob"),
                               QStringLiteral(":peer.test 366 {nick} #\\1 :End of /NAMES list.")};
        const QStringList topic{QStringLiteral(":peer.test 332 {nick} #\\1 :Bienvenidos")};
        const QStringList join{QStringLiteral(":{nick}!ana@127.0.0.1 JOIN :#\\1")};
        // The captured name is put in place of \1 and our nick in place of {nick}. The replies
        // follow the JOIN in a real server's order: confirmation, topic, then the names list if
        // this row has one.
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN #(\\S+)$")),
                      join + topic + (namesAnswered ? list : QStringList()));
        if (namesAnswered)
            peer->replyTo(QRegularExpression(QStringLiteral("^NAMES #(\\S+)$")), list);
        else
            peer->onLine(QStringLiteral("NAMES "), [](ScriptedIrcPeer &, const QString &) {});
        peer->replyTo(QRegularExpression(QStringLiteral("^TOPIC #(\\S+)$")), topic);
        peer->replyTo(QRegularExpression(QStringLiteral("^WHO #(\\S+)$")),
                      {QStringLiteral(":peer.test 352 {nick} #\\1 ana 127.0.0.1 peer.test {nick} "
                                      "H@ :0 Ana"),
                       QStringLiteral(":peer.test 315 {nick} #\\1 :End of /WHO list.")});

        svc->joinChannel(QStringLiteral("#nuevo"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #nuevo")));
        // The automatic WHO hangs on the end of a names list, so the row without one does not wait
        // for it.
        if (namesAnswered)
            QVERIFY(peer->waitForLine(QStringLiteral("WHO #nuevo")));
        // Our own WHOIS is due after every repetition of the join's queries.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        sync();
        // A snapshot: the queries requested further down must not enter these counts.
        const QStringList sent = peer->received();
        QCOMPARE(linesStartingWith(sent, "JOIN #nuevo").size(), 1);
        QCOMPARE(linesStartingWith(sent, "TOPIC #nuevo").size(), 1);
        QCOMPARE(svc->chat(QStringLiteral("#nuevo"))->topic.value_or(QString()),
                 QStringLiteral("Bienvenidos"));
        if (namesAnswered) {
            QCOMPARE(linesStartingWith(sent, "NAMES #nuevo").size(), 1);
            QCOMPARE(linesStartingWith(sent, "WHO #nuevo").size(), 1);
            QCOMPARE(svc->chat(QStringLiteral("#nuevo"))->users,
                     (QStringList{QStringLiteral("Ana"), QStringLiteral("bob")}));
            // A NAMES the user asks for later is still followed by its WHO.
            QVERIFY(svc->requestNames(QStringLiteral("#nuevo")));
            QVERIFY(peer->waitForLine(QStringLiteral("NAMES #nuevo")));
            QVERIFY(peer->waitForLine(QStringLiteral("WHO #nuevo")));
        } else {
            QVERIFY(linesStartingWith(sent, "NAMES #nuevo").size() > 1);
        }
    }

    void topics()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#c"));
        QStringList topicChanges;
        QList<bool> stillPending; // whether a TOPIC query was still awaited when each applied
        // The pending state is noted inside the listener because it matters at that very moment:
        // the reply must already have settled the query when listeners hear of it, so that they
        // can ask again.
        svc->topicListeners.add([&](const QString &c) {
            topicChanges.append(c);
            stillPending.append(svc->automaticPending(QStringLiteral("topic:#c")));
        });
        QVERIFY(peer->waitForLine(QStringLiteral("TOPIC #c")));
        QVERIFY(svc->automaticPending(QStringLiteral("topic:#c")));
        // The literal is split because a hex escape takes in every hex digit after it: "\x02B"
        // would be read as one character, and "\x0304" likewise. Bold, colour 04,12, the bar and
        // the outer blanks go, leaving "Bienvenidos a la tertulia".
        peer->send(QStringLiteral(":peer.test 332 Ana #C :  \x02"
                                  "Bienvenidos\x0F a \x03"
                                  "04,12la\x03 tertulia≡  "));
        QTRY_COMPARE(topicChanges, QStringList{QStringLiteral("#c")});
        QCOMPARE(svc->chat(QStringLiteral("#c"))->topic,
                 QStringLiteral("Bienvenidos a la tertulia"));
        QCOMPARE(stillPending, QList<bool>{false});

        // Only the ends are trimmed; the double blank inside the topic stays.
        peer->send(QStringLiteral(":bob!b@h TOPIC #c :Nuevo  tema "));
        QTRY_COMPARE(topicChanges.size(), 2);
        QCOMPARE(svc->chat(QStringLiteral("#c"))->topic, QStringLiteral("Nuevo  tema"));
        QCOMPARE(systemLines(QStringLiteral("#c")).last(),
                 QStringLiteral("bob: Topic: Nuevo  tema"));
        peer->send(QStringLiteral(":bob!b@h TOPIC #c :"));
        QTRY_COMPARE(topicChanges.size(), 3);
        // A cleared topic is stored as an empty string, which differs from nullopt, the state of a
        // topic that is not known.
        QCOMPARE(svc->chat(QStringLiteral("#c"))->topic, QString());

        // Not in it, not joining it: a topic reply opens nothing; a TOPIC change of an unknown
        // chat is ignored.
        peer->send(QStringLiteral(":peer.test 332 Ana #ajeno :otro tema"));
        peer->send(QStringLiteral(":bob!b@h TOPIC #ajeno :otro"));
        // Sent last on purpose: once it has been counted as the fourth change, the two lines for
        // #ajeno have been handled without adding any.
        peer->send(QStringLiteral(":bob!b@h TOPIC #c :último"));
        QTRY_COMPARE(topicChanges.size(), 4);
        QVERIFY(!svc->chat(QStringLiteral("#ajeno")));
        // Joining, not yet confirmed: the topic reply may come first.
        svc->joinChannel(QStringLiteral("#nuevo"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #nuevo")));
        peer->send(QStringLiteral(":peer.test 332 Ana #nuevo :hola"));
        QTRY_COMPARE(topicChanges.size(), 5);
        QCOMPARE(svc->chat(QStringLiteral("#nuevo"))->topic, QStringLiteral("hola"));
    }

    void modes()
    {
        connectAndRegister({"multi-prefix"},
                           {"PREFIX=(qaohv)~&@%+", "CHANMODES=Ibe,k,l,MRimnprst"});
        ownJoin(QStringLiteral("#c"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #c :@Ana bob"));
        int changes = 0;
        svc->channelListeners.add([&](const QString &) { ++changes; });
        // Parameters are dealt out from left to right: q takes Ana, v takes bob, and l needs none
        // when it is removed. Ana had "@" from the list, so she ends with "~@".
        peer->send(QStringLiteral(":Ana!a@h MODE #c +qv-l Ana :bob"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("bob")),
                     QStringLiteral("+"));
        QCOMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("Ana")),
                 QStringLiteral("~@"));
        peer->send(QStringLiteral(":Ana!a@h MODE #c -o Ana"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("Ana")),
                     QStringLiteral("~"));
        // The nick is looked up whatever its case.
        QCOMPARE(svc->chat(QStringLiteral("#c"))->userRole(QStringLiteral("ana")),
                 QStringLiteral("~"));
        QCOMPARE(svc->memberPrefixes().size(), 5);

        // k takes "secreto", n and t take nothing and l takes 12. Counting a parameter for n or t
        // would shift the limit out of place.
        peer->send(QStringLiteral(":peer.test 324 Ana #c :+kntl secreto 12"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->limit, std::optional<int>(12));
        const ChatChannel *c = svc->chat(QStringLiteral("#c"));
        QCOMPARE(c->key, QStringLiteral("secreto"));
        QCOMPARE(c->modes, (QSet<QString>{"k", "n", "t", "l"}));
        // Removing a key still uses up a parameter, here the "*". Only then does the m stand
        // without one, as it should.
        peer->send(QStringLiteral(":Ana!a@h MODE #c -k+m :*"));
        QTRY_VERIFY(svc->chat(QStringLiteral("#c"))->modes.contains(QStringLiteral("m")));
        QVERIFY(!svc->chat(QStringLiteral("#c"))->key);
        // This reply is the full state and not a change, so m disappears although no "-m" was
        // sent, and the limit goes with its l.
        peer->send(QStringLiteral(":peer.test 324 Ana #c :+nt"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->modes, (QSet<QString>{"n", "t"}));
        QVERIFY(!svc->chat(QStringLiteral("#c"))->limit);

        peer->send(QStringLiteral(":peer.test 367 Ana #c *!*@spam.example op :1700000000"));
        peer->send(QStringLiteral(":peer.test 367 Ana #c troll!*@*"));
        // The same mask as the first in another case, so it replaces that entry: three lines leave
        // two bans. The first position now shows the later spelling and op2, and a time of 0 is
        // stored as no time.
        peer->send(QStringLiteral(":peer.test 367 Ana #c *!*@SPAM.example op2 0"));
        peer->send(QStringLiteral(":peer.test 368 Ana #c :End of channel ban list"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->bans.size(), 2);
        const QList<BanEntry> bans = svc->chat(QStringLiteral("#c"))->bans;
        QCOMPARE(bans[0].mask, QStringLiteral("*!*@SPAM.example"));
        QCOMPARE(bans[0].setBy, QStringLiteral("op2"));
        QVERIFY(!bans[0].setAt);
        QCOMPARE(bans[1], BanEntry::fromServer(QStringLiteral("troll!*@*")));
        QVERIFY(changes > 0);
    }

    void modesBeforeTheServerNamesItsPrefixes()
    {
        connectAndRegister();
        ownJoin(QStringLiteral("#c"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #c :Ana bob"));
        // With the default table q gives "&" and a gives "!", not the "~" and "&" of the server in
        // modes(). The 5 left at the end must not disturb either of them.
        peer->send(QStringLiteral(":x!x@h MODE #c +qa-l Ana bob 5"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("bob")),
                     QStringLiteral("!"));
        QCOMPARE(svc->chat(QStringLiteral("#c"))->userPrefixes.value(QStringLiteral("Ana")),
                 QStringLiteral("&"));
        QCOMPARE(svc->channelModeTable(), ChannelModeTable::defaults());
    }

    void registeredNickFlagAndAccount()
    {
        connectAndRegister();
        QList<std::optional<QString>> accounts;
        QObject::connect(svc.get(), &IRCService::accountChanged, svc.get(),
                         [&](const std::optional<QString> &a) { accounts.append(a); });
        // Identified by SASL before the server sets any mode: other user modes leave it.
        peer->send(QStringLiteral(":peer.test 900 Ana Ana!a@h Ana :Sesión iniciada"));
        // No r among these letters, so the line says nothing about being identified: the flag
        // stays off and the account stays.
        peer->send(QStringLiteral(":Ana MODE Ana :+iwx"));
        sync();
        QCOMPARE(svc->account(), QStringLiteral("Ana"));
        QVERIFY(!svc->registeredNickFlag());
        peer->send(QStringLiteral(":NickServ!s@services MODE Ana :+r"));
        peer->send(QStringLiteral(":Ana MODE Ana :-x"));
        sync();
        QVERIFY(svc->registeredNickFlag());
        QCOMPARE(svc->account(), QStringLiteral("Ana"));
        // The sign applies to the letters after it, so i is set and r is removed. The account had
        // the same name as our nick, so it goes with the flag.
        peer->send(QStringLiteral(":NickServ!s@services MODE Ana :+i-r"));
        sync();
        QVERIFY(!svc->registeredNickFlag());
        QCOMPARE(svc->account(), std::nullopt);
        // The flag alone gives the account our nick.
        peer->send(QStringLiteral(":NickServ!s@services MODE Ana :+r"));
        sync();
        QCOMPARE(svc->account(), QStringLiteral("Ana"));
        // Three signals for four events: the first +r found the account already known as "Ana" and
        // had nothing to announce.
        QCOMPARE(accounts, (QList<std::optional<QString>>{QStringLiteral("Ana"), std::nullopt,
                                                          QStringLiteral("Ana")}));

        // An account known by another name stays when the flag goes.
        peer->send(QStringLiteral(":peer.test 900 Ana Ana!a@h cuenta :Sesión iniciada"));
        peer->send(QStringLiteral(":NickServ!s@services MODE Ana :-r"));
        sync();
        QVERIFY(!svc->registeredNickFlag());
        QCOMPARE(svc->account(), QStringLiteral("cuenta"));
    }

    void invitations()
    {
        connectAndRegister({"invite-notify"});
        QList<std::pair<QString, QString>> invites;
        svc->inviteListeners.add([&](const QString &nick, const QString &ch) {
            invites.append({nick, ch});
        });
        // With invite-notify the server also tells us of invitations to others. This one is sent
        // first, so if it were reported it would stand before ours in the list.
        peer->send(QStringLiteral(":bob!b@h INVITE eva :#otra"));
        // The channel is handed to the listeners in lower case, like the other channel names.
        peer->send(QStringLiteral(":bob!b@h INVITE Ana :#Tertulia"));
        QTRY_COMPARE(invites, (QList<std::pair<QString, QString>>{{"bob", "#tertulia"}}));

        svc->inviteListeners.clear();
        svc->inviteListeners.add([](const QString &, const QString &) { throw AppError("roto"); });
        LogCapture capture;
        QStringList &logged = capture.lines();
        peer->send(QStringLiteral(":bob!b@h INVITE Ana #x"));
        QTRY_VERIFY(logged.contains(
            QStringLiteral("⚠️ [IRCService] Error en listener de INVITE: roto")));
    }

    void helpAndWerewolfChannels()
    {
        connectAndRegister();
        QStringList help;
        QStringList werewolf;
        svc->helpChannelListeners.add([&](const QString &c) { help.append(c); });
        svc->werewolfChannelListeners.add([&](const QString &c) { werewolf.append(c); });
        ownJoin(QStringLiteral("#ayuda"));
        ownJoin(QStringLiteral("#werewolf"));
        ownJoin(QStringLiteral("#cau"));
        ownJoin(QStringLiteral("#otro"));
        peer->send(QStringLiteral(":luis!l@h JOIN #ayuda"));
        // Two of the four channels count as help channels and one as a werewolf channel; #otro
        // belongs to neither kind.
        QTRY_COMPARE(help, (QStringList{"#ayuda", "#cau"}));
        QCOMPARE(werewolf, QStringList{QStringLiteral("#werewolf")});
    }

    void ensureJoinedChannel()
    {
        connectAndRegister();
        QVERIFY(runBool(svc->waitForConnectionReady()));
        // A nick is no channel, so there is nothing to join and the answer is true at once.
        QVERIFY(runBool(svc->ensureJoinedChannel(QStringLiteral("bob"))));

        // Not joined: a JOIN goes out and its confirmation ends the wait.
        peer->onLine(QRegularExpression(QStringLiteral("^JOIN #c$")),
                     [](ScriptedIrcPeer &p, const QString &) {
                         p.send(QStringLiteral(":Ana!a@h JOIN :#c"));
                     });
        QVERIFY(runBool(svc->ensureJoinedChannel(QStringLiteral("#C"))));
        QVERIFY(svc->joinedChannels().contains(QStringLiteral("#c")));
        // Already in it, so the answer is true again.
        QVERIFY(runBool(svc->ensureJoinedChannel(QStringLiteral("#c"))));

        // A refusal ends it with false.
        peer->onLine(QStringLiteral("JOIN #cerrado"), [](ScriptedIrcPeer &p, const QString &) {
            p.send(QStringLiteral(":peer.test 473 Ana #cerrado :Cannot join channel (+i)"));
        });
        // The refusal also removes the chat that the request had opened, as in joinRefusal.
        QVERIFY(!runBool(svc->ensureJoinedChannel(QStringLiteral("#cerrado"))));
        QVERIFY(!svc->chat(QStringLiteral("#cerrado")));
    }

    void stripFormatting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour with background and reset") << "\x03"
                                                             "4,12Hola\x0F"
                                                          << false << "Hola";
        QTest::newRow("bare colour, bold, underline")
            << "\x03\x02\x1Fnegrita\x1F\x02" << false << "negrita";
        // A colour number has at most two digits, so 12 is the colour and the 3 is text.
        QTest::newRow("three digits keep one") << "\x03"
                                                  "123 x"
                                               << false << "3 x";
        QTest::newRow("controls removed, tab kept") << "a\x01"
                                                       "b\x1C"
                                                       "c\td\x1B"
                                                    << false << "abc\td\x1B";
        QTest::newRow("bars removed") << "≡≡ menú ≡" << false << "menú";
        // The 4 has no colour code before it, so it is ordinary text, and inner blanks are kept.
        QTest::newRow("plain keeps stray digit and blanks")
            << "4Hola  mundo" << false << "4Hola  mundo";
        // In robot mode a lone digit stuck to the front of a word is taken as the rest of a lost
        // colour code and dropped. "Ñ" has to count as a letter for "5Ñu" to become "Ñu", and runs
        // of blanks shrink to one.
        QTest::newRow("robot: stray digit, blanks")
            << " 4Hola  mundo 5Ñu " << true << "Hola mundo Ñu";
        // Limits of that rule: "a4b" has its digit inside a word, "12" is a number and "4" is
        // followed by a blank, so none of them changes.
        QTest::newRow("robot: digits inside words and numbers stay")
            << "a4b 12 4 x" << true << "a4b 12 4 x";
        // Plain mode simply removes the bars; here a run of them becomes one blank, which keeps
        // the two words apart.
        QTest::newRow("robot: bars become a blank") << "uno≡≡≡dos" << true << "uno dos";
        QTest::newRow("empty") << "" << false << "";
    }
    void stripFormatting()
    {
        QFETCH(QString, text);
        QFETCH(bool, robot);
        QFETCH(QString, expected);
        QCOMPARE(IRCService::stripFormatting(text, robot), expected);
    }
};

// Creates a main with a QCoreApplication, enough for the event loop that sockets and timers need,
// with no display. The moc include after it is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestIRCChannels)
#include "tst_irc_channels.moc"
