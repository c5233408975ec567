// Client tags against the scripted peer: typing notices, game, tic-tac-toe and song data as they
// go out (with and without message-tags), and incoming TAGMSG lines applied to the stored
// messages and handed to their listeners, with who may edit and pin.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/log_sink.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace {

// The 0x01 byte that opens and closes a CTCP payload within a PRIVMSG. Typing notices to a nick
// are expected in this form when message-tags is off.
const QString kCtcp = QStringLiteral("\x01");
// What the peer offers unless a test passes its own list. Tests that need a server without client
// tags pass echo-message alone.
const QStringList kAllCaps = {"message-tags", "echo-message", "multi-prefix"};

// Short waits for the steps a test goes through, and 100000 ms for the timers that must stay
// quiet: that is far longer than a test lasts, so what they trigger does not mix with the lines
// being checked.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    // sent() waits for the throttle's queue to empty, so this interval adds to the length of each
    // test that sends several lines.
    t.throttleIntervalMs = 10;
    t.offlineRetryMs = 100000;
    t.joinAutoConfirmMs = 100000;
    t.namesRefreshFirstMs = 100000;
    t.namesRefreshSecondMs = 100000;
    t.namesRefreshThirdMs = 100000;
    t.joinerWhoisDelayMs = 100000;
    t.whoDebounceMs = 100000;
    return t;
}

using Typing = std::tuple<QString, QString, bool>;
using GameData = std::tuple<QString, QString, QHash<QString, QString>>;

} // namespace

// Each test talks to a real IRCService over a connection to a scripted peer. Qt Test uses one
// object for all tests and data rows, so init() makes a new peer, start() builds and connects the
// service and clears the recorded lists, and cleanup() takes both down. Most receiving tests then
// call seed() for a known channel and known message ids, feed lines through tagLine(), and compare
// the listeners' lists or the stored messages. Sending tests compare sent() with the exact lines
// expected on the wire.
class TestIRCTags : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;
    QStringList logged;
    // Not reset between tests, so no two sync() calls share a token and an earlier PONG cannot be
    // taken for the awaited one.
    int syncs = 0;
    qsizetype seen = 0; // lines of received() that sent() has reported
    QList<Typing> typing;
    // Chat, nick and tags of each call, in order of arrival.
    QList<GameData> games;
    // Nick and value. There is no chat here because this data is accepted in private
    // conversations, not in channels.
    QList<std::pair<QString, QString>> ttt;
    QList<GameData> songs;
    QList<ChatMessage> messages;

    // Must run before svc is used. Passing a list without message-tags gives a connection on which
    // canSendTags() is false.
    void start(const QStringList &caps = kAllCaps)
    {
        // Pairs the modes q, a, o, h, v with the signs ~ & @ % + in that order. The signs in
        // seed()'s names list, and so the ranks that decide who may pin, rest on this.
        peer->setISupport({QStringLiteral("PREFIX=(qaohv)~&@%+")});
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Keeps the channel list empty until seed() sends a JOIN, so no join of the service's own
        // gets between the lines.
        svc->autoJoinDefaultChannel = false;
        typing.clear();
        games.clear();
        ttt.clear();
        songs.clear();
        messages.clear();
        // The listeners are added before connecting, so nothing that arrives from the first line
        // on is missed.
        svc->typingListeners.add([this](const QString &c, const QString &n, bool on) {
            typing.append({c, n, on});
        });
        svc->gameDataListeners.add(
            [this](const QString &c, const QString &n, const QHash<QString, QString> &t) {
                games.append({c, n, t});
            });
        svc->tttDataListeners.add([this](const QString &n, const QString &v) {
            ttt.append({n, v});
        });
        svc->songTagsListeners.add(
            [this](const QString &c, const QString &n, const QHash<QString, QString> &t) {
                songs.append({c, n, t});
            });
        svc->messageListeners.add([this](const ChatMessage &m) { messages.append(m); });
        // An empty string means that registration succeeded; otherwise the comparison prints the
        // text returned.
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // Waits until the registration lines are dealt with, then marks them as seen, so that the
        // first sent() reports just what the test itself caused.
        QVERIFY(sync());
        markSeen();
    }

    // Sets the starting point for the next sent(): drops the peer's pending new lines and moves
    // the index to the end of all it has received.
    void markSeen()
    {
        peer->takeNewLines();
        seen = peer->received().size();
    }

    // Round trip that replaces fixed waits. The PING travels behind whatever the peer sent before
    // it, so once its PONG is back those lines have been processed. The first call sends "PING
    // :sync1" and waits for "PONG :sync1"; false means that it did not come.
    bool sync()
    {
        const QString token = QStringLiteral("sync%1").arg(++syncs);
        peer->send(QStringLiteral("PING :") + token);
        return peer->waitForLine(QStringLiteral("PONG :") + token).has_value();
    }

    // Returns the TAGMSG and PRIVMSG lines that reached the peer since the last call or
    // markSeen(), in order; PONG and other traffic is left out. On a timeout it returns a marker
    // text instead of an empty list, because an empty list would satisfy the tests that expect
    // nothing to be sent.
    QStringList sent()
    {
        // Our PONG passes the throttle: lines still queued must be out first.
        if (!QTest::qWaitFor([this] { return !svc->sendThrottle().hasQueued(); }, 5000) || !sync())
            return {QStringLiteral("<no sync>")};
        const QStringList all = peer->received();
        // With seen at 12 and 17 lines received, this takes the last five. The cap keeps the start
        // within the list.
        const QStringList fresh = all.mid(std::min(seen, all.size()));
        seen = all.size();
        QStringList out;
        for (const QString &l : fresh) {
            if (l.contains(QLatin1String("TAGMSG")) || l.contains(QLatin1String("PRIVMSG")))
                out.append(l);
        }
        return out;
    }

    // #sala with members of every rank, and messages of Bob (m1) and of Ana (m2); Bob and Ana
    // also talk in private (p1 from Bob).
    void seed()
    {
        // The prefix is our own nick, so this is our entry into the channel and has to come before
        // its names list and messages.
        peer->send(QStringLiteral(":Ana!ana@h JOIN :#sala"));
        // Jefe is owner and op, Op is op, Medio half-op and Voz voiced; Ana and Bob have no rank.
        // Eva is left out, and a test that needs her as a member sends her JOIN.
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :Ana ~@Jefe @Op %Medio +Voz Bob"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        // The msgid tag becomes the id of the stored message, which the edit, pin and reaction
        // tags name later.
        peer->send(QStringLiteral("@msgid=m1 :Bob!bob@h PRIVMSG #sala :hola"));
        peer->send(QStringLiteral("@msgid=p1 :Bob!bob@h PRIVMSG Ana :en privado"));
        QVERIFY(sync());
        QVERIFY(svc->hasMessage(QStringLiteral("#sala"), QStringLiteral("m1")));
        // Our own message is put straight into the chat, which gives it a known id without sending
        // anything to the peer.
        ChatMessage mine(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("mío"),
                         Timestamp::now());
        mine.messageId = QStringLiteral("m2");
        svc->chat(QStringLiteral("#sala"))->addMessage(mine);
        // A private conversation is stored under the other person's nick in lower case, although
        // the line came from "Bob".
        QVERIFY(svc->hasMessage(QStringLiteral("bob"), QStringLiteral("p1")));
        markSeen();
        messages.clear();
    }

    // Returns a copy, so one taken before a line can be compared with one taken after it. An
    // unknown chat or id gives a message with empty nick, target and text instead of a failure.
    ChatMessage byId(const QString &chat, const QString &id) const
    {
        if (const ChatChannel *c = svc->chat(chat)) {
            for (const ChatMessage &m : c->messages) {
                if (m.messageId == id)
                    return m;
            }
        }
        return ChatMessage({}, {}, {}, Timestamp());
    }

    // Returns once the line has been processed, so the caller can check lists and stored messages
    // straight away.
    void tagLine(const QString &line)
    {
        peer->send(line);
        QVERIFY(sync());
    }

private Q_SLOTS:
    // Runs before each test and each data row. The peer has to be listening here because start()
    // builds the network from its port.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        logged.clear();
        Log::setEnabled(true);
        Log::setSink([this](const QString &l) { logged.append(l); });
    }
    void cleanup()
    {
        // The service goes while its peer still exists. The log sink stays until both are gone,
        // since it writes to a member of this object and can still take what they log on the way
        // out.
        svc.reset();
        peer.reset();
        Log::setSink({});
        Log::setEnabled(false);
    }

    // ---- Sending ----

    void typingNotices_data()
    {
        // The expected lines are compared whole and in order, so they also fix the form of the
        // target.
        QTest::addColumn<bool>("tags");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("message-tags")
            << true
            << QStringList{"@+typing=active TAGMSG #sala", "@+typing=done TAGMSG #sala",
                           "@+typing=active TAGMSG Bob", "@+typing=done TAGMSG Bob"};
        // A nick still learns it by CTCP; a channel gets nothing.
        QTest::newRow("no message-tags")
            << false
            << QStringList{"PRIVMSG Bob :" + kCtcp + "TYPING" + kCtcp,
                           "PRIVMSG Bob :" + kCtcp + "TYPING 0" + kCtcp};
    }
    void typingNotices()
    {
        QFETCH(bool, tags);
        QFETCH(QStringList, lines);
        start(tags ? kAllCaps : QStringList{"echo-message"});
        QCOMPARE(svc->canSendTags(), tags);
        // The channel goes out in lower case, "#Sala" as "#sala", while a nick loses its
        // surrounding spaces but keeps its capitals: " Bob " becomes "Bob".
        svc->sendTypingActive(QStringLiteral("#Sala"));
        svc->sendTypingDone(QStringLiteral("#sala"));
        svc->sendTypingActive(QStringLiteral(" Bob "));
        svc->sendTypingDone(QStringLiteral("Bob"));
        QCOMPARE(sent(), lines);
        QCOMPARE(run(svc->disconnect()), QString());
        // The answer depends on the live connection: the capability agreed earlier no longer
        // counts after disconnecting.
        QVERIFY(!svc->canSendTags());
        svc->sendTypingActive(QStringLiteral("Bob")); // nothing, and no failure
    }

    // Outgoing data is wrapped according to its tag: "+parlanet/game" becomes "+data" with gc "g",
    // "+parlanet/gact" gets "ga", and tic-tac-toe gets "ttt" with its text in "v". Song tags keep
    // their own name and are just escaped.
    void gameAndSongData()
    {
        start();
        QVERIFY(svc->sendGameData(QStringLiteral(" #Sala"), QStringLiteral("+parlanet/game"),
                                  QStringLiteral(R"({"id":"g1","k":"hang","st":{"m":"H _ L"}})")));
        QVERIFY(svc->sendGameData(QStringLiteral("#sala"), QStringLiteral("+parlanet/gact"),
                                  QStringLiteral(R"({"id":"g1","l":"a"})")));
        QVERIFY(svc->sendTttData(QStringLiteral("Bob"), QStringLiteral("move:g7:4")));
        QVERIFY(svc->sendSongTags(QStringLiteral("#radio"),
                                  {{QStringLiteral("+parlanet/song"), QStringLiteral("react 🔥")}}));
        // Text that is not valid JSON is refused with false, and the list below confirms that no
        // line goes out for it.
        QVERIFY(!svc->sendGameData(QStringLiteral("#sala"), QStringLiteral("+parlanet/game"),
                                   QStringLiteral("{roto")));
        // The payload travels decoded inside "d", spaces escaped.
        QCOMPARE(
            sent(),
            (QStringList{
                R"(@+data={"d":{"id":"g1","k":"hang","st":{"m":"H\s_\sL"}},"gc":"g"} TAGMSG #sala)",
                R"(@+data={"d":{"id":"g1","l":"a"},"gc":"ga"} TAGMSG #sala)",
                R"(@+data={"gc":"ttt","v":"move:g7:4"} TAGMSG Bob)",
                R"(@+parlanet/song=react\s🔥 TAGMSG #radio)"}));
    }

    // Unlike typing notices, this data has no CTCP form, so even a nick gets nothing. The "{}"
    // payload is valid JSON, which leaves the lacking capability as the reason for the refusal.
    void noTagDataWithoutMessageTags()
    {
        start({"echo-message"});
        QVERIFY(!svc->sendGameData(QStringLiteral("#sala"), QStringLiteral("+parlanet/game"),
                                   QStringLiteral("{}")));
        QVERIFY(!svc->sendTttData(QStringLiteral("Bob"), QStringLiteral("invite:g1")));
        QVERIFY(!svc->sendSongTags(QStringLiteral("#radio"),
                                   {{QStringLiteral("+parlanet/song"), QStringLiteral("vote 1")}}));
        QCOMPARE(sent(), QStringList());
    }

    // ---- Receiving ----

    void ourOwnAndOthersTagsAreIgnored()
    {
        start();
        seed();
        // "ANA" is our own nick in capitals, so the comparison ignores case. The edit names m2, a
        // message Ana did write, and still must not be applied.
        tagLine(QStringLiteral("@+typing=active;+parlanet/edit=m2\\sotro :ANA!ana@h TAGMSG #sala"));
        // The target is neither a channel nor our nick, so the line is dropped.
        tagLine(QStringLiteral("@+typing=active :Bob!bob@h TAGMSG Eva"));
        tagLine(QStringLiteral("@+typing=active :Bob!bob@h TAGMSG #Sala"));
        tagLine(QStringLiteral("@+typing=active :Bob!bob@h TAGMSG :ana"));
        // The chat is given in lower case and the nick as the sender wrote it. For a line sent to
        // us, the chat is the sender's nick, not ours.
        QCOMPARE(typing, (QList<Typing>{{"#sala", "Bob", true}, {"bob", "Bob", true}}));
        QCOMPARE(byId(QStringLiteral("#sala"), QStringLiteral("m2")).message,
                 QStringLiteral("mío"));
    }

    // "paused" and "done" both report that typing has stopped. A tag with no value reports
    // nothing, hence two entries from three lines.
    void typingValues()
    {
        start();
        seed();
        tagLine(QStringLiteral("@+typing=paused :Bob!bob@h TAGMSG #sala"));
        tagLine(QStringLiteral("@+typing :Bob!bob@h TAGMSG #sala"));
        tagLine(QStringLiteral("@+typing=done :Bob!bob@h TAGMSG Ana"));
        QCOMPARE(typing, (QList<Typing>{{"#sala", "Bob", false}, {"bob", "Bob", false}}));
    }

    void gameDataReachesItsListeners()
    {
        start();
        seed();
        // The state has "d" before "gc" and the action has them the other way round: the order of
        // the keys must not matter.
        const QString state = QStringLiteral("{\"d\":{\"id\":\"g1\",\"k\":\"hang\"},\"gc\":\"g\"}");
        const QString action = QStringLiteral("{\"gc\":\"ga\",\"d\":{\"id\":\"g1\",\"l\":\"a\"}}");
        // The JSON passes through escapeTagValue() because a raw space or semicolon would end the
        // tag early.
        tagLine(QStringLiteral("@+data=") + IRCService::escapeTagValue(state) +
                QStringLiteral(";+parlanet/edit=m1\\sno :Bob!bob@h TAGMSG #sala"));
        tagLine(QStringLiteral("@+data=") + IRCService::escapeTagValue(action) +
                QStringLiteral(" :Bob!bob@h TAGMSG #sala"));
        // The same state in private, and a channel object of another kind, change nothing.
        tagLine(QStringLiteral("@+data=") + IRCService::escapeTagValue(state) +
                QStringLiteral(" :Bob!bob@h TAGMSG Ana"));
        tagLine(QStringLiteral("@+data={\"gc\":\"g\",\"d\":null} :Bob!bob@h TAGMSG #sala"));
        // Listeners get the "+parlanet" names, not "+data": gc "g" turns into "+parlanet/game" and
        // "ga" into "+parlanet/gact", with the content of "d" written back as JSON text.
        QCOMPARE(games, (QList<GameData>{
                            {"#sala", "Bob", {{"+parlanet/game", R"({"id":"g1","k":"hang"})"}}},
                            {"#sala", "Bob", {{"+parlanet/gact", R"({"id":"g1","l":"a"})"}}}}));
        // A valid "+data" takes the whole line: the edit on it was not applied.
        QCOMPARE(byId(QStringLiteral("#sala"), QStringLiteral("m1")).message,
                 QStringLiteral("hola"));
        // An invalid one counts as absent: the edit is.
        tagLine(QStringLiteral("@+data=no-json;+parlanet/edit=m1\\sadiós :Bob!bob@h TAGMSG #sala"));
        QCOMPARE(byId(QStringLiteral("#sala"), QStringLiteral("m1")).message,
                 QStringLiteral("adiós"));
        QCOMPARE(games.size(), 2);
    }

    void ticTacToeData()
    {
        start();
        seed();
        // Both forms, "+data" with gc "ttt" and the older "+parlanet/ttt", hand the same kind of
        // plain value to the listener.
        tagLine(
            QStringLiteral("@+data={\"gc\":\"ttt\",\"v\":\"invite:g1\"} :Bob!bob@h TAGMSG Ana"));
        tagLine(QStringLiteral("@+parlanet/ttt=move:g1:4 :Bob!bob@h TAGMSG Ana"));
        // In a channel the older tag voids the whole line, typing included.
        tagLine(QStringLiteral("@+parlanet/ttt=move:g1:5;+typing=active :Bob!bob@h TAGMSG #sala"));
        tagLine(QStringLiteral("@+data={\"gc\":\"ttt\",\"v\":\"x\"} :Bob!bob@h TAGMSG #sala"));
        QCOMPARE(ttt,
                 (QList<std::pair<QString, QString>>{{"Bob", "invite:g1"}, {"Bob", "move:g1:4"}}));
        QVERIFY(typing.isEmpty());
    }

    void songTagsGoTogether()
    {
        start();
        seed();
        // A song tag claims the whole line in a channel: its listeners get the full set of tags
        // with values unescaped, msgid included, and the typing tag beside it is not reported.
        tagLine(QStringLiteral(
            "@+parlanet/song=vote\\s2;+typing=active;msgid=x9 :Bob!bob@h TAGMSG #sala"));
        QCOMPARE(songs.size(), 1);
        const auto &[chat, nick, tags] = songs[0];
        QCOMPARE(chat, QStringLiteral("#sala"));
        QCOMPARE(nick, QStringLiteral("Bob"));
        QCOMPARE(tags.value(QStringLiteral("+parlanet/song")), QStringLiteral("vote 2"));
        QCOMPARE(tags.value(QStringLiteral("msgid")), QStringLiteral("x9"));
        QVERIFY(typing.isEmpty());
        tagLine(QStringLiteral("@+parlanet/song=vote\\s2 :Bob!bob@h TAGMSG Ana"));
        QCOMPARE(songs.size(), 1); // channels only
    }

    // An edit value is a message id, one space and the new text. "m1" alone has no space and
    // "\sm1\sx" has an empty id, so both are void.
    void editValues()
    {
        start();
        seed();
        // No space, or a leading one: nothing, and nothing else of the line either.
        tagLine(QStringLiteral("@+parlanet/edit=m1;+typing=active :Bob!bob@h TAGMSG #sala"));
        tagLine(QStringLiteral(
            "@+parlanet/edit=\\sm1\\sx;+reaction=👍;+draft/reply-msgid=m1 :Bob!bob@h TAGMSG #sala"));
        QCOMPARE(byId(QStringLiteral("#sala"), QStringLiteral("m1")).message,
                 QStringLiteral("hola"));
        QVERIFY(byId(QStringLiteral("#sala"), QStringLiteral("m1")).reactions.isEmpty());
        QVERIFY(typing.isEmpty());
        // An id and one space: the author empties the text.
        tagLine(QStringLiteral("@+parlanet/edit=m1\\s :Bob!bob@h TAGMSG #sala"));
        const ChatMessage m = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        QCOMPARE(m.message, QString());
        // The edit marks are set even though the new text is empty.
        QVERIFY(m.isEdited && m.editedAt);
        // In private, the conversation is the sender's.
        tagLine(QStringLiteral("@+parlanet/edit=p1\\sotra\\scosa :Bob!bob@h TAGMSG Ana"));
        QCOMPARE(byId(QStringLiteral("bob"), QStringLiteral("p1")).message,
                 QStringLiteral("otra cosa"));
    }

    // Users are counted, not lines: each emoji keeps a list of nicks, and its count has to agree
    // with that list through additions, repeats and removals.
    void reactionsFromOthers()
    {
        start();
        seed();
        const QString to = QStringLiteral(" TAGMSG #sala");
        tagLine("@+reaction=👍;+draft/reply-msgid=m1 :Bob!bob@h" + to);
        tagLine("@+reaction=👍;+draft/reply-msgid=m1 :Bob!bob@h" + to); // counts once
        tagLine("@+reaction=👍;+draft/reply-msgid=m1 :Eva!eva@h" + to);
        tagLine("@+reaction=👍 :Eva!eva@h" + to); // no message named
        ChatMessage m = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        // Three valid lines give two, since Bob's second adds nothing.
        QCOMPARE(m.reactions.value(QStringLiteral("👍")), 2);
        QCOMPARE(m.reactionUsers.value(QStringLiteral("👍")), (QStringList{"Bob", "Eva"}));
        // A minus sign asks for removal; three parts are no unreaction, so the reaction on the
        // same line still counts.
        tagLine("@+reaction=-👍;+draft/reply-msgid=m1 :Bob!bob@h" + to);
        tagLine("@+draft/unreact=👍\\sm1\\sx;+reaction=🔥;+draft/reply-msgid=m1 :Eva!eva@h" + to);
        m = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        // Bob has left the list through the minus sign, and Eva is still in it because her
        // three-part unreact was not taken as one.
        QCOMPARE(m.reactionUsers.value(QStringLiteral("👍")), QStringList{"Eva"});
        QCOMPARE(m.reactions.value(QStringLiteral("🔥")), 1);
        // The last nick leaving takes the emoji away.
        tagLine("@+draft/unreact=👍\\sm1 :Eva!eva@h" + to);
        m = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        QVERIFY(!m.reactions.contains(QStringLiteral("👍")));
        QVERIFY(!m.reactionUsers.contains(QStringLiteral("👍")));
        // In private, to the conversation with the sender.
        tagLine(QStringLiteral("@+reaction=❤️;+draft/reply-msgid=p1 :Bob!bob@h TAGMSG Ana"));
        QCOMPARE(byId(QStringLiteral("bob"), QStringLiteral("p1"))
                     .reactions.value(QStringLiteral("❤️")),
                 1);
        // A message no longer held goes to the history listeners.
        QList<std::tuple<QString, QString, QString, QString, bool>> history;
        // Added after the earlier reactions, so the single entry expected below comes from the
        // line that names an id the chat does not hold.
        svc->historyReactionListeners.add(
            [&](const QString &c, const QString &id, const QString &e, const QString &n, bool on) {
                history.append({c, id, e, n, on});
            });
        tagLine("@+reaction=👍;+draft/reply-msgid=viejo :Bob!bob@h" + to);
        QCOMPARE(history.size(), 1);
        QCOMPARE(std::get<1>(history[0]), QStringLiteral("viejo"));
    }

    void pinsOnlyForHeldMessages()
    {
        start();
        seed();
        // Op has the rank to pin, so it is the unknown id that stops this, and no trace of it may
        // remain in the pinned list.
        tagLine(QStringLiteral("@+parlanet/pin=nada :Op!op@h TAGMSG #sala"));
        QVERIFY(svc->pinnedIdsByChat().value(QStringLiteral("#sala")).isEmpty());
        for (const ChatMessage &m : svc->chat(QStringLiteral("#sala"))->messages)
            QVERIFY(!m.isPinned);
        // No pins in private.
        tagLine(QStringLiteral("@+parlanet/pin=p1 :Bob!bob@h TAGMSG Ana"));
        QVERIFY(!byId(QStringLiteral("bob"), QStringLiteral("p1")).isPinned);
    }

    // The rule in rows: an edit belongs to the author alone, whatever the rank of others, while
    // pinning is open to the author and to half-op and above, not to voice. "bob" in lower case
    // shows that the author is matched without regard to case.
    void whoMayChangeAMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("pinnedBefore");
        QTest::addColumn<bool>("applied");
        const QString edit = QStringLiteral("+parlanet/edit=m1\\scambiado");
        const QString pin = QStringLiteral("+parlanet/pin=m1");
        const QString unpin = QStringLiteral("+parlanet/unpin=m1");
        QTest::newRow("author edit applied") << "bob" << edit << false << true;
        QTest::newRow("non-author edit ignored") << "Eva" << edit << false << false;
        QTest::newRow("op's edit ignored") << "Op" << edit << false << false;
        QTest::newRow("pin by op applied") << "Op" << pin << false << true;
        QTest::newRow("pin by half-op applied") << "Medio" << pin << false << true;
        QTest::newRow("pin by owner-op applied") << "Jefe" << pin << false << true;
        QTest::newRow("pin by author applied") << "Bob" << pin << false << true;
        QTest::newRow("pin by plain member ignored") << "Eva" << pin << false << false;
        QTest::newRow("pin by voiced member ignored") << "Voz" << pin << false << false;
        // The unpin rows start from a pinned message; otherwise an applied and an ignored unpin
        // would look the same.
        QTest::newRow("unpin by op applied") << "Op" << unpin << true << true;
        QTest::newRow("unpin by plain member ignored") << "Eva" << unpin << true << false;
    }
    void whoMayChangeAMessage()
    {
        QFETCH(QString, sender);
        QFETCH(QString, tags);
        QFETCH(bool, pinnedBefore);
        QFETCH(bool, applied);
        start();
        seed();
        // Eva joins with no rank and wrote none of the messages, which makes her the plain member
        // of the rows.
        peer->send(QStringLiteral(":Eva!eva@h JOIN :#sala"));
        QVERIFY(sync());
        if (pinnedBefore)
            QVERIFY(svc->pinMessage(QStringLiteral("#sala"), QStringLiteral("m1"), false));
        // Whatever the pin above sent must not count in the sent() check at the end.
        markSeen();
        const ChatMessage before = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        // Every sender has the host x@h, while m1 came from bob@h, so the author's row passes on
        // the nick and not on the host.
        tagLine(QStringLiteral("@%1 :%2!x@h TAGMSG #sala").arg(tags, sender));
        const ChatMessage after = byId(QStringLiteral("#sala"), QStringLiteral("m1"));
        if (!applied) {
            // Compares the whole message, so an ignored tag may not leave a partial change such as
            // an edit mark.
            QCOMPARE(after, before);
            return;
        }
        if (tags.contains(QLatin1String("edit"))) {
            QCOMPARE(after.message, QStringLiteral("cambiado"));
            QVERIFY(after.isEdited);
        } else if (tags.contains(QLatin1String("unpin"))) {
            QVERIFY(!after.isPinned);
            QVERIFY(!svc->pinnedIdsByChat()
                         .value(QStringLiteral("#sala"))
                         .contains(QStringLiteral("m1")));
        } else {
            QVERIFY(after.isPinned);
            QCOMPARE(after.pinnedBy, sender);
            QVERIFY(svc->pinnedIdsByChat()
                        .value(QStringLiteral("#sala"))
                        .contains(QStringLiteral("m1")));
        }
        // A tag that arrived is never sent back out.
        QCOMPARE(sent(), QStringList());
    }

    // The typing tag is handled before the reaction, so the exception from its listener costs the
    // rest of that line. It is logged, and neither the connection nor the next line suffers.
    void aFailingListenerEndsOnlyItsLine()
    {
        start();
        seed();
        svc->typingListeners.add([](const QString &, const QString &, bool) {
            throw std::runtime_error("listener roto");
        });
        tagLine(QStringLiteral(
            "@+typing=active;+reaction=👍;+draft/reply-msgid=m1 :Bob!bob@h TAGMSG #sala"));
        QVERIFY(
            logged.contains(QStringLiteral("⚠️ [IRC] Error procesando TAGMSG: listener roto")));
        QVERIFY(byId(QStringLiteral("#sala"), QStringLiteral("m1")).reactions.isEmpty());
        // With no typing tag the throwing listener is not called, and the same reaction now
        // counts.
        tagLine(QStringLiteral("@+reaction=👍;+draft/reply-msgid=m1 :Bob!bob@h TAGMSG #sala"));
        QCOMPARE(byId(QStringLiteral("#sala"), QStringLiteral("m1"))
                     .reactions.value(QStringLiteral("👍")),
                 1);
        QVERIFY(svc->isConnectedNow());
    }

    // A value is accepted when it is a JSON object whose "gc" is a text; "d" is not needed for
    // that, as the tic-tac-toe data shows.
    void dataTagParsing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object with gc") << R"({"gc":"g","d":{}})" << true;
        QTest::newRow("gc not a text") << R"({"gc":1})" << false;
        QTest::newRow("no gc") << R"({"d":{}})" << false;
        QTest::newRow("array") << R"([{"gc":"g"}])" << false;
        QTest::newRow("not json") << "{gc:g" << false;
        QTest::newRow("empty") << "" << false;
    }
    // Calls the static parser directly, so no start() is needed. A tag that is absent altogether,
    // passed as nullopt, gives no result either.
    void dataTagParsing()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(IRCService::parseDataTag(value).has_value(), valid);
        QVERIFY(!IRCService::parseDataTag(std::nullopt));
    }
};

// Gives the tests an event loop, which the connection and the waits need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestIRCTags)
#include "tst_irc_tags.moc"
