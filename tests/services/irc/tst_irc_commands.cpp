// The user's, server-information and operator commands against the scripted peer: the exact
// lines they send, the arguments they refuse, the state they change, and the collection of
// server replies with the result view built on it.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "services/irc/server_info_result.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/log_sink.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Shortens the service's delays so that time-outs can be waited out in a test. The values are
// related: tests sleep for one of them plus 100 ms and expect a later one not to have struck yet,
// so change them together.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.defaultJoinDelayMs = 30;
    t.joinAutoConfirmMs = 200;
    t.offlineRetryMs = 50;
    t.nickStatusTimeoutMs = 300;
    // The reply timers must stay in rising order: 300 ms for commands with no end reply, 600 as
    // the limit for those with one, 900 for the result view's own time-out.
    // commandWithoutEndReplyEndsAtTheLimit() sleeps 300 + 100 = 400 and relies on 600 being still
    // ahead.
    t.serverReplyMs = 300;
    // CONNECT has a timer of its own, longer than the 300 ms of DIE, RESTART and SQUIT.
    t.serverConnectReplyMs = 400;
    t.serverReplyLimitMs = 600;
    t.serverResultTimeoutMs = 900;
    t.reconnectFirstDelayMs = 50;
    t.reconnectMinDelayMs = 50;
    t.reconnectUnitMs = 50;
    t.restoreIdentifyMs = 50;
    t.restoreJoinBaseMs = 100;
    // partedChannelIsNotRejoined() derives its pause from this step and defaultJoinDelayMs.
    t.restoreJoinStepMs = 30;
    t.restoreFlushBaseMs = 200;
    t.namesRefreshFirstMs = 30;
    t.namesRefreshSecondMs = 60;
    t.namesRefreshThirdMs = 90;
    t.whoAfterNamesMs = 30;
    t.whoDebounceMs = 30;
    t.specialChannelDelayMs = 30;
    return t;
}

using Op = std::function<bool(IRCService &)>;

using AwayEvent = std::pair<bool, std::optional<QString>>;

} // namespace

// Lets Qt Test keep an Op in a data column and fetch it back. The macro has to stand at global
// scope, after the alias and outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class TestIRCCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Declared after the peer, so it is destroyed before it, the same order that cleanup()
    // follows.
    std::unique_ptr<IRCService> svc;
    // Log lines of the current test, filled by the sink that init() installs.
    QStringList logged;

    // Reads the peer's port, so the peer must already be listening; init() sees to that. The
    // returned service is not connected.
    std::unique_ptr<IRCService> makeService()
    {
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        return s;
    }

    // Leaves the service registered as Ana, with the given capabilities active and no unread lines
    // at the peer. Tests that compare exact lines start from this state.
    void connectWith(const QStringList &caps = {})
    {
        // The script for the registration has to be in place before the client connects, or nobody
        // would answer it.
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        svc = makeService();
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // Capabilities may become active after the connection is reported, so they are awaited one
        // by one.
        for (const QString &cap : caps)
            QTRY_VERIFY(svc->hasCapability(cap));
        sync();
        // Drops what registering produced; otherwise expectLines() would meet those lines first.
        peer->takeNewLines();
    }

    // Everything the peer sent so far has been handled once the client answers this PING.
    void sync() { QVERIFY(pingThrough(*peer)); }

    // The client sends exactly these lines next, and nothing else before a marker.
    void expectLines(const QStringList &lines)
    {
        // Takes one line at a time and compares it whole, so the order counts as well as the text.
        for (const QString &line : lines)
            QCOMPARE(peer->waitForLine(QString()), line);
        // Lines leave in the order they were sent, so one line too many would turn up before the
        // marker. With an empty list this proves that nothing was sent at all, which is how
        // refused() uses it.
        QVERIFY(svc->sendRaw(QStringLiteral("PING marker")));
        QCOMPARE(peer->waitForLine(QString()), QStringLiteral("PING marker"));
    }

    // We and Bob in #sala, as the server told it.
    void joinSala()
    {
        // The service's own JOIN comes first, then 353 with the members and 366 to close the list:
        // the order a server keeps. The list holds a third member, eva, who stays when a test
        // removes Bob.
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :@Ana Bob eva"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QTRY_VERIFY(svc->joinedChannels().contains(QStringLiteral("#sala")));
        sync();
        QTest::qWait(60); // the NAMES, TOPIC and WHO a join sends by itself
        // Throws away those automatic lines so that the next expectLines() sees just the command
        // under test.
        peer->takeNewLines();
    }

private Q_SLOTS:
    // Runs before every test and every data row, so no state passes from one row to the next.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        logged.clear();
        Log::setEnabled(true);
        // The sink captures this object, which is why cleanup() takes it out again.
        Log::setSink([this](const QString &l) { logged.append(l); });
    }
    void cleanup()
    {
        // The service goes first, while the peer it talks to still exists. The sink goes after
        // both, so what they log while closing still has somewhere to go.
        svc.reset();
        peer.reset();
        Log::setSink({});
        Log::setEnabled(false);
    }

    // ---- The exact lines ----

    void linesSent_data()
    {
        // Each row holds a call and the complete list of lines it must send. Together the rows fix
        // the rules for arguments: surrounding blanks are trimmed, channel names get "#" and lower
        // case, and free text is flattened to one line.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("lines");
        // Taking the call as an Op parameter converts the lambda; streamed directly, its own type
        // would not match the column.
        auto row = [](const char *name, Op op, QStringList lines) {
            QTest::newRow(name) << op << lines;
        };
        using S = IRCService;
        row("away with text", [](S &s) { return s.setAway(QStringLiteral("Comiendo")); },
            {"AWAY :Comiendo"});
        // No text at all is different from an empty text: this sends a bare AWAY, which marks the
        // user as back.
        row("away without text", [](S &s) { return s.setAway(); }, {"AWAY"});
        // A null QString still fills the optional, so this counts as an empty text and the default
        // message steps in.
        row("away empty, default",
            [](S &s) {
                s.defaultAwayMessage = QStringLiteral("Ocupado");
                return s.setAway(QString());
            },
            {"AWAY :Ocupado"});
        // Blanks alone count as empty, and with no default to fall back on the line is a bare
        // AWAY.
        row("away empty, no default", [](S &s) { return s.setAway(QStringLiteral("  ")); },
            {"AWAY"});
        // Each line break becomes one blank, with "\r\n" counting as one. So the QUIT stays part
        // of the away text instead of starting a command of its own.
        row("away on several lines",
            [](S &s) { return s.setAway(QStringLiteral("uno\r\nQUIT :x\ndos")); },
            {"AWAY :uno QUIT :x dos"});
        row("back", [](S &s) { return s.clearAway(); }, {"AWAY"});
        row("nick", [](S &s) { return s.changeNick(QStringLiteral("  Anabel ")); },
            {"NICK Anabel"});
        // " Sala" passes through all three steps: trimmed, lowered and given its "#".
        row("part", [](S &s) { return s.partChannel(QStringLiteral(" Sala")); }, {"PART #sala"});
        row("kick with reason",
            [](S &s) {
                return s.kick(QStringLiteral("#Sala"), QStringLiteral("Bob"),
                              QStringLiteral("fuera"));
            },
            {"KICK #sala Bob :fuera"});
        // A reason of blanks is dropped together with its colon, and the missing "#" is added.
        row("kick without reason",
            [](S &s) {
                return s.kick(QStringLiteral("sala"), QStringLiteral(" Bob "), QStringLiteral(" "));
            },
            {"KICK #sala Bob"});
        row("kick reason on lines",
            [](S &s) {
                return s.kick(QStringLiteral("#sala"), QStringLiteral("Bob"),
                              QStringLiteral("a\r\nPRIVMSG #x :y"));
            },
            {"KICK #sala Bob :a PRIVMSG #x :y"});
        row("ban list", [](S &s) { return s.requestBanList(QStringLiteral("Sala")); },
            {"MODE #sala +b"});
        row("names", [](S &s) { return s.requestNames(QStringLiteral("#SALA")); }, {"NAMES #sala"});
        // Two lines go out, both with the nick trimmed but in the case it was typed. The local
        // ignore list stores it in lower case, as ignoredNickIsStoredLowerAndItsPrivatesDropped()
        // checks.
        row("ignore", [](S &s) { return s.ignoreUser(QStringLiteral(" BoB ")); },
            {"MODE BoB +b", "IGNORE BoB"});
        row("unignore", [](S &s) { return s.unignoreUser(QStringLiteral("BoB")); },
            {"MODE BoB -b", "UNIGNORE BoB"});
        row("rehash", [](S &s) { return s.sendRehash(); }, {"REHASH"});
        row("time", [](S &s) { return s.requestTime(); }, {"TIME"});
        row("lusers", [](S &s) { return s.requestLusers(); }, {"LUSERS"});
        row("admin", [](S &s) { return s.requestAdmin(); }, {"ADMIN"});
        row("version", [](S &s) { return s.requestVersion(); }, {"VERSION"});
        row("motd", [](S &s) { return s.requestMotd(); }, {"MOTD"});
        row("map", [](S &s) { return s.requestMap(); }, {"MAP"});
        row("links", [](S &s) { return s.requestLinks(); }, {"LINKS"});
        row("trace", [](S &s) { return s.requestTrace(QStringLiteral(" Bob ")); }, {"TRACE Bob"});
        // Runs of blanks inside the query shrink to one, besides the trimming at both ends.
        row("stats", [](S &s) { return s.requestStats(QStringLiteral(" u  irc2.test ")); },
            {"STATS u irc2.test"});
        row("oper, trimmed",
            [](S &s) { return s.sendOper(QStringLiteral(" jefa "), QStringLiteral(" clave ")); },
            {"OPER jefa clave"});
        row("mkpasswd", [](S &s) { return s.sendMkpasswd(QStringLiteral("sha256 secreto")); },
            {"MKPASSWD sha256 secreto"});
        row("tsctl", [](S &s) { return s.sendTsctl(QStringLiteral("alltime")); },
            {"TSCTL alltime"});
        row("dccdeny", [](S &s) { return s.sendDccDeny(QStringLiteral("*.exe virus")); },
            {"DCCDENY *.exe virus"});
        row("undccdeny", [](S &s) { return s.sendUndccDeny(QStringLiteral("*.exe")); },
            {"UNDCCDENY *.exe"});
        row("connect", [](S &s) { return s.serverConnect(QStringLiteral("irc2.test"), 6667); },
            {"CONNECT irc2.test 6667"});
        row("connect remote",
            [](S &s) {
                return s.serverConnect(QStringLiteral("irc2.test"), 7000,
                                       QStringLiteral("hub.test"));
            },
            {"CONNECT irc2.test 7000 hub.test"});
        row("die with reason", [](S &s) { return s.serverDie(QStringLiteral("clave")); },
            {"DIE :clave"});
        row("die", [](S &s) { return s.serverDie(); }, {"DIE"});
        row("restart with reason",
            [](S &s) { return s.serverRestart(QStringLiteral("mantenimiento")); },
            {"RESTART :mantenimiento"});
        // An empty reason is treated like none, so no lone colon is sent.
        row("restart", [](S &s) { return s.serverRestart(QStringLiteral("")); }, {"RESTART"});
        row("squit with reason",
            [](S &s) {
                return s.serverSquit(QStringLiteral("irc2.test"), QStringLiteral("caído"));
            },
            {"SQUIT irc2.test :caído"});
        row("squit", [](S &s) { return s.serverSquit(QStringLiteral("irc2.test")); },
            {"SQUIT irc2.test"});
        // From here on the commands travel as a private message to "ircop". The first colon
        // belongs to PRIVMSG; the second is part of the relayed command and opens its own text.
        row("locops", [](S &s) { return s.sendLocops(QStringLiteral("hola ops")); },
            {"PRIVMSG ircop :LOCOPS :hola ops"});
        row("admind", [](S &s) { return s.sendAdminNotice(QStringLiteral("hola")); },
            {"PRIVMSG ircop :ADMIND :hola"});
        row("globops on lines", [](S &s) { return s.sendGlobops(QStringLiteral("uno\ndos")); },
            {"PRIVMSG ircop :GLOBOPS :uno dos"});
        row("wallops", [](S &s) { return s.sendWallops(QStringLiteral("aviso")); },
            {"PRIVMSG ircop :WALLOPS :aviso"});
        row("saprivmsg",
            [](S &s) { return s.sapMessage(QStringLiteral("Bob"), QStringLiteral("hola Bob")); },
            {"PRIVMSG ircop :SAPRIVMSG Bob :hola Bob"});
        row("svsnick",
            [](S &s) { return s.svsNick(QStringLiteral(" Bob "), QStringLiteral("Roberto")); },
            {"PRIVMSG ircop :SVSNICK Bob Roberto"});
        // The channel name is normalised inside the relayed text too: "Sala" becomes "#sala".
        row("samode",
            [](S &s) {
                return s.saMode(QStringLiteral("Sala"), QStringLiteral("+o"),
                                QStringLiteral("Bob"));
            },
            {"PRIVMSG ircop :SAMODE #sala +o Bob"});
        row("samode without args",
            [](S &s) { return s.saMode(QStringLiteral("#sala"), QStringLiteral("+m")); },
            {"PRIVMSG ircop :SAMODE #sala +m"});
        row("sapart", [](S &s) { return s.saPart(QStringLiteral("Bob"), QStringLiteral("SALA")); },
            {"PRIVMSG ircop :SAPART Bob #sala"});
    }
    // Runs one row on a fresh connection. The call must return true, and its lines must be the
    // next ones the peer reads.
    void linesSent()
    {
        QFETCH(Op, op);
        QFETCH(QStringList, lines);
        connectWith();
        QVERIFY(op(*svc));
        expectLines(lines);
    }

    void metadataLines_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("line");
        using S = IRCService;
        // The value is free text, so its line break turns into a blank as in the other commands.
        QTest::newRow("set") << Op([](S &s) {
            return s.setMetadata(QStringLiteral("*"), QStringLiteral("display-name"),
                                 QStringLiteral("Ana\nde la Sala"));
        }) << QStringLiteral("METADATA * SET display-name :Ana de la Sala");
        // Leaving the value out sends SET without a trailing parameter, which clears the key. The
        // row after it shows that an empty value does the same.
        QTest::newRow("clear") << Op([](S &s) {
            return s.setMetadata(QStringLiteral("#sala"), QStringLiteral("parlanet.welcome"));
        }) << QStringLiteral("METADATA #sala SET parlanet.welcome");
        QTest::newRow("clear with empty value") << Op([](S &s) {
            return s.setMetadata(QStringLiteral("*"), QStringLiteral("color"), QString());
        }) << QStringLiteral("METADATA * SET color");
        QTest::newRow("list") << Op([](S &s) { return s.listMetadata(QStringLiteral("Bob")); })
                              << QStringLiteral("METADATA Bob LIST");
    }
    void metadataLines()
    {
        QFETCH(Op, op);
        QFETCH(QString, line);
        // These rows have a test of their own because the calls need this capability. On the plain
        // connection of refused() the same calls return false.
        connectWith({QStringLiteral("draft/metadata-2")});
        QVERIFY(op(*svc));
        expectLines({line});
    }

    // ---- Refusals: nothing goes out ----

    void refused_data()
    {
        // Calls that must return false without sending a line. Nicks, servers and modes are single
        // parameters, so a blank or a line break inside them is refused, whereas free text would
        // be flattened.
        QTest::addColumn<Op>("op");
        auto row = [](const char *name, Op op) { QTest::newRow(name) << op; };
        using S = IRCService;
        // The nick is trimmed before it is compared, so " Ana " equals the current one and there
        // is nothing to change.
        row("nick is ours", [](S &s) { return s.changeNick(QStringLiteral(" Ana ")); });
        row("empty nick", [](S &s) { return s.changeNick(QStringLiteral("  ")); });
        row("nick with a space", [](S &s) { return s.changeNick(QStringLiteral("a b")); });
        row("nick with a line", [](S &s) { return s.changeNick(QStringLiteral("a\r\nQUIT")); });
        // A comma would make the server read two channels.
        row("part two channels", [](S &s) { return s.partChannel(QStringLiteral("#a,#b")); });
        row("part with a space", [](S &s) { return s.partChannel(QStringLiteral("#a b")); });
        row("kick nick with a space",
            [](S &s) { return s.kick(QStringLiteral("#sala"), QStringLiteral("Bob :x")); });
        row("kick two nicks",
            [](S &s) { return s.kick(QStringLiteral("#sala"), QStringLiteral("Bob,eva")); });
        // A leading colon would turn the nick into the trailing parameter and change the meaning
        // of the line.
        row("kick nick as trailing",
            [](S &s) { return s.kick(QStringLiteral("#sala"), QStringLiteral(":Bob")); });
        row("kick nick with a line",
            [](S &s) { return s.kick(QStringLiteral("#sala"), QStringLiteral("Bob\nQUIT")); });
        row("ban list of two", [](S &s) { return s.requestBanList(QStringLiteral("#a #b")); });
        row("names with a line", [](S &s) { return s.requestNames(QStringLiteral("#a\r\nb")); });
        row("ignore nobody", [](S &s) { return s.ignoreUser(QStringLiteral(" ")); });
        row("ignore a phrase", [](S &s) { return s.ignoreUser(QStringLiteral("Bob QUIT")); });
        row("unignore nobody", [](S &s) { return s.unignoreUser(QString()); });
        // Unlike metadataLines(), this test connects without the metadata capability.
        row("metadata without support", [](S &s) {
            return s.setMetadata(QStringLiteral("*"), QStringLiteral("color"),
                                 QStringLiteral("red"));
        });
        row("metadata list without support",
            [](S &s) { return s.listMetadata(QStringLiteral("Bob")); });
        row("trace nobody", [](S &s) { return s.requestTrace(QStringLiteral(" ")); });
        row("trace two", [](S &s) { return s.requestTrace(QStringLiteral("a b")); });
        row("stats nothing", [](S &s) { return s.requestStats(QStringLiteral(" ")); });
        row("stats with a line", [](S &s) { return s.requestStats(QStringLiteral("u\r\nQUIT")); });
        row("mkpasswd empty", [](S &s) { return s.sendMkpasswd(QStringLiteral("  ")); });
        row("mkpasswd with a line", [](S &s) { return s.sendMkpasswd(QStringLiteral("x\nQUIT")); });
        row("tsctl empty", [](S &s) { return s.sendTsctl(QString()); });
        row("dccdeny with a line", [](S &s) { return s.sendDccDeny(QStringLiteral("a\rb")); });
        // Ports run from 1 to 65535; this row and the next try a value on either side of that
        // range.
        row("connect bad port", [](S &s) { return s.serverConnect(QStringLiteral("a"), 0); });
        row("connect huge port", [](S &s) { return s.serverConnect(QStringLiteral("a"), 70000); });
        row("connect two servers",
            [](S &s) { return s.serverConnect(QStringLiteral("a b"), 6667); });
        row("connect bad remote",
            [](S &s) { return s.serverConnect(QStringLiteral("a"), 6667, QStringLiteral("x y")); });
        row("squit nobody", [](S &s) { return s.serverSquit(QStringLiteral(" ")); });
        // Nothing but blanks is left once the line breaks are flattened, so there is no text to
        // send.
        row("locops empty", [](S &s) { return s.sendLocops(QStringLiteral(" \r\n ")); });
        row("saprivmsg without text",
            [](S &s) { return s.sapMessage(QStringLiteral("Bob"), QStringLiteral(" ")); });
        row("saprivmsg to a phrase",
            [](S &s) { return s.sapMessage(QStringLiteral("Bob eva"), QStringLiteral("hola")); });
        row("svsnick to a phrase",
            [](S &s) { return s.svsNick(QStringLiteral("Bob"), QStringLiteral("Bob QUIT")); });
        // The modes must be one word; what they apply to goes in the separate last argument.
        row("samode modes with a space",
            [](S &s) { return s.saMode(QStringLiteral("#sala"), QStringLiteral("+o Bob")); });
        row("samode args with a line", [](S &s) {
            return s.saMode(QStringLiteral("#sala"), QStringLiteral("+o"),
                            QStringLiteral("Bob\r\nQUIT"));
        });
        row("sapart two channels",
            [](S &s) { return s.saPart(QStringLiteral("Bob"), QStringLiteral("#a,#b")); });
    }
    void refused()
    {
        QFETCH(Op, op);
        connectWith();
        QVERIFY(!op(*svc));
        // An empty list means that the marker must be the very next line.
        expectLines({});
        // A refused command must not start collecting replies either, or notices that arrive
        // afterwards would be taken for its answer.
        QVERIFY(!svc->pendingServerInfo());
    }

    // Offline, a user's command that cannot be written says so in its chat.
    void unsentCommandIsReportedInItsChat()
    {
        // Never connected, although the peer is listening: every command below fails for lack of a
        // connection.
        svc = makeService();
        // The failure is shown in the command's own chat, so that chat has to exist first.
        svc->ensureChat(QStringLiteral("#sala"));
        QList<ChatMessage> shown;
        svc->messageListeners.add([&](const ChatMessage &m) { shown.append(m); });
        QVERIFY(!svc->kick(QStringLiteral("#sala"), QStringLiteral("Bob")));
        QVERIFY(!svc->requestNames(QStringLiteral("#otra"))); // no chat: nothing to show
        QVERIFY(!svc->setAway(QStringLiteral("fuera")));
        // Three commands failed but one message appears: "#otra" has no chat here, and AWAY
        // belongs to no channel.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].isSystem);
        QCOMPARE(shown[0].channel, QStringLiteral("#sala"));
        QCOMPARE(shown[0].message,
                 QStringLiteral("⚠️ No se pudo enviar el comando: KICK #sala Bob"));
        // An away the server never heard of changes nothing here.
        QVERIFY(!svc->getUser(QStringLiteral("Ana")));
        QVERIFY(!svc->changeNick(QStringLiteral("Anabel")));
        // The failed change left no trace, so a later registration would not ask for a nick the
        // user never got to send.
        QVERIFY(svc->requestedNick().isEmpty());
    }

    // ---- Away ----

    void awayUpdatesOwnRecordAndListeners_data()
    {
        // The optionals separate "no text" from "empty text". Only the second falls back on the
        // default message, and only a default that is not empty makes the user away.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("defaultText");
        QTest::addColumn<bool>("away");
        QTest::addColumn<std::optional<QString>>("message");
        const std::optional<QString> none;
        QTest::newRow("text") << std::optional<QString>(QStringLiteral("Comiendo")) << none << true
                              << std::optional<QString>(QStringLiteral("Comiendo"));
        QTest::newRow("empty with default")
            << std::optional<QString>(QString())
            << std::optional<QString>(QStringLiteral("Ocupado")) << true
            << std::optional<QString>(QStringLiteral("Ocupado"));
        QTest::newRow("empty, empty default") << std::optional<QString>(QString())
                                              << std::optional<QString>(QString()) << false << none;
        // A default is set here, yet calling without a text means coming back, so it is ignored.
        QTest::newRow("no text, default unused")
            << none << std::optional<QString>(QStringLiteral("Ocupado")) << false << none;
    }
    void awayUpdatesOwnRecordAndListeners()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, defaultText);
        QFETCH(bool, away);
        QFETCH(std::optional<QString>, message);
        connectWith();
        QList<AwayEvent> awayEvents;
        QList<IRCUser> users;
        svc->ownAwayListeners.add([&](bool a, const std::optional<QString> &m) {
            awayEvents.append({a, m});
        });
        svc->userInfoListeners.add([&](const IRCUser &u) { users.append(u); });
        // Set before the call, because setAway() picks its text at that moment.
        svc->defaultAwayMessage = defaultText;
        QVERIFY(svc->setAway(text));
        // No events are processed between the call and this check, so setAway() itself told the
        // listeners; the server's reply is not needed. The parentheses protect the commas of the
        // braces from the macro.
        QCOMPARE(awayEvents, (QList<AwayEvent>{{away, message}}));
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0].nick, QStringLiteral("Ana"));
        QVERIFY(users[0].channels.isEmpty());
        // Asked for in lower case on purpose: looking up a user does not depend on case.
        const std::optional<IRCUser> own = svc->getUser(QStringLiteral("ana"));
        QVERIFY(own);
        QCOMPARE(own->isAway, away);
        QCOMPARE(own->awayMessage, message);
    }

    // The server's 306 keeps the text we set; a later away replaces it.
    void awayTextSurvivesTheServersConfirmation()
    {
        connectWith();
        QList<AwayEvent> awayEvents;
        svc->ownAwayListeners.add([&](bool a, const std::optional<QString> &m) {
            awayEvents.append({a, m});
        });
        // Each setAway() reports once by itself and once more when 306 arrives. 306 carries no
        // away text, so the second report must reuse the stored one.
        QVERIFY(svc->setAway(QStringLiteral("Comiendo")));
        QVERIFY(peer->waitForLine(QStringLiteral("AWAY :Comiendo")));
        peer->send(QStringLiteral(":peer.test 306 Ana :You have been marked as being away"));
        sync();
        QVERIFY(svc->setAway(QStringLiteral("Durmiendo")));
        peer->send(QStringLiteral(":peer.test 306 Ana :You have been marked as being away"));
        sync();
        QVERIFY(svc->clearAway());
        // Adds no event: clearAway() has already reported the return, which keeps the total at two
        // times two plus one, five.
        peer->send(QStringLiteral(":peer.test 305 Ana :You are no longer marked as being away"));
        sync();
        const std::optional<QString> comiendo(QStringLiteral("Comiendo"));
        const std::optional<QString> durmiendo(QStringLiteral("Durmiendo"));
        QCOMPARE(awayEvents, (QList<AwayEvent>{{true, comiendo},
                                               {true, comiendo},
                                               {true, durmiendo},
                                               {true, durmiendo},
                                               {false, std::nullopt}}));
        QVERIFY(!svc->getUser(QStringLiteral("Ana"))->isAway);
    }

    // ---- Nick ----

    void nickChangeBecomesTheRequestedNick()
    {
        connectWith();
        QStringList ownNicks;
        svc->ownNickListeners.add([&](const QString &n) { ownNicks.append(n); });
        QVERIFY(svc->changeNick(QStringLiteral("Anabel")));
        // Known at once, while nick() keeps the old value until the server's NICK arrives. A
        // refusal that comes in between is answered from this value.
        QCOMPARE(svc->requestedNick(), QStringLiteral("Anabel"));
        QCOMPARE(svc->nick(), QStringLiteral("Ana")); // until the server agrees
        QVERIFY(logged.contains(
            QStringLiteral("🔄 [IRCService] Cambiando nick de \"Ana\" a \"Anabel\"")));
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Anabel")));
        peer->send(QStringLiteral(":Ana!a@h NICK :Anabel"));
        QTRY_COMPARE(svc->nick(), QStringLiteral("Anabel"));
        // The listeners hear of the change once, when the server confirms it and not when it was
        // asked for.
        QCOMPARE(ownNicks, QStringList{QStringLiteral("Anabel")});
        // A nick in use now gives alternatives of the new one.
        QVERIFY(svc->changeNick(QStringLiteral("Tomado")));
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Tomado")));
        // 433 names the current nick first and then the refused one. The next attempt adds a digit
        // to the refused nick, "Tomado" to "Tomado1", and does not go back to an alternative of
        // "Ana".
        peer->send(QStringLiteral(":peer.test 433 Anabel Tomado :Nickname is already in use"));
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Tomado1")));
    }

    void nickDialog_data()
    {
        // The typed text has three outcomes: a new nick is sent and closes the dialog, the current
        // nick closes it silently, and an unusable one keeps it open with a notice.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("line");
        QTest::newRow("new nick") << QStringLiteral(" Anabel ") << true
                                  << QStringLiteral("Cambiando nick a Anabel...")
                                  << QStringLiteral("NICK Anabel");
        // Nothing to send and nothing to complain about, so both the notice and the line are
        // empty.
        QTest::newRow("same nick") << QStringLiteral("Ana") << true << QString() << QString();
        QTest::newRow("empty") << QStringLiteral("   ") << false
                               << QStringLiteral("Por favor ingresa un nick válido") << QString();
        QTest::newRow("two words")
            << QStringLiteral("Ana Bel") << false
            << QStringLiteral("Por favor ingresa un nick válido") << QString();
    }
    void nickDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(QString, notice);
        QFETCH(QString, line);
        connectWith();
        const IRCService::NickDialogOutcome outcome = svc->submitNickDialog(typed);
        QCOMPARE(outcome.closeDialog, closes);
        // A row without a line expects "not sent", even where the dialog closes.
        QCOMPARE(outcome.sent, !line.isEmpty());
        QCOMPARE(outcome.notice, notice);
        // The notice's time goes with its text: 2000 ms when there is one, 0 when there is none.
        QCOMPARE(outcome.noticeMs, notice.isEmpty() ? 0 : 2000);
        expectLines(line.isEmpty() ? QStringList() : QStringList{line});
    }

    // ---- Part ----

    void partForgetsTheChannel_data()
    {
        // Both rows lose the channel in the same way. Only the default channel is also remembered
        // as closed by hand, since it is the one the service joins without being asked.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("closedByHand");
        QTest::newRow("default channel") << QStringLiteral("#parlanet") << true;
        QTest::newRow("other channel") << QStringLiteral("#sala") << false;
    }
    void partForgetsTheChannel()
    {
        QFETCH(QString, channel);
        QFETCH(bool, closedByHand);
        connectWith();
        // Goes through a real join so that there is something to forget: the chat, the joined
        // mark, the current channel and the entry for reconnecting.
        svc->joinChannel(channel);
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN ") + channel));
        peer->send(QStringLiteral(":Ana!a@h JOIN ") + channel);
        peer->send(QStringLiteral(":peer.test 353 Ana = %1 :Ana Bob").arg(channel));
        peer->send(QStringLiteral(":peer.test 366 Ana %1 :End of /NAMES list.").arg(channel));
        QTRY_VERIFY(svc->joinedChannels().contains(channel));
        QCOMPARE(svc->currentChannel(), channel);
        QVERIFY(svc->restoreChannels().contains(channel));
        // Asked without "#" and in capitals, "SALA" for "#sala"; the name is normalised before the
        // lookup.
        QVERIFY(svc->isJoinedChannel(channel.mid(1).toUpper()));

        QStringList told;
        // Added after the join, so what it collects comes from leaving.
        svc->channelListeners.add([&](const QString &c) { told.append(c); });
        QVERIFY(svc->partChannel(channel.toUpper()));
        // Checked straight after the call, with no event processed in between: the local state
        // goes before the server has confirmed anything.
        QVERIFY(!svc->chat(channel));
        QVERIFY(!svc->joinedChannels().contains(channel));
        QVERIFY(!svc->restoreChannels().contains(channel));
        // This was the only channel, so no other one can take its place as current.
        QVERIFY(!svc->currentChannel());
        QVERIFY(told.contains(channel));
        QCOMPARE(svc->closedChannels().contains(channel), closedByHand);
        QVERIFY(logged.contains(
            QStringLiteral("🚪 [IRC] partChannel(%1): canal local eliminado=true").arg(channel)));
        QVERIFY(peer->waitForLine(QStringLiteral("PART ") + channel));
        // The server's confirmation finds nothing left to remove.
        peer->send(QStringLiteral(":Ana!a@h PART ") + channel);
        // Once the peer has its answer, the echoed PART has been handled, and a chat brought back
        // by it would show.
        sync();
        QVERIFY(!svc->chat(channel));
        QVERIFY(!svc->isJoinedChannel(channel));
    }

    // After a reconnect, a parted channel is not joined again, the default one by the welcome
    // either; a channel still joined is.
    void partedChannelIsNotRejoined_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("default channel") << QStringLiteral("#parlanet");
        QTest::newRow("other channel") << QStringLiteral("#sala");
    }
    void partedChannelIsNotRejoined()
    {
        QFETCH(QString, channel);
        peer->autoRegister();
        svc = makeService();
        // The default channel must be joined by the service itself here, because one row checks
        // that the welcome after a reconnect does not do it again.
        svc->autoJoinDefaultChannel = true;
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #parlanet")));
        peer->send(QStringLiteral(":Ana!a@h JOIN #parlanet"));
        // Joins the two other channels, with the peer confirming each one. "#otra" is parted in
        // neither row and serves as the counter-check.
        for (const QString &other : {QStringLiteral("#sala"), QStringLiteral("#otra")}) {
            svc->joinChannel(other);
            peer->send(QStringLiteral(":Ana!a@h JOIN ") + other);
        }
        QTRY_VERIFY(svc->isJoinedChannel(QStringLiteral("#otra")));
        QTRY_VERIFY(svc->isJoinedChannel(QStringLiteral("#sala")));
        QVERIFY(svc->partChannel(channel));
        // The connection is cut only after the PART has arrived, so leaving is complete on both
        // sides.
        QVERIFY(peer->waitForLine(QStringLiteral("PART ") + channel));

        peer->disconnectClient();
        // The second connection is the service's own reconnect; the test does not ask for it.
        QVERIFY(peer->waitForConnectionCount(2));
        // Seeing this JOIN shows that restoring channels has begun, so a missing one is not just a
        // reconnect that did nothing.
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #otra")));
        // An absent line can be judged only after it had time to come: 4 steps of 30 ms plus 2
        // default delays of 30 ms make 180 ms.
        QTest::qWait(fastTimings().restoreJoinStepMs * 4 + fastTimings().defaultJoinDelayMs * 2);
        const QStringList joins =
            peer->received().filter(QRegularExpression(QStringLiteral("^JOIN ")));
        QVERIFY2(!joins.contains(QStringLiteral("JOIN ") + channel), qPrintable(joins.join(u'|')));
        // The mark for a channel closed by hand has survived the reconnect, and it exists for the
        // default channel alone.
        QCOMPARE(svc->closedChannels().contains(channel), channel == QLatin1String("#parlanet"));
    }

    // ---- Kick, bans, names ----

    void kickRemovesTheMemberLocally()
    {
        connectWith();
        joinSala();
        QStringList told;
        svc->channelListeners.add([&](const QString &c) { told.append(c); });
        // Given as "bob" while the list holds "Bob": the member is found regardless of case, but
        // the line sent keeps what was typed.
        QVERIFY(svc->kick(QStringLiteral("#sala"), QStringLiteral("bob"), QStringLiteral("spam")));
        // No reply is awaited here, so the member has gone from the local list by the time kick()
        // returns.
        QVERIFY(!svc->chat(QStringLiteral("#sala"))->users.contains(QStringLiteral("Bob")));
        QVERIFY(svc->chat(QStringLiteral("#sala"))->users.contains(QStringLiteral("eva")));
        // One removal, one notification.
        QCOMPARE(told, QStringList{QStringLiteral("#sala")});
        expectLines({QStringLiteral("KICK #sala bob :spam")});
        // A kick in a channel we do not hold only sends.
        QVERIFY(svc->kick(QStringLiteral("#otra"), QStringLiteral("bob")));
        QVERIFY(!svc->chat(QStringLiteral("#otra")));
        expectLines({QStringLiteral("KICK #otra bob")});
    }

    void banListStartsFromEmpty()
    {
        connectWith();
        joinSala();
        // Puts an old ban into the list, so the test can tell a list that was emptied from one
        // that was added to.
        peer->send(QStringLiteral(":peer.test 367 Ana #sala *!*@viejo.example op 1700000000"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#sala"))->bans.size(), 1);
        // -1 means "not told yet". The listener records just its first call, so later changes
        // cannot overwrite the value.
        int bansWhenTold = -1;
        svc->channelListeners.add([&](const QString &c) {
            if (c == QLatin1String("#sala") && bansWhenTold < 0)
                bansWhenTold = int(svc->chat(c)->bans.size());
        });
        QVERIFY(svc->requestBanList(QStringLiteral("SALA")));
        // 0 shows two things: the listener was called, and the old ban had gone by then. It would
        // read 1 if the list were cleared after telling.
        QCOMPARE(bansWhenTold, 0);
        expectLines({QStringLiteral("MODE #sala +b")});
        peer->send(QStringLiteral(":peer.test 367 Ana #sala *!*@nuevo.example op 1700000100"));
        peer->send(QStringLiteral(":peer.test 368 Ana #sala :End of channel ban list"));
        QTRY_COMPARE(svc->chat(QStringLiteral("#sala"))->bans.size(), 1);
        // The size was 1 before the request as well, so it is the mask that proves the
        // replacement.
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->bans[0].mask,
                 QStringLiteral("*!*@nuevo.example"));
    }

    void namesRequestIsLoggedAndItsReplyFillsTheChannel()
    {
        connectWith();
        joinSala();
        // Typed without "#" and with a capital; the log, the line sent and the chat all use
        // "#sala".
        QVERIFY(svc->requestNames(QStringLiteral("Sala")));
        QVERIFY(logged.contains(
            QStringLiteral("👥 [IRCService] Solicitando lista de usuarios de #sala")));
        expectLines({QStringLiteral("NAMES #sala")});
        // zoe was not in the list that joinSala() sent, so finding her means that this reply was
        // read.
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :@Ana Bob eva +zoe"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QTRY_VERIFY(svc->chat(QStringLiteral("#sala"))->users.contains(QStringLiteral("zoe")));
    }

    // ---- Ignoring ----

    void ignoredNickIsStoredLowerAndItsPrivatesDropped()
    {
        connectWith();
        // One nick in three shapes: stored as "bob", recognised as "Bob", and sent as "BoB",
        // trimmed but in its typed case.
        QVERIFY(svc->ignoreUser(QStringLiteral("  BoB ")));
        QVERIFY(svc->ignoredNicks().contains(QStringLiteral("bob")));
        QVERIFY(svc->isIgnored(QStringLiteral("Bob")));
        expectLines({QStringLiteral("MODE BoB +b"), QStringLiteral("IGNORE BoB")});

        QList<ChatMessage> received;
        // Keeps just lines from Bob, so system lines of the service do not count as a message that
        // got through.
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.nick == QLatin1String("Bob"))
                received.append(m);
        });
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG Ana :hola"));
        // The automatic answer shows that the message has been handled. Checking the list before
        // it would pass even if the message were merely late.
        QVERIFY(peer->waitForLine(QStringLiteral("NOTICE Bob :Este usuario tiene protegido")));
        QVERIFY(received.isEmpty());

        // Yet another spelling, to show that removing does not depend on case either.
        QVERIFY(svc->unignoreUser(QStringLiteral("bOb")));
        QVERIFY(!svc->isIgnored(QStringLiteral("bob")));
        expectLines({QStringLiteral("MODE bOb -b"), QStringLiteral("UNIGNORE bOb")});
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG Ana :otra vez"));
        // The same kind of message now gets through, so it was the ignore entry that held the
        // first one back.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].message, QStringLiteral("otra vez"));
    }

    void ignoreAllPrivatesSwitch()
    {
        connectWith();
        // Holds back private messages from everyone; Eva is not in the list of ignored nicks.
        svc->setIgnoreAllPrivates(true);
        QVERIFY(svc->ignoreAllPrivateMessages);
        QVERIFY(logged.contains(QStringLiteral("🚫 [IRCService] Ignorar todos los privados: true")));
        QList<ChatMessage> received;
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.nick == QLatin1String("Eva"))
                received.append(m);
        });
        peer->send(QStringLiteral(":Eva!e@h PRIVMSG Ana :hola"));
        // As with a single ignored nick, the notice is awaited first, so that the empty list means
        // "dropped" and not "still to come".
        QVERIFY(peer->waitForLine(QStringLiteral("NOTICE Eva :Este usuario tiene protegido")));
        QVERIFY(received.isEmpty());
        svc->setIgnoreAllPrivates(false);
        QVERIFY(
            logged.contains(QStringLiteral("🚫 [IRCService] Ignorar todos los privados: false")));
        peer->send(QStringLiteral(":Eva!e@h PRIVMSG Ana :¿me lees?"));
        QTRY_COMPARE(received.size(), 1);
    }

    // ---- METADATA ----

    void metadataListIsOneQueryPerTarget()
    {
        connectWith({QStringLiteral("draft/metadata-2")});
        // The open query is remembered by nick without regard to case, so "bob" counts as the same
        // target and returns false without sending.
        QVERIFY(svc->listMetadata(QStringLiteral("Bob")));
        QVERIFY(!svc->listMetadata(QStringLiteral("bob"))); // its answer is still awaited
        expectLines({QStringLiteral("METADATA Bob LIST")});
        peer->send(QStringLiteral(":peer.test 761 Ana Bob color * :#ff0000"));
        // 762 closes the answer. Only then may the same target be asked again, which the second
        // LIST below relies on.
        peer->send(QStringLiteral(":peer.test 762 Ana Bob :end of metadata"));
        // Stored under the nick in lower case, although the server wrote "Bob".
        QTRY_COMPARE(svc->metadata().value(QStringLiteral("bob")).value(QStringLiteral("color")),
                     QStringLiteral("#ff0000"));
        QVERIFY(svc->listMetadata(QStringLiteral("Bob")));
        expectLines({QStringLiteral("METADATA Bob LIST")});
    }

    // ---- NickServ STATUS ----

    void nickStatusQuery()
    {
        connectWith();
        // waitFor() keeps the event loop running until the task ends, so the peer can answer
        // within the call.
        auto status = [this](const QString &nick) {
            return QCoro::waitFor(svc->queryNickStatus(nick));
        };
        // The rule captures the nick and puts it back where \\1 stands: asking for Bob is answered
        // with "STATUS Bob 3 Bob", which yields 3. The nick in the pattern is free of blanks, so
        // the request must have been trimmed.
        peer->replyTo(QRegularExpression(QStringLiteral("^PRIVMSG nick :STATUS (\\S+)$")),
                      {QStringLiteral(":nick!s@services NOTICE Ana :STATUS \\1 3 \\1")});
        QCOMPARE(status(QStringLiteral(" Bob ")), std::optional<int>(3));
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG nick :STATUS Bob")));
        // Without its rule the peer stays silent, and the next query runs into
        // nickStatusTimeoutMs, 300 ms here.
        peer->clearRules();
        // No answer: none once its time is up.
        QCOMPARE(status(QStringLiteral("Eva")), std::optional<int>());
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG nick :STATUS Eva")));
    }

    // ---- Server information: collection ----

    void serverReplyEndsAtItsLastLine_data()
    {
        // Each reply ends with the numeric that closes it for that command. The expected lines
        // drop the prefix, the numeric and our nick, and join the remaining parameters with a
        // blank. Pure end markers such as 376 are not delivered.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("lines");
        using S = IRCService;
        QTest::newRow("motd") << Op([](S &s) { return s.requestMotd(); })
                              << QStringList{":peer.test 375 Ana :- peer.test Message of the Day",
                                             ":peer.test 372 Ana :- Bienvenidos",
                                             ":peer.test 376 Ana :End of /MOTD command."}
                              << QStringList{"- peer.test Message of the Day", "- Bienvenidos"};
        // 422 is content and end at once: its text is delivered, and nothing more is awaited.
        QTest::newRow("no motd") << Op([](S &s) { return s.requestMotd(); })
                                 << QStringList{":peer.test 422 Ana :MOTD File is missing"}
                                 << QStringList{"MOTD File is missing"};
        // A one-line reply, closed by the very numeric that carries it.
        QTest::newRow("time") << Op([](S &s) { return s.requestTime(); })
                              << QStringList{":peer.test 391 Ana peer.test :Lunes 10:00"}
                              << QStringList{"peer.test Lunes 10:00"};
        // Five numerics form one reply and the last, 266, closes it. "254 Ana 3 :channels formed"
        // shows the joining: "3 channels formed".
        QTest::newRow("lusers")
            << Op([](S &s) { return s.requestLusers(); })
            << QStringList{":peer.test 251 Ana :There are 2 users",
                           ":peer.test 254 Ana 3 :channels formed",
                           ":peer.test 255 Ana :I have 2 clients",
                           ":peer.test 265 Ana :Current local users: 2  Max: 2",
                           ":peer.test 266 Ana :Current global users: 2  Max: 2"}
            << QStringList{"There are 2 users", "3 channels formed", "I have 2 clients",
                           "Current local users: 2  Max: 2", "Current global users: 2  Max: 2"};
        // There is no separate end marker: 259 closes the reply and its text is still delivered.
        // 258 is left out, so the end does not depend on having seen each numeric.
        QTest::newRow("admin") << Op([](S &s) { return s.requestAdmin(); })
                               << QStringList{":peer.test 256 Ana peer.test :Administrative info",
                                              ":peer.test 257 Ana :Name: Admin",
                                              ":peer.test 259 Ana :Email: a@peer.test"}
                               << QStringList{"peer.test Administrative info", "Name: Admin",
                                              "Email: a@peer.test"};
        QTest::newRow("version") << Op([](S &s) { return s.requestVersion(); })
                                 << QStringList{":peer.test 351 Ana Peer-1.0 peer.test :beta"}
                                 << QStringList{"Peer-1.0 peer.test beta"};
        // Servers number the MAP reply in two ways. This one uses 006 for the lines and 007 for
        // the end; the next row uses 015, 018 and 017.
        QTest::newRow("map, first form")
            << Op([](S &s) { return s.requestMap(); })
            << QStringList{":peer.test 006 Ana :peer.test (5)", ":peer.test 007 Ana :End of /MAP"}
            << QStringList{"peer.test (5)"};
        QTest::newRow("map, second form")
            << Op([](S &s) { return s.requestMap(); })
            << QStringList{":peer.test 015 Ana :peer.test 2 [50%]",
                           ":peer.test 015 Ana :`-hub.test 2 [50%]",
                           ":peer.test 018 Ana :2 servers and 4 users",
                           ":peer.test 017 Ana :End of /MAP"}
            << QStringList{"peer.test 2 [50%]", "`-hub.test 2 [50%]", "2 servers and 4 users"};
        QTest::newRow("links") << Op([](S &s) { return s.requestLinks(); })
                               << QStringList{":peer.test 364 Ana hub.test peer.test :1 Hub",
                                              ":peer.test 365 Ana * :End of /LINKS list."}
                               << QStringList{"hub.test peer.test 1 Hub"};
        QTest::newRow("stats") << Op([](S &s) { return s.requestStats(QStringLiteral("u")); })
                               << QStringList{":peer.test 242 Ana :Server up 3 days",
                                              ":peer.test 219 Ana u :End of /STATS report"}
                               << QStringList{"Server up 3 days"};
        // 421 names the unknown command, and because that is the one being waited for, it ends the
        // request. With another name it is left out, as otherRepliesStayOutOfTheCollection()
        // shows.
        QTest::newRow("trace unknown here")
            << Op([](S &s) { return s.requestTrace(QStringLiteral("Bob")); })
            << QStringList{":peer.test 421 Ana TRACE :Unknown command"}
            << QStringList{"TRACE Unknown command"};
        // A refusal for lack of rights closes the request as well, so the user sees the reason
        // without waiting for a timer.
        QTest::newRow("not an operator") << Op([](S &s) { return s.requestLinks(); })
                                         << QStringList{":peer.test 481 Ana :Permission Denied"}
                                         << QStringList{"Permission Denied"};
    }
    void serverReplyEndsAtItsLastLine()
    {
        QFETCH(Op, op);
        QFETCH(QStringList, reply);
        QFETCH(QStringList, lines);
        connectWith();
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(op(*svc));
        // The request counts as open as soon as the command is sent, so a quick reply cannot
        // arrive before the service is ready for it.
        QVERIFY(svc->pendingServerInfo());
        // Waits until the command has reached the peer; the reply goes out after it, as from a
        // real server.
        QVERIFY(peer->waitForLine(QString()));
        for (const QString &line : reply)
            peer->send(line);
        sync();
        // At once, long before any time-out.
        QCOMPARE(delivered, QList<QStringList>{lines});
        // Closed together with the delivery, which leaves the service free for the next request.
        QVERIFY(!svc->pendingServerInfo());
    }

    // Replies to other commands are not taken while a request waits.
    void otherRepliesStayOutOfTheCollection()
    {
        connectWith();
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(svc->requestMotd());
        // Sends commands of its own while MOTD waits, without taking its place; the 421 about
        // IGNORE is the kind of answer they can bring.
        QVERIFY(svc->ignoreUser(QStringLiteral("Bob")));
        peer->send(QStringLiteral(":peer.test 372 Ana :- uno"));
        peer->send(QStringLiteral(":peer.test 421 Ana IGNORE :Unknown command"));
        // 461 names KICK, which is not the waiting command either.
        peer->send(QStringLiteral(":peer.test 461 Ana KICK :Not enough parameters"));
        peer->send(QStringLiteral(":peer.test 372 Ana :- dos"));
        peer->send(QStringLiteral(":peer.test 376 Ana :End of /MOTD command."));
        QTRY_COMPARE(delivered.size(), 1);
        // The two foreign errors came between these lines and neither interrupted the reply nor
        // entered it.
        QCOMPARE(delivered[0], (QStringList{"- uno", "- dos"}));
        // Its time-out, later, delivers nothing more.
        QTest::qWait(fastTimings().serverReplyLimitMs + 100);
        QCOMPARE(delivered.size(), 1);
    }

    void rehashWithoutEndReplyEndsAtItsTimer_data()
    {
        // REHASH has no closing numeric. Unless a notice says that it is completed, the reply is
        // delivered when its timer runs out. The third column says whether that happens early.
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("early");
        // Even silence ends in a delivery, with an empty list, so whoever waits is not left
        // hanging.
        QTest::newRow("nothing") << QStringList() << QStringList() << false;
        // "Successfully rehashed" does not end the reply; the row after it shows the word that
        // does, "completed".
        QTest::newRow("numeric and notice")
            << QStringList{":peer.test 382 Ana peer.conf :Rehashing",
                           ":peer.test NOTICE Ana :*** Successfully rehashed server."}
            << QStringList{"peer.conf Rehashing", "*** Successfully rehashed server."} << false;
        QTest::newRow("completed notice")
            << QStringList{":peer.test NOTICE Ana :*** Loading configuration...",
                           ":peer.test NOTICE Ana :*** Rehash completed"}
            << QStringList{"*** Loading configuration...", "*** Rehash completed"} << true;
    }
    void rehashWithoutEndReplyEndsAtItsTimer()
    {
        QFETCH(QStringList, reply);
        QFETCH(QStringList, lines);
        QFETCH(bool, early);
        connectWith();
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(svc->sendRehash());
        QVERIFY(peer->waitForLine(QStringLiteral("REHASH")));
        for (const QString &line : reply)
            peer->send(line);
        sync();
        // sync() returns well before the 300 ms timer, so a delivery at this point can come only
        // from the closing notice.
        QCOMPARE(delivered.size(), early ? 1 : 0);
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0], lines);
        QVERIFY(!svc->pendingServerInfo());
    }

    // A command that waits for an end reply that never comes still ends.
    void commandWithoutEndReplyEndsAtTheLimit()
    {
        connectWith();
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(svc->requestLinks());
        peer->send(QStringLiteral(":peer.test 364 Ana hub.test peer.test :1 Hub"));
        sync();
        // Sleeps 300 + 100 = 400 ms, past the short timer that LINKS must not use and still short
        // of the 600 ms limit.
        QTest::qWait(fastTimings().serverReplyMs + 100);
        QVERIFY(delivered.isEmpty());
        QTRY_COMPARE(delivered.size(), 1);
        // What had arrived by the limit is delivered, although 365 never came.
        QCOMPARE(delivered[0], QStringList{"hub.test peer.test 1 Hub"});
        // Over: our notices are chat lines again.
        QList<ChatMessage> received;
        svc->messageListeners.add([&](const ChatMessage &m) { received.append(m); });
        // During a collection a notice would be taken into the reply; now it must come out as a
        // message.
        peer->send(QStringLiteral(":Bob!b@h NOTICE Ana :hola"));
        QTRY_COMPARE(received.size(), 1);
    }

    // Two commands in quick succession: one delivery, the second's lines, to every listener.
    void laterCommandTakesOver()
    {
        connectWith();
        // Made before the first command and still waiting when the second one takes over; it has
        // to end all the same.
        ServerInfoResult first(*svc, ServerInfoResult::titleFor(QStringLiteral("REHASH")));
        QVERIFY(svc->sendRehash());
        ServerInfoResult second(*svc, ServerInfoResult::titleFor(QStringLiteral("TIME")));
        QVERIFY(svc->requestTime());
        // There is one open request at a time, and the newer one replaces the older.
        QCOMPARE(svc->pendingServerInfo(), QStringLiteral("TIME"));
        QSignalSpy firstDone(&first, &ServerInfoResult::finished);
        QSignalSpy secondDone(&second, &ServerInfoResult::finished);
        // Half of the 300 ms timer. The notice then falls well inside the collection.
        QTest::qWait(fastTimings().serverReplyMs / 2);
        peer->send(QStringLiteral(":peer.test NOTICE Ana :*** Rehashing"));
        // The peer sends no 391, so the timer ends the TIME request.
        QTRY_COMPARE(secondDone.size(), 1);
        QCOMPARE(firstDone.size(), 1);
        // A delivery goes to every listener and does not say which command it belongs to, so both
        // views get the same lines.
        QCOMPARE(first.lines(), QStringList{"*** Rehashing"});
        QCOMPARE(second.lines(), QStringList{"*** Rehashing"});
        QVERIFY(!first.timedOut());
        QCOMPARE(first.title(), QStringLiteral("Recarga de Configuración"));
        QCOMPARE(second.title(), QStringLiteral("Hora del Servidor"));
        // Both views removed themselves on finishing; a leftover listener would receive the
        // replies of later commands.
        QVERIFY(svc->serverReplyListeners.isEmpty());
    }

    void operatorCommandsWithTimersCollect_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("timerMs");
        using S = IRCService;
        const IRCTimings t = fastTimings();
        // The one row with the longer timer, 400 ms; the other three use 300.
        QTest::newRow("connect") << Op([](S &s) {
            return s.serverConnect(QStringLiteral("hub.test"), 7000);
        }) << QStringLiteral("CONNECT")
                                 << t.serverConnectReplyMs;
        QTest::newRow("die") << Op([](S &s) { return s.serverDie(QStringLiteral("ya")); })
                             << QStringLiteral("DIE") << t.serverReplyMs;
        QTest::newRow("restart") << Op([](S &s) { return s.serverRestart(); })
                                 << QStringLiteral("RESTART") << t.serverReplyMs;
        QTest::newRow("squit") << Op([](S &s) { return s.serverSquit(QStringLiteral("hub.test")); })
                               << QStringLiteral("SQUIT") << t.serverReplyMs;
    }
    void operatorCommandsWithTimersCollect()
    {
        QFETCH(Op, op);
        QFETCH(QString, command);
        QFETCH(int, timerMs);
        connectWith();
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(op(*svc));
        QCOMPARE(svc->pendingServerInfo(), command);
        QVERIFY(peer->waitForLine(command));
        // A notice that matches no end pattern: it is collected, but the timer must still run its
        // course.
        peer->send(QStringLiteral(":peer.test NOTICE Ana :*** %1: no such server").arg(command));
        sync();
        // Half of the row's own timer, 200 ms for CONNECT and 150 for the rest, so an early
        // delivery would show.
        QTest::qWait(timerMs / 2);
        QVERIFY(delivered.isEmpty());
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0], QStringList{QStringLiteral("*** %1: no such server").arg(command)});
        QVERIFY(!svc->pendingServerInfo());
    }

    // ---- Server information: the result view ----

    void resultViewShowsTheReply()
    {
        connectWith();
        QVERIFY(svc->requestMotd());
        // Created after the request and still in time, because no reply is read until the event
        // loop runs. The title is found from a lower-case name.
        ServerInfoResult result(*svc, ServerInfoResult::titleFor(QStringLiteral("motd")));
        QSignalSpy done(&result, &ServerInfoResult::finished);
        // The view listens from its construction on and gives the place up when it finishes.
        QCOMPARE(svc->serverReplyListeners.size(), 1);
        peer->send(QStringLiteral(":peer.test 372 Ana :[info] Módulo cargado"));
        peer->send(QStringLiteral(":peer.test 372 Ana :[error] fallo al abrir"));
        peer->send(QStringLiteral(":peer.test 372 Ana :config loaded"));
        peer->send(QStringLiteral(":peer.test 376 Ana :End"));
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(result.isFinished());
        QVERIFY(!result.timedOut());
        QCOMPARE(result.title(), QStringLiteral("Mensaje del Día"));
        using Row = ServerInfoResult::Row;
        using Icon = ServerInfoResult::Icon;
        // The tag is cut off and decides the icon. The third line has none, and there the word
        // "loaded" makes it a success.
        QCOMPARE(result.rows(), (QList<Row>{{QStringLiteral("Módulo cargado"), Icon::Info},
                                            {QStringLiteral("fallo al abrir"), Icon::Error},
                                            {QStringLiteral("config loaded"), Icon::Success}}));
        QCOMPARE(svc->serverReplyListeners.size(), 0);
    }

    // "No se recibieron resultados": whether nothing came or nothing could come.
    void resultViewWithoutLines_data()
    {
        // Covers two ways to end empty: the service's timer with no lines collected, and a command
        // that could not be sent at all.
        QTest::addColumn<bool>("connected");
        QTest::newRow("silent server") << true;
        QTest::newRow("not connected") << false;
    }
    void resultViewWithoutLines()
    {
        QFETCH(bool, connected);
        if (connected)
            connectWith();
        else
            svc = makeService();
        // False without a connection, so no request is open and the view cannot count on a
        // delivery from one. It must finish all the same.
        QCOMPARE(svc->sendRehash(), connected);
        ServerInfoResult result(*svc, ServerInfoResult::titleFor(QStringLiteral("REHASH")));
        QSignalSpy done(&result, &ServerInfoResult::finished);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!result.hasResults());
        QCOMPARE(ServerInfoResult::noResultsText(), QStringLiteral("No se recibieron resultados"));
        QVERIFY(!svc->pendingServerInfo());
        QCOMPARE(svc->serverReplyListeners.size(), 0);
    }

    // Its own time-out when no reply can reach it, and no call once cancelled or destroyed.
    void resultViewAlwaysEnds()
    {
        connectWith();
        {
            // Made before its request, in the same turn.
            ServerInfoResult early(*svc, QStringLiteral("x"));
            // Set up before the request, since a signal emitted earlier would be missed.
            QSignalSpy done(&early, &ServerInfoResult::finished);
            QVERIFY(svc->requestLinks());
            peer->send(QStringLiteral(":peer.test 365 Ana * :End of /LINKS list."));
            QTRY_COMPARE(done.size(), 1);
            // It finished through the reply, not through its own time-out.
            QVERIFY(!early.timedOut());
        }
        {
            // A service of its own, because this block destroys it while a view still listens.
            auto service = makeService();
            ServerInfoResult orphan(*service, QStringLiteral("x"));
            QSignalSpy done(&orphan, &ServerInfoResult::finished);
            QVERIFY(service->requestMotd() == false);
            service.reset(); // the service goes before it could answer
            // With the service gone, the view's own timer has to end it, after 900 ms here. It
            // must not touch the destroyed service when it does.
            QTRY_COMPARE(done.size(), 1);
            QVERIFY(orphan.timedOut());
        }
        {
            QVERIFY(svc->requestMotd());
            ServerInfoResult cancelled(*svc, QStringLiteral("x"));
            QSignalSpy done(&cancelled, &ServerInfoResult::finished);
            cancelled.cancel();
            // Cancelling takes the listener out at once, without waiting for the request to end.
            QCOMPARE(svc->serverReplyListeners.size(), 0);
            // The service's request is still open after the view was cancelled. This reply closes
            // it, so the next block starts clean.
            peer->send(QStringLiteral(":peer.test 376 Ana :End"));
            sync();
            // 900 + 100 ms outlast the view's time-out, so neither the reply nor the timer may
            // report after cancelling.
            QTest::qWait(fastTimings().serverResultTimeoutMs + 100);
            QCOMPARE(done.size(), 0);
        }
        {
            QVERIFY(svc->requestMotd());
            auto gone = std::make_unique<ServerInfoResult>(*svc, QStringLiteral("x"));
            QCOMPARE(svc->serverReplyListeners.size(), 1);
            gone.reset();
            // The destructor must unregister the view; otherwise the next reply would call into a
            // destroyed object.
            QCOMPARE(svc->serverReplyListeners.size(), 0);
            peer->send(QStringLiteral(":peer.test 376 Ana :End"));
            sync();
        }
    }

    void cleanedLines_data()
    {
        // Cleaning cuts away everything up to and including the tag, then the surrounding blanks.
        // The icon comes from the words and the tag together.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        using Icon = ServerInfoResult::Icon;
        QTest::newRow("error tag") << QStringLiteral("[error] no se pudo cargar m_x")
                                   << QStringLiteral("no se pudo cargar m_x") << int(Icon::Error);
        // The time before the tag goes with it. "loaded" outweighs [info], so the row shows a
        // success.
        QTest::newRow("text before a tag")
            << QStringLiteral("12:00 [info]   Módulo m_y loaded")
            << QStringLiteral("Módulo m_y loaded") << int(Icon::Success);
        QTest::newRow("server stamp") << QStringLiteral("12irc.peer 372 Bienvenido")
                                      << QStringLiteral("Bienvenido") << int(Icon::Info);
        // Tags are recognised in any case, and a warning has no icon of its own: it gets Info.
        QTest::newRow("tag in capitals")
            << QStringLiteral("[WARN] cuidado") << QStringLiteral("cuidado") << int(Icon::Info);
        // Nothing follows the tag, so the text is empty, but the line still gives a row.
        QTest::newRow("empty tag") << QStringLiteral("[debug]") << QString() << int(Icon::Info);
        // No tag here: the word decides, whatever its case, and the blanks at both ends go.
        QTest::newRow("failed") << QStringLiteral("  Rehash FAILED  ")
                                << QStringLiteral("Rehash FAILED") << int(Icon::Error);
        QTest::newRow("completed") << QStringLiteral("Rehash completed")
                                   << QStringLiteral("Rehash completed") << int(Icon::Success);
        // With no tag and no stamp the line stays as it is, including the colon in the middle.
        QTest::newRow("plain") << QStringLiteral("hub.test peer.test :1 Hub")
                               << QStringLiteral("hub.test peer.test :1 Hub") << int(Icon::Info);
    }
    void cleanedLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(int, icon);
        const ServerInfoResult::Row row = ServerInfoResult::rowFor(line);
        QCOMPARE(row.text, text);
        // Compared as numbers because the data column holds an int, which Qt Test can store and
        // print without further help.
        QCOMPARE(int(row.icon), icon);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        // The command is a plain C string because newRow() takes one for the row's name; it is
        // converted for the column.
        const QList<std::pair<const char *, QString>> rows{
            {"REHASH", QStringLiteral("Recarga de Configuración")},
            {"TIME", QStringLiteral("Hora del Servidor")},
            {"LUSERS", QStringLiteral("Estadísticas de Usuarios")},
            {"ADMIN", QStringLiteral("Información de Administración")},
            {"MOTD", QStringLiteral("Mensaje del Día")},
            {"MAP", QStringLiteral("Mapa de la Red")},
            {"LINKS", QStringLiteral("Lista de Servidores")},
            {"TRACE", QStringLiteral("Rastreo de Ruta")},
            {"STATS", QStringLiteral("Estadísticas del Servidor")},
            {"CONNECT", QStringLiteral("Conexión de Servidor")},
            {"DIE", QStringLiteral("Apagado de Servidor")},
            {"RESTART", QStringLiteral("Reinicio de Servidor")},
            {"SQUIT", QStringLiteral("Desconexión de Servidor")},
        };
        for (const auto &[command, title] : rows)
            QTest::newRow(command) << QString::fromLatin1(command) << title;
    }
    void titles()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QCOMPARE(ServerInfoResult::titleFor(command), title);
    }

    // ---- Passwords of operator commands ----

    void operatorPasswordsNeverShow()
    {
        // A secret must reach the server unchanged but show up neither in the collected replies
        // nor in the log. The test sends two commands with secrets, lets the peer echo both, and
        // reads each place where they could appear.
        connectWith();
        // Opens a request for the view to wait on. The later commands replace it, and the view
        // receives their reply.
        QVERIFY(svc->requestMotd());
        ServerInfoResult result(*svc, QStringLiteral("x"));
        QList<QStringList> delivered;
        svc->serverReplyListeners.add([&](const QStringList &l) { delivered.append(l); });
        QVERIFY(svc->sendMkpasswd(QStringLiteral("sha256 s3creto")));
        QVERIFY(svc->serverDie(QStringLiteral("clavedie")));
        // The masking concerns what is shown; the line on the wire carries the real text.
        QVERIFY(peer->waitForLine(QStringLiteral("MKPASSWD sha256 s3creto")));
        QVERIFY(peer->waitForLine(QStringLiteral("DIE :clavedie")));
        // The hash ends in "c3creto7", close to the secret but not equal to it, so it must stay:
        // only the exact text is replaced.
        peer->send(QStringLiteral(
            ":peer.test NOTICE Ana :sha256 hashed password for s3creto is 9f1c3creto7"));
        // Here the secret stands between "=" and ")", so it has to be found without blanks around
        // it.
        peer->send(QStringLiteral(":peer.test NOTICE Ana :*** DIE (para=clavedie) refused"));
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0], (QStringList{"sha256 hashed password for *** is 9f1c3creto7",
                                            "*** DIE (para=***) refused"}));
        QCOMPARE(result.lines(), delivered[0]);
        // as_const keeps the loop from detaching the shared list, which would copy it.
        for (const QString &l : std::as_const(logged)) {
            QVERIFY2(!l.contains(QLatin1String("s3creto")), qPrintable(l));
            QVERIFY2(!l.contains(QLatin1String("clavedie")), qPrintable(l));
        }
        // Forgotten once no reply can still show them.
        QTest::qWait(fastTimings().serverResultTimeoutMs + 100);
        // After 900 + 100 ms the text comes back unchanged, so the service no longer holds it as a
        // secret.
        QCOMPARE(svc->maskOperatorSecrets(QStringLiteral("s3creto")), QStringLiteral("s3creto"));
    }

    void operRefusalNamesTheServersReason()
    {
        connectWith();
        QStringList refusals;
        svc->operRefusedListeners.add([&](const QString &r) { refusals.append(r); });
        // Not one word: nothing goes out.
        QVERIFY(!svc->sendOper(QStringLiteral("jefa"), QStringLiteral("dos palabras")));
        // An empty name is refused as well, since the line would be left with a single argument.
        QVERIFY(!svc->sendOper(QStringLiteral(""), QStringLiteral("clave")));
        // A 464 with no OPER on its way is not about one.
        peer->send(QStringLiteral(":peer.test 464 Ana :Password incorrect"));
        // The stray 464 must be handled before OPER goes out; otherwise it would be taken for the
        // answer to it.
        sync();
        QVERIFY(svc->sendOper(QStringLiteral("jefa"), QStringLiteral("clave")));
        QVERIFY(peer->waitForLine(QStringLiteral("OPER jefa clave")));
        peer->send(QStringLiteral(":peer.test 464 Ana :Password incorrect"));
        // A second refusal for the same OPER: it is reported too, so the first one has not ended
        // the matter.
        peer->send(QStringLiteral(":peer.test 491 Ana :Invalid oper credentials"));
        sync();
        // Two entries for three errors: the one that came before the OPER is missing.
        QCOMPARE(refusals, (QStringList{"Password incorrect", "Invalid oper credentials"}));
        QVERIFY(!svc->isOperator());
        // The password went to the peer in the clear, but the log must not contain it.
        for (const QString &l : std::as_const(logged))
            QVERIFY2(!l.contains(QLatin1String("clave")), qPrintable(l));
    }

    // ---- Relayed operator commands ----

    void relayedCommandsShowInTheServicesChat()
    {
        connectWith();
        QVERIFY(svc->saMode(QStringLiteral("sala"), QStringLiteral("+v"), QStringLiteral("Bob")));
        expectLines({QStringLiteral("PRIVMSG ircop :SAMODE #sala +v Bob")});
        // Nobody opened this chat; sending the relayed command created it.
        const ChatChannel *ircop = svc->chat(QStringLiteral("ircop"));
        QVERIFY(ircop);
        QCOMPARE(ircop->messages.size(), 1);
        // The chat shows the command as the user would know it, without the PRIVMSG around it.
        QCOMPARE(ircop->messages[0].message, QStringLiteral("SAMODE #sala +v Bob"));
    }

    void relayedCommandWaitsForTheConnection()
    {
        svc = makeService();
        // Returns true with no connection, unlike kick() or requestNames(): relayed commands are
        // private messages, and those are queued until they can be sent.
        QVERIFY(svc->sendWallops(QStringLiteral("volvemos")));
        QCOMPARE(svc->offlineQueue().size(), 1);
        // Set up only now, since the command had to be queued before there was anything to
        // register with.
        peer->autoRegister();
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG ircop :WALLOPS :volvemos")));
        // The entry leaves the queue after sending, so another reconnect would not send the
        // command twice.
        QTRY_VERIFY(svc->offlineQueue().isEmpty());
    }
};

// Needs no display, like the other test program. The .moc include has to follow the class, which
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIRCCommands)
#include "tst_irc_commands.moc"
