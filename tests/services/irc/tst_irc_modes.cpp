// Channel modes, bans and topic against the scripted peer: the exact lines the senders write,
// the arguments they refuse, the key and limit they remember, the mode and ban-list replies
// they read, and the server's refusals shown in the channel.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QTest>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Each test drives one IRCService against a peer object in the same process, which plays the
// server with lines the test writes out. init starts the peer, connectAndJoin brings the client
// onto #sala, and the test then calls a sender or feeds it replies. Outgoing text is checked with
// expectLines and stored state through sala(), with sync between a peer line and the check that
// depends on it. The table-driven tests carry the call under test as an Op column. These short
// timings keep the client's own delayed requests inside the wait in connectAndJoin.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.defaultJoinDelayMs = 30;
    t.joinAutoConfirmMs = 200;
    t.namesRefreshFirstMs = 30;
    t.namesRefreshSecondMs = 60;
    t.namesRefreshThirdMs = 90;
    t.whoAfterNamesMs = 30;
    t.whoDebounceMs = 30;
    t.specialChannelDelayMs = 30;
    return t;
}

using Op = std::function<bool(IRCService &)>;

} // namespace

// Test data columns pass through Qt's meta-type system, so Op is declared to it. The macro
// specialises a Qt template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Op)

class TestIRCModes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;

    // Leaves svc registered and on #sala, with Ana as operator and Bob and eva as members. The
    // peer must already be listening, because its port goes into the network configuration.
    void connectAndJoin()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {});
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Joining a default channel would add lines and a chat that the tests do not expect.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // The peer announces the join unasked; 353 then lists the members, "@" marking the
        // operator, and 366 closes the list.
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :@Ana Bob eva"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QTRY_VERIFY(svc->joinedChannels().contains(QStringLiteral("#sala")));
        sync();
        // 150 ms outlasts the name refreshes at 30, 60 and 90 ms and the 30 ms WHO delays. If
        // those timings grow, this wait has to grow too, or late automatic lines would mix with
        // the ones expectLines compares.
        QTest::qWait(150); // the NAMES, TOPIC and WHO a join sends by itself
        // Drops what the client has sent so far, so that expectLines starts with the line written
        // by the call under test.
        peer->takeNewLines();
    }

    // The connection keeps order, so once the ping has gone through, the client has handled the
    // lines the peer sent before it and its state can be read.
    void sync() { QVERIFY(pingThrough(*peer)); }

    // The client sends exactly these lines next, and nothing else before a marker.
    void expectLines(const QStringList &lines)
    {
        for (const QString &line : lines)
            QCOMPARE(peer->waitForLine(QString()), line);
        // A surplus line would be read here in place of the marker and fail the comparison. With
        // an empty list, as in the refused rows, this is what proves that nothing was written.
        QVERIFY(svc->sendRaw(QStringLiteral("PING marker")));
        QCOMPARE(peer->waitForLine(QString()), QStringLiteral("PING marker"));
    }

    // Dereferences the chat without a check, so it may be used only after connectAndJoin.
    const ChatChannel &sala() const { return *svc->chat(QStringLiteral("#sala")); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no key, ban or unanswered
    // query carries over from one row to the next.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    // The client goes first, so it does not have to react to the peer closing its connection.
    void cleanup()
    {
        svc.reset();
        peer.reset();
    }

    // The table is built before any client exists, so an Op receives the service as a parameter
    // instead of capturing it.
    void linesSent_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("lines");
        // Taking the lambda as an Op converts it before it is streamed; the stored type has to
        // match the column type.
        auto row = [](const char *name, Op op, bool result, QStringList lines) {
            QTest::newRow(name) << op << result << lines;
        };
        using S = IRCService;
        // The channel gains its missing "#" and is lowered, while the nick keeps its case.
        row("voice", [](S &s) { return s.setMode(QStringLiteral("Sala"), "+v", QStringLiteral("Bob")); },
            true, {"MODE #sala +v Bob"});
        // Outer blanks go and inner runs shrink to one: "  +n   +t " is sent as "+n +t".
        row("typed mode text",
            [](S &s) { return s.setMode(QStringLiteral("#SALA"), QStringLiteral("  +n   +t ")); },
            true, {"MODE #sala +n +t"});
        row("modes with argument",
            [](S &s) { return s.setChannelModes("#sala", "+k", QStringLiteral("abc")); }, true,
            {"MODE #sala +k abc"});
        row("ban", [](S &s) { return s.addBan("#Sala", QStringLiteral(" nick!*@host ")); }, true,
            {"MODE #sala +b nick!*@host"});
        row("unban", [](S &s) { return s.removeBan("sala", "Bob"); }, true, {"MODE #sala -b Bob"});
        row("topic", [](S &s) { return s.setTopic("#Sala", QStringLiteral(" Hola a todos ")); },
            true, {"TOPIC #sala :Hola a todos"});
        // A line break would end the TOPIC command and make QUIT a command of its own. The CR LF
        // pair becomes one space, so everything stays inside the topic text.
        row("topic over lines",
            [](S &s) { return s.setTopic("#sala", QStringLiteral("uno\r\nQUIT :x")); }, true,
            {"TOPIC #sala :uno QUIT :x"});
        row("flag on", [](S &s) { return s.setChannelModeFlag("#sala", u'm', true); }, true,
            {"MODE #sala +m"});
        row("flag off", [](S &s) { return s.setChannelModeFlag("Sala", u'i', false); }, true,
            {"MODE #sala -i"});
        row("modes query", [](S &s) { return s.requestChannelModes("#SALA"); }, true,
            {"MODE #sala"});
        // The second call returns false because the first query is still unanswered, which makes
        // the whole expression true with one line sent.
        row("modes query coalesced",
            [](S &s) { return s.requestChannelModes("#sala") && !s.requestChannelModes("#sala"); },
            true, {"MODE #sala"});
        row("ban list query", [](S &s) { return s.requestBanList("Sala"); }, true,
            {"MODE #sala +b"});
        row("key set", [](S &s) { return s.setChannelKey("#sala", QStringLiteral("clave")); },
            true, {"MODE #sala +k clave"});
        // The -k line carries "clave" although the second call does not pass it: the first call
        // stored it.
        row("key removed with the stored one",
            [](S &s) {
                return s.setChannelKey("#sala", QStringLiteral("clave")) &&
                       s.setChannelKey("#sala", std::nullopt);
            },
            true, {"MODE #sala +k clave", "MODE #sala -k clave"});
        // An empty key means removal, like nullopt; with none stored, -k goes without an argument.
        row("key removed without one", [](S &s) { return s.setChannelKey("#sala", QString()); },
            true, {"MODE #sala -k"});
        row("limit", [](S &s) { return s.setChannelLimit("#sala", 25); }, true,
            {"MODE #sala +l 25"});
        row("limit zero removes", [](S &s) { return s.setChannelLimit("#sala", 0); }, true,
            {"MODE #sala -l"});
        row("limit negative removes", [](S &s) { return s.setChannelLimit("#sala", -4); }, true,
            {"MODE #sala -l"});
        row("limit none removes", [](S &s) { return s.setChannelLimit("#sala", std::nullopt); },
            true, {"MODE #sala -l"});
        // Refused: not one token, so nothing from a dialog can add a parameter or a line.
        row("key with a space",
            [](S &s) { return s.setChannelKey("#sala", QStringLiteral("a b")); }, false, {});
        row("ban mask with a space",
            [](S &s) { return s.addBan("#sala", QStringLiteral("Bob +o Eva")); }, false, {});
        row("ban mask with a comma", [](S &s) { return s.addBan("#sala", "a,b"); }, false, {});
        row("unban mask on lines",
            [](S &s) { return s.removeBan("#sala", QStringLiteral("a\r\nQUIT")); }, false, {});
        row("nick with a space",
            [](S &s) { return s.setMode("#sala", "+o", QStringLiteral("Bob Eva")); }, false, {});
        row("mode text on lines",
            [](S &s) { return s.setMode("#sala", QStringLiteral("+n\r\nQUIT")); }, false, {});
        row("empty mode text", [](S &s) { return s.setMode("#sala", QStringLiteral("   ")); },
            false, {});
        // The text is empty once trimmed. Sent as it is, an empty topic would clear the channel's
        // topic.
        row("blank topic", [](S &s) { return s.setTopic("#sala", QStringLiteral("  ")); }, false,
            {});
        row("channel with a space",
            [](S &s) { return s.setChannelModeFlag(QStringLiteral("#a b"), u'n', true); }, false,
            {});
        row("flag not a letter", [](S &s) { return s.setChannelModeFlag("#sala", u'+', true); },
            false, {});
    }
    void linesSent()
    {
        QFETCH(Op, op);
        QFETCH(bool, result);
        QFETCH(QStringList, lines);
        // svc is null until this has run, so op comes after it.
        connectAndJoin();
        QCOMPARE(op(*svc), result);
        expectLines(lines);
    }

    // The peer sends no MODE reply here, so the key and limit seen in sala() were stored by the
    // sending calls themselves, and removal resets each to nullopt.
    void keyAndLimitRemembered()
    {
        connectAndJoin();
        QVERIFY(svc->setChannelKey(QStringLiteral("#Sala"), QStringLiteral("clave")));
        QCOMPARE(sala().key, QStringLiteral("clave"));
        QVERIFY(svc->setChannelLimit(QStringLiteral("#sala"), 12));
        QCOMPARE(sala().limit, 12);
        QVERIFY(svc->setChannelKey(QStringLiteral("#sala"), std::nullopt));
        QCOMPARE(sala().key, std::nullopt);
        QVERIFY(svc->setChannelLimit(QStringLiteral("#sala"), 0));
        QCOMPARE(sala().limit, std::nullopt);
        // Switches follow the server: a flag is not set locally by sending it.
        QVERIFY(svc->setChannelModeFlag(QStringLiteral("#sala"), u'm', true));
        // Even after a full round trip "m" must be absent, since the peer has announced no such
        // change.
        sync();
        QVERIFY(!sala().modes.contains(QStringLiteral("m")));
    }

    void modeRepliesApplied()
    {
        connectAndJoin();
        int changes = 0;
        svc->channelListeners.add(this, [&](const QString &ch) {
            if (ch == QLatin1String("#sala"))
                ++changes;
        });
        QVERIFY(svc->requestChannelModes(QStringLiteral("#sala")));
        QVERIFY(peer->waitForLine(QStringLiteral("MODE #sala")));
        // Of these four modes only k takes an argument, so "secreto" becomes the key.
        peer->send(QStringLiteral(":peer.test 324 Ana #sala +tnsk secreto"));
        sync();
        QCOMPARE(sala().modes, (QSet<QString>{"t", "n", "s", "k"}));
        QCOMPARE(sala().key, QStringLiteral("secreto"));
        QVERIFY(changes > 0);
        // The reply ended the query: the next one goes out.
        QVERIFY(!svc->automaticPending(QStringLiteral("modes:#sala")));
        QVERIFY(svc->requestChannelModes(QStringLiteral("#sala")));
        QVERIFY(peer->waitForLine(QStringLiteral("MODE #sala")));
        // A change by another user edits the set instead of replacing it: from t, n, s, k it drops
        // s and adds i and l, and 30 goes to l as the limit.
        peer->send(QStringLiteral(":Bob!b@h MODE #sala -s+il 30"));
        sync();
        QCOMPARE(sala().modes, (QSet<QString>{"t", "n", "k", "i", "l"}));
        QCOMPARE(sala().limit, 30);
    }

    void banListRefilled()
    {
        connectAndJoin();
        // An entry is stored even though no list was requested; it gives the request below
        // something to empty.
        peer->send(QStringLiteral(":peer.test 367 Ana #sala old!*@* op 1700000000"));
        sync();
        QCOMPARE(sala().bans.size(), 1);
        QVERIFY(svc->requestBanList(QStringLiteral("#sala")));
        QVERIFY(sala().bans.isEmpty()); // emptied at once, refilled by the replies
        QVERIFY(peer->waitForLine(QStringLiteral("MODE #sala +b")));
        // A second request while the first is unanswered is not sent again.
        QVERIFY(!svc->requestBanList(QStringLiteral("#sala")));
        peer->send(QStringLiteral(":peer.test 367 Ana #sala a!*@h1 op 1741338300"));
        peer->send(QStringLiteral(":peer.test 367 Ana #sala b!*@h2"));
        // Same mask as the first entry except for case, so it replaces that one in place: three
        // replies leave two bans, the first now set by eva. The b!*@h2 reply had no setter or
        // time, hence the nullopt.
        peer->send(QStringLiteral(":peer.test 367 Ana #sala A!*@H1 eva 1741338400"));
        // The end reply closes the query; without it the last requestBanList would be refused like
        // the second one.
        peer->send(QStringLiteral(":peer.test 368 Ana #sala :End of channel ban list"));
        sync();
        QCOMPARE(sala().bans.size(), 2);
        QCOMPARE(sala().bans[0].setBy, QStringLiteral("eva"));
        QCOMPARE(sala().bans[1].setAt, std::nullopt);
        QVERIFY(svc->requestBanList(QStringLiteral("#sala")));
        QVERIFY(peer->waitForLine(QStringLiteral("MODE #sala +b")));
    }

    // The shown text is a warning sign, the reply's parameters after the nick, and the reason. For
    // 482 and 441 a Spanish explanation comes first with the server's words in brackets; for 472
    // and 696 the server's words stand alone.
    void refusalsShownInTheChannel_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no rights for a flag")
            << Op([](IRCService &s) { return s.setChannelModeFlag("#sala", u'i', true); })
            << ":peer.test 482 Ana #sala :You must have channel op access or above to set "
               "channel mode i"
            << "⚠️ #sala: No tienes permisos suficientes en el canal (You must have channel op "
               "access or above to set channel mode i)";
        QTest::newRow("no rights for the topic")
            << Op([](IRCService &s) { return s.setTopic("#sala", "Nuevo"); })
            << ":peer.test 482 Ana #sala :You do not have access to change the topic on this "
               "channel"
            << "⚠️ #sala: No tienes permisos suficientes en el canal (You do not have access to "
               "change the topic on this channel)";
        // This reply names the mode but no channel, yet it is expected in #sala, so the client has
        // to supply the channel itself.
        QTest::newRow("unknown mode")
            << Op([](IRCService &s) { return s.setMode("#sala", "+X"); })
            << ":peer.test 472 Ana X :is not a recognised channel mode."
            << "⚠️ X: is not a recognised channel mode.";
        QTest::newRow("not on that channel")
            << Op([](IRCService &s) { return s.setMode("#sala", "+o", QStringLiteral("Zoe")); })
            << ":peer.test 441 Ana Zoe #sala :They are not on that channel"
            << "⚠️ Zoe #sala: No está en el canal (They are not on that channel)";
        QTest::newRow("bad parameter")
            << Op([](IRCService &s) { return s.setChannelLimit("#sala", 5); })
            << ":peer.test 696 Ana #sala l 5 :Invalid limit mode parameter."
            << "⚠️ #sala l 5: Invalid limit mode parameter.";
    }
    void refusalsShownInTheChannel()
    {
        QFETCH(Op, op);
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        connectAndJoin();
        QList<std::pair<QString, QString>> told;
        svc->commandRefusalListeners.add(
            this, [&](const QString &chat, const QString &text) { told.append({chat, text}); });
        QList<ChatMessage> lines;
        svc->messageListeners.add(this, [&](const ChatMessage &m) { lines.append(m); });
        QVERIFY(op(*svc));
        // Lets the command reach the peer before the refusal is sent, as with a real server.
        sync();
        peer->send(reply);
        sync();
        QCOMPARE(told, (QList<std::pair<QString, QString>>{{QStringLiteral("#sala"), shown}}));
        // One refusal gives one chat line as well as one listener call, both with the same text.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].channel, QStringLiteral("#sala"));
        QCOMPARE(lines[0].message, shown);
        QVERIFY(lines[0].isSystem);
    }
};

QTEST_GUILESS_MAIN(TestIRCModes)
#include "tst_irc_modes.moc"
