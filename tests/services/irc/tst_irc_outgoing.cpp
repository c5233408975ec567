// The sending side against the scripted peer: channel and private lines, actions, whispers,
// pokes and kisses, the offline and JOIN queues, reactions with their fallback, edits, delayed
// and pending sends, confirmed sends and the removal of an unconfirmed line.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/messages/emoji_tables.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/log_sink.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The control character that frames a CTCP request. Tests put it at both ends of the text, so an
// action reads \x01ACTION baila\x01 on the wire.
const QString kCtcp = QStringLiteral("\x01");
// Zero-width space, U+200B. Gift and kiss lines are expected with this in place of \x01 at both
// ends, so a comparison that looks right on screen can still fail on the invisible frame.
const QString kZwsp = QString(QChar(0x200B));
// Default capability list the peer offers in start(). A test that wants a fallback path passes a
// shorter list: without message-tags, replies and reactions have to travel inside the text, and
// without echo-message no echo can confirm a send.
const QStringList kAllCaps = {"message-tags", "echo-message", "server-time"};

// Two kinds of values: short ones for what the tests wait for, and 100000 ms for timers that must
// stay silent during a test. A periodic timer firing in the middle would add lines that the exact
// comparisons on sent() do not expect.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 10;
    t.offlineRetryMs = 100000; // the tests flush by hand
    t.joinAutoConfirmMs = 100000;
    t.namesRefreshFirstMs = 100000;
    t.namesRefreshSecondMs = 100000;
    t.namesRefreshThirdMs = 100000;
    t.joinerWhoisDelayMs = 100000;
    t.readyPollMs = 10;
    t.readyTimeoutMs = 400;
    // One unit of the delay given to scheduleDelayedSend(). A delay of 5 therefore runs out after
    // 500 ms, and the qWait() values in the delayed-send tests are chosen around that; changing
    // this unit means recalculating them.
    t.delayedSendUnitMs = 100;
    t.pendingConfirmDelayMs = 30;
    return t;
}

// The result lands in *out, so the test can keep the peer talking while the send waits.
QCoro::Task<> storeConfirmed(QCoro::Task<bool> task, std::optional<bool> *out)
{
    *out = co_await std::move(task);
}

// Matches from the very first character, so a line that carries message tags in front of its
// command is not counted. The order of the input is kept.
QStringList withPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines) {
        if (l.startsWith(prefix))
            out.append(l);
    }
    return out;
}

// The lines a chat sends, without the peer's keep-alive answers and the client's own queries.
QStringList chatLines(const QStringList &lines)
{
    // PRIVMSG and TAGMSG are looked for anywhere in the line, because tags may come first, as in
    // "@+draft/reply-msgid=r1 PRIVMSG #sala :hola". JOIN has to open the line, so a chat text that
    // merely mentions the word does not pass through this condition.
    QStringList out;
    for (const QString &l : lines) {
        if (l.contains(QLatin1String("PRIVMSG")) || l.contains(QLatin1String("TAGMSG")) ||
            l.startsWith(QLatin1String("JOIN")))
            out.append(l);
    }
    return out;
}

ChatMessage blank()
{
    return ChatMessage({}, {}, {}, Timestamp());
}

// Builds an unconfirmed line of our own nick. ageMs moves the timestamp back, so of two copies
// made with 20 and 10 the second one is the newer. A pendingId of nullopt gives a line that is
// pending but has no id to report.
ChatMessage pendingCopy(const QString &chat, const QString &text,
                        const std::optional<QString> &pendingId, qint64 ageMs = 0)
{
    ChatMessage m(QStringLiteral("Ana"), chat, text, Timestamp::now().addMillis(-ageMs));
    // The age is added to the generated id, so copies of different age get different suffixes and
    // the comparison of whole messages can tell them apart.
    m.messageId = generateMessageId() + QString::number(ageMs);
    m.pendingId = pendingId;
    m.isPending = true;
    return m;
}

} // namespace

// Drives an IRCService against a scripted peer over a connection. A test usually calls start(),
// then joined(), then the sending method, and compares sent() with the exact wire lines and the
// chat's messages with what the user sees. Qt Test uses one object for all test functions, so
// members survive from one to the next: init(), cleanup() and start() must reset what matters. A
// test that starts unconnected has to call markSeen() before it relies on sent(), since seen still
// holds the previous test's count.
class TestIRCOutgoing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Declared after the peer, so it is destroyed before it; cleanup() follows the same order.
    std::unique_ptr<IRCService> svc;
    // What the message listeners were told, system lines included. This is not the content of a
    // chat: a gift line, for example, is reported here but not kept in the channel, so tests check
    // both.
    QList<ChatMessage> messages;
    // Chat name and pending id of each removal the service reported, in order. A copy can leave
    // the chat without an entry here when it has no pending id.
    QList<std::pair<QString, QString>> removed;
    // Complete log lines. Tests look them up with contains(), which on a string list compares
    // whole entries, so the expected text must match to the last character.
    QStringList logged;
    // Numbers the PING tokens. It is not reset between tests, so a later sync() does not reuse the
    // token of an earlier one and cannot be satisfied by an old PONG.
    int syncs = 0;
    qsizetype seen = 0; // lines of received() that sent() has reported

    // Builds a fresh service with its listeners and, unless connect is false, registers it and
    // moves the read position past the handshake. The QVERIFY and QCOMPARE calls here return from
    // this helper alone: after a failure the calling test still runs on, so the first failure
    // reported is the one to look at.
    void start(const QStringList &caps = kAllCaps, bool connect = true)
    {
        // The peer has to know how to answer the registration before the client connects, so this
        // comes ahead of everything else.
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // An automatic JOIN would turn up in sent(), which keeps JOIN lines, and would upset the
        // expected lists.
        svc->autoJoinDefaultChannel = false;
        messages.clear();
        removed.clear();
        svc->messageListeners.add([this](const ChatMessage &m) { messages.append(m); });
        svc->messageRemovedListeners.add([this](const QString &c, const QString &id) {
            removed.append({c, id});
        });
        if (!connect)
            return;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // The answer to this PING comes after the handshake lines on the same connection, so
        // markSeen() can then skip them together.
        QVERIFY(sync());
        markSeen();
    }

    // Moves two read positions: the peer's list of new lines is taken and dropped, and seen is set
    // to the end of received(). It does not wait for the throttle, so a line still queued in the
    // client will appear in the next sent().
    void markSeen()
    {
        peer->takeNewLines();
        seen = peer->received().size();
    }

    // A barrier in both directions. The connection keeps order, so once the client has answered
    // this PING it has also read what the peer sent before it. Helpers that inject a line call it
    // before they look at the service. Returns false when no PONG comes in time.
    bool sync()
    {
        const QString token = QStringLiteral("sync%1").arg(++syncs);
        peer->send(QStringLiteral("PING :") + token);
        return peer->waitForLine(QStringLiteral("PONG :") + token).has_value();
    }

    // Chat lines sent since the last call.
    QStringList sent()
    {
        // Our PONG passes the throttle: lines still queued must be out first.
        if (!QTest::qWaitFor([this] { return !svc->sendThrottle().hasQueued(); }, 5000) || !sync())
            return {QStringLiteral("<no sync>")};
        // Reached only with the throttle empty and the PONG back. Otherwise the marker line has
        // been returned, which makes even a test that expects an empty list fail instead of
        // passing by accident.
        const QStringList all = peer->received();
        const QStringList fresh = all.mid(std::min(seen, all.size()));
        // A line is reported once: a second sent() with nothing new in between gives an empty
        // list. Tests use that to show that a refused call put nothing on the wire.
        seen = all.size();
        return chatLines(fresh);
    }

    // Our JOIN confirmed; lines waiting for it may go out at once, and stay to be read.
    void joined(const QString &channel)
    {
        // The server's own confirmation is what makes a channel joined, so the line carries our
        // nick Ana. The read position is left alone on purpose: refusalTakesTheRefusedCopy() reads
        // the JOIN and the released lines in one list afterwards.
        peer->send(QStringLiteral(":Ana!ana@h JOIN :") + channel);
        QVERIFY(sync());
        QVERIFY(svc->isJoined(channel));
    }

    // Gives a copy, empty when the chat does not exist, so a missing chat and an empty one look
    // the same to the caller. Take it again after each change; an earlier copy does not follow the
    // store.
    QList<ChatMessage> messagesOf(const QString &chat) const
    {
        const ChatChannel *c = svc->chat(chat);
        return c ? c->messages : QList<ChatMessage>{};
    }

    // Our lines are recognised by the nick Ana, the one used in the scripted echoes. Pending lines
    // are included; system lines are left out even if they carry that nick.
    QList<ChatMessage> ownLines(const QString &chat) const
    {
        QList<ChatMessage> out;
        for (const ChatMessage &m : messagesOf(chat)) {
            if (!m.isSystem && m.nick == QLatin1String("Ana"))
                out.append(m);
        }
        return out;
    }

    // The first line of the nick in the chat.
    ChatMessage firstOf(const QString &chat, const QString &nick = QStringLiteral("Bob")) const
    {
        // The result is a snapshot, so a test that reacts twice has to fetch the message again to
        // see the new counts. When the nick has no line, blank() comes back and the checks on its
        // fields fail.
        for (const ChatMessage &m : messagesOf(chat)) {
            if (m.nick == nick)
                return m;
        }
        return blank();
    }

    // A line of Bob's in the channel, with the server's id when given.
    void bobSays(const QString &channel, const QString &text, const QString &id = {})
    {
        // Without an id the whole tag section, including "@" and the space, is left out, as a
        // server without message tags would send it.
        const QString tags = id.isEmpty() ? QString() : QStringLiteral("@msgid=%1 ").arg(id);
        // arg() applies to the literal alone, not to the tags in front. The form with two
        // arguments replaces both places in one pass, so a %1 inside the text would be left as it
        // is.
        peer->send(tags + QStringLiteral(":Bob!bob@h PRIVMSG %1 :%2").arg(channel, text));
        QVERIFY(sync());
    }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so rows do not share a peer
    // or log lines. The sink is set before the service exists, and so catches what it logs from
    // its construction on.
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
        // The service goes first, while the peer it is connected to still exists.
        svc.reset();
        peer.reset();
        // A static hook shared by all services of the process. reactionShortNames() sets it, and
        // without this reset later reaction tests would run with the emoji table in place.
        IRCService::reactionWord = nullptr;
        // The sink captures this object and writes into logged; it must not outlive the test.
        Log::setSink({});
        Log::setEnabled(false);
    }

    // ---- Channel and private lines ----

    void channelLineWithReply_data()
    {
        QTest::addColumn<bool>("tags");
        QTest::addColumn<QString>("line");
        QTest::newRow("message-tags") << true << "@+draft/reply-msgid=r1 PRIVMSG #sala :hola";
        QTest::newRow("no message-tags") << false << "PRIVMSG #sala :hola [reply:r1]";
    }
    void channelLineWithReply()
    {
        QFETCH(bool, tags);
        QFETCH(QString, line);
        // With tags the reply id travels in front of the command; without them it is appended to
        // the text as [reply:r1]. The rest of the test is the same for both rows, because the
        // stored line must not show the difference.
        start(tags ? kAllCaps : QStringList{"echo-message"});
        joined(QStringLiteral("#sala"));
        // Joining may already have reported messages. Emptying the list here lets the later size
        // of 1 count this send alone.
        messages.clear();
        // The name is given without "#" and with a capital, yet the line is expected in the joined
        // #sala: the service normalises channel names before it sends.
        QVERIFY(
            svc->sendMessage(QStringLiteral("Sala"), QStringLiteral("hola"), QStringLiteral("r1")));
        QCOMPARE(sent(), QStringList{line});
        const QList<ChatMessage> own = ownLines(QStringLiteral("#sala"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].message, QStringLiteral("hola"));
        QCOMPARE(own[0].replyToMessageId, QStringLiteral("r1"));
        // The peer sends no echo here, so a line for a joined channel is shown as sent from the
        // start, even in the row where echo-message is on.
        QVERIFY(!own[0].isPending && !own[0].isAction);
        // The id is a local one with the prefix msg_. An echo with a msgid would replace it, as
        // editOfASentMessageTravelsAsTag() shows.
        QVERIFY(own[0].messageId && own[0].messageId->startsWith(QLatin1String("msg_")));
        QCOMPARE(messages.size(), 1);
    }

    // "wire" is the text expected after the command, "stored" whether the chat keeps the line. The
    // gift row has its \x01 frame changed to zero-width spaces; the other two leave as they were
    // given.
    void framedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<bool>("stored");
        QTest::newRow("gift") << kCtcp + "GIFT 🌹|Ana|Bob|10" + kCtcp
                              << kZwsp + "GIFT 🌹|Ana|Bob|10" + kZwsp << false;
        QTest::newRow("other ctcp")
            << kCtcp + "VERSION" + kCtcp << kCtcp + "VERSION" + kCtcp << false;
        QTest::newRow("framed action")
            << kCtcp + "ACTION baila" + kCtcp << kCtcp + "ACTION baila" + kCtcp << true;
    }
    void framedTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        QFETCH(bool, stored);
        start();
        joined(QStringLiteral("#sala"));
        messages.clear();
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), text));
        QCOMPARE(sent(), QStringList{QStringLiteral("PRIVMSG #sala :") + wire});
        // The echo keeps the text as given; only some of them are kept in the chat.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].message, text);
        // Gift and VERSION requests reach the listeners without becoming chat lines, while an
        // action typed with its frame is kept like any other line.
        QCOMPARE(ownLines(QStringLiteral("#sala")).size(), stored ? 1 : 0);
    }

    // Text of several lines goes one message per line (the reply mark on the first), each shown
    // as its own line; a long line is still cut where a space was.
    void longMultiLineTextIsSplitInOrder()
    {
        // Twelve short lines and one long one make thirteen typed lines. They have to arrive in
        // order, within the size limit, and with the reply mark on the first piece only.
        start();
        joined(QStringLiteral("#sala"));
        QStringList typedLines;
        for (int i = 0; i < 12; ++i)
            typedLines.append(QStringLiteral("línea %1 con ñ y 🌹 para llenar el mensaje").arg(i));
        // The finished line is about 1250 characters. A piece has at most 483 bytes for text,
        // which is 510 less 12 for the prefix ":Ana!~ana@h " and 15 for "PRIVMSG #sala :", so it
        // needs three pieces or more.
        QString last = QStringLiteral("y una última línea muy larga sin saltos: ");
        for (int i = 0; i < 120; ++i)
            last += QStringLiteral("palabra%1 ").arg(i);
        // Ends the line on a word, not on a space, so that joining the pieces with single spaces
        // can give back exactly this text.
        last += QStringLiteral("fin");
        typedLines.append(last);
        // The trailing breaks must not produce empty messages: the chat is later expected to hold
        // thirteen lines and no more.
        const QString text = typedLines.join(QStringLiteral("\n")) + QStringLiteral("\r\n\n");
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), text, QStringLiteral("r1")));
        const QStringList lines = sent();
        // Twelve lines for the short texts and at least three for the long one make fifteen, which
        // is 13 + 2.
        QVERIFY(lines.size() >= typedLines.size() + 2);
        QStringList pieces;
        for (const QString &l : lines) {
            const QString head =
                pieces.isEmpty() ? QStringLiteral("@+draft/reply-msgid=r1 ") : QString();
            QVERIFY2(l.startsWith(head + QStringLiteral("PRIVMSG #sala :")), qPrintable(l));
            // The tag section is cut off before measuring, because the 510 bytes, 512 without the
            // line end, apply to the rest of the line.
            const QString relayed = l.mid(head.size());
            // Whole once the server puts our prefix in front.
            QVERIFY((QStringLiteral(":Ana!~ana@h ") + relayed).toUtf8().size() <= 510);
            const QString piece = relayed.mid(QStringLiteral("PRIVMSG #sala :").size());
            // U+E000 is the character that stands for a folded line break in an edit. Here the
            // breaks have become separate messages, so it must not appear.
            QVERIFY(!piece.contains(QChar(0xE000)));
            pieces.append(piece);
        }
        // The short lines one each, in order; the long one cut only where a space was.
        QCOMPARE(pieces.mid(0, typedLines.size() - 1), typedLines.mid(0, typedLines.size() - 1));
        QCOMPARE(pieces.mid(typedLines.size() - 1).join(u' '), last);
        const QList<ChatMessage> own = ownLines(QStringLiteral("#sala"));
        // The chat counts typed lines, not wire lines: the long one is stored whole although it
        // left in several pieces.
        QCOMPARE(own.size(), typedLines.size());
        for (qsizetype i = 0; i < own.size(); ++i)
            QCOMPARE(own[i].message, typedLines[i]);
        QCOMPARE(own[0].replyToMessageId, QStringLiteral("r1"));
        QVERIFY(!own[1].replyToMessageId);
    }

    void offlineAndUnjoinedLinesAreQueued()
    {
        // Nothing is connected yet, so both sends succeed by going into the queue. The channel
        // target is stored with its "#", the private one with the nick as typed.
        start({}, false);
        QVERIFY(svc->sendMessage(QStringLiteral("sala"), QStringLiteral("sin conexión")));
        QVERIFY(svc->sendPrivateMessage(QStringLiteral("Bob"), QStringLiteral("luego")));
        QCOMPARE(svc->offlineQueue().size(), 2);
        QCOMPARE(svc->offlineQueue()[0].target, QStringLiteral("#sala"));
        QVERIFY(svc->offlineQueue()[0].isChannel);
        QCOMPARE(svc->offlineQueue()[1].target, QStringLiteral("Bob"));
        // Blank text and a blank target are refused before the queue is touched, which is why its
        // size is checked again.
        QVERIFY(!svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("   ")));
        QVERIFY(!svc->sendPrivateMessage(QStringLiteral("  "), QStringLiteral("x")));
        QCOMPARE(svc->offlineQueue().size(), 2);

        QCOMPARE(connectRegistered(*svc, *peer), QString());
        QVERIFY(sync());
        markSeen();

        // Open locally but not joined: queued, shown pending, and one JOIN for the burst.
        svc->ensureChat(QStringLiteral("#sala"));
        // Two lines in a row to a channel that is not joined. The first asks for the JOIN and the
        // second must not repeat it. The lines queued while offline are not out yet either, as the
        // retry timer is set far away.
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("uno")));
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("dos")));
        QCOMPARE(sent(), QStringList{"JOIN #sala"});
        QVERIFY(logged.contains(
            QStringLiteral("📨 [IRCService] Sin JOIN confirmado en #sala: mensaje encolado")));
        const QList<ChatMessage> waiting = ownLines(QStringLiteral("#sala"));
        // Only "uno" and "dos" are expected as pending copies in the chat, although the queue also
        // holds the channel line typed before connecting.
        QCOMPARE(waiting.size(), 2);
        QVERIFY(waiting[0].isPending && waiting[1].isPending);

        joined(QStringLiteral("#sala"));
        // Flushed by hand, since the retry timer will not fire in time. The expected order is the
        // order of typing across all targets, so the private line stays between the channel lines.
        svc->flushOfflineQueue();
        QCOMPARE(sent(), (QStringList{"PRIVMSG #sala :sin conexión", "PRIVMSG Bob :luego",
                                      "PRIVMSG #sala :uno", "PRIVMSG #sala :dos"}));
        QVERIFY(svc->offlineQueue().isEmpty());
    }

    // The channel refuses one of the lines the queue sent: that line's copy goes and the user
    // is told which; the others still wait for their echoes, a delayed one for its time.
    void refusalTakesTheRefusedCopy_data()
    {
        // The two rows pick the refused line in different ways. A reason that quotes no text is
        // charged to the oldest line without an echo, the second; a reason containing "tercera
        // línea" takes the third, although the second is older.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("refused");
        QTest::newRow("reason alone: the oldest not echoed")
            << "You cannot send messages to this channel" << "segunda línea";
        QTest::newRow("reason quoting the line") << "Mensaje bloqueado: tercera línea"
                                                 << "tercera línea";
    }
    void refusalTakesTheRefusedCopy()
    {
        QFETCH(QString, reason);
        QFETCH(QString, refused);
        start();
        svc->ensureChat(QStringLiteral("#sala"));
        const QStringList typed{"primera línea", "segunda línea", "tercera línea"};
        for (const QString &t : typed)
            QVERIFY(svc->sendMessage(QStringLiteral("#sala"), t));
        // A delay of 1000 units is 100 seconds in these timings, so this line is still waiting at
        // the end. It has not been sent, and the refusal must not choose it.
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("#sala"), QStringLiteral("más tarde"), 1000));
        joined(QStringLiteral("#sala"));
        svc->flushOfflineQueue();
        QCOMPARE(sent(), (QStringList{"JOIN #sala", "PRIVMSG #sala :primera línea",
                                      "PRIVMSG #sala :segunda línea",
                                      "PRIVMSG #sala :tercera línea"}));
        // The pending id is read before the refusal arrives, because the copy will be gone
        // afterwards and the removal is reported under that id.
        std::optional<QString> refusedId;
        for (const ChatMessage &m : ownLines(QStringLiteral("#sala"))) {
            if (m.message == refused)
                refusedId = m.pendingId;
        }
        QVERIFY(refusedId);

        // The echo has to come before the numeric: it confirms the first line, which leaves the
        // second as the oldest one still open.
        peer->send(QStringLiteral("@msgid=s1 :Ana!ana@h PRIVMSG #sala :primera línea"));
        peer->send(QStringLiteral(":peer.test 404 Ana #sala :") + reason);
        QVERIFY(sync());
        QCOMPARE(removed, (QList<std::pair<QString, QString>>{{"#sala", *refusedId}}));
        QStringList left;
        for (const ChatMessage &m : ownLines(QStringLiteral("#sala")))
            left.append(m.message + (m.isPending ? QStringLiteral(" …") : QString()));
        // The mark " …" stands for pending. In the first row the list becomes "primera línea",
        // "tercera línea …", "más tarde …": one copy gone, the others with their state unchanged.
        QStringList expected{"primera línea", "segunda línea …", "tercera línea …", "más tarde …"};
        expected.removeAll(refused + QStringLiteral(" …"));
        QCOMPARE(left, expected);
        QStringList notices;
        for (const ChatMessage &m : std::as_const(messages)) {
            if (m.isSystem && m.message.startsWith(QStringLiteral("⚠️")))
                notices.append(m.message);
        }
        // Exactly one notice, naming both the lost text and the server's reason, so the user can
        // tell which line to type again.
        QCOMPARE(notices, QStringList{QStringLiteral("⚠️ Mensaje no enviado: %1 (%2)")
                                          .arg(refused, reason)});
    }

    void closedChannelRefuses()
    {
        start();
        joined(QStringLiteral("#parlanet"));
        // Our own PART marks the channel as closed. That differs from a channel merely not joined
        // yet, where a send is queued and triggers a JOIN: here it is refused, the queue stays
        // empty and no JOIN leaves.
        peer->send(QStringLiteral(":Ana!ana@h PART #parlanet"));
        QVERIFY(sync());
        QVERIFY(svc->closedChannels().contains(QStringLiteral("#parlanet")));
        markSeen();
        QVERIFY(!svc->sendMessage(QStringLiteral("#parlanet"), QStringLiteral("hola")));
        QVERIFY(svc->offlineQueue().isEmpty());
        QCOMPARE(sent(), QStringList());
        QVERIFY(logged.contains(QStringLiteral(
            "⚠️ [IRCService] sendMessage abortado: canal cerrado manualmente: #parlanet")));
    }

    void privateLineKeyedByLowerCaseNick()
    {
        start();
        QStringList created;
        svc->channelListeners.add([&](const QString &c) { created.append(c); });
        // The nick is trimmed and keeps its case on the wire, while the chat is created under
        // "bob". Looking it up later as "BoB" or "Bob" therefore has to go through the same
        // lower-casing.
        QVERIFY(svc->sendPrivateMessage(QStringLiteral("  BoB "), QStringLiteral("hola")));
        QCOMPARE(sent(), QStringList{"PRIVMSG BoB :hola"});
        QCOMPARE(created, QStringList{"bob"});
        const QList<ChatMessage> own = ownLines(QStringLiteral("bob"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].channel, QStringLiteral("bob"));
        // A space inside the nick would split the target into two parameters, so the call is
        // refused and nothing is sent.
        QVERIFY(!svc->sendPrivateMessage(QStringLiteral("Bob Eva"), QStringLiteral("hola")));
        QCOMPARE(sent(), QStringList());
        // A password to the nick service goes out, but is never shown or kept.
        messages.clear();
        // The wire gets the full command. The stored line reads "IDENTIFY ***", and the listeners
        // are checked as well, since they are a second way for the text to reach the screen.
        QVERIFY(svc->sendPrivateMessage(QStringLiteral("NickServ"),
                                        QStringLiteral("IDENTIFY secreto")));
        QCOMPARE(sent(), QStringList{"PRIVMSG NickServ :IDENTIFY secreto"});
        QCOMPARE(ownLines(QStringLiteral("nickserv")).value(0, blank()).message,
                 QStringLiteral("IDENTIFY ***"));
        for (const ChatMessage &m : messages)
            QVERIFY(!m.message.contains(QLatin1String("secreto")));
    }

    // ---- Actions and effects ----

    void actionsGoOutAndEcho()
    {
        start();
        joined(QStringLiteral("#sala"));
        // The same method serves both kinds of target: "#Sala" goes to the channel in lower case,
        // "Bob" to the private chat. The text is framed for the wire, and the stored line is
        // marked as an action.
        QVERIFY(svc->sendAction(QStringLiteral("#Sala"), QStringLiteral("baila")));
        QVERIFY(svc->sendAction(QStringLiteral("Bob"), QStringLiteral("saluda")));
        QCOMPARE(sent(), (QStringList{"PRIVMSG #sala :" + kCtcp + "ACTION baila" + kCtcp,
                                      "PRIVMSG Bob :" + kCtcp + "ACTION saluda" + kCtcp}));
        QVERIFY(ownLines(QStringLiteral("#sala")).value(0, blank()).isAction);
        QCOMPARE(ownLines(QStringLiteral("bob")).size(), 1);
        QVERIFY(ownLines(QStringLiteral("bob"))[0].isAction);
        QVERIFY(logged.contains(
            QStringLiteral("🎭 [IRCService] Enviando acción /me como PRIVMSG en #sala: baila")));

        // After a disconnect, actions, pokes and whispers return false and leave the queue empty.
        // They are not kept for later as ordinary lines are.
        QCOMPARE(run(svc->disconnect()), QString());
        QVERIFY(!svc->sendAction(QStringLiteral("#sala"), QStringLiteral("baila")));
        QVERIFY(!svc->sendPoke(QStringLiteral("Bob")));
        QVERIFY(
            !svc->sendWhisper(QStringLiteral("#sala"), QStringLiteral("Bob"), QStringLiteral("x")));
        QVERIFY(svc->offlineQueue().isEmpty());
    }

    void actionToEveryChannel()
    {
        start();
        joined(QStringLiteral("#a"));
        joined(QStringLiteral("#b"));
        // Opens a private chat next to the two channels, to show that an action for all channels
        // passes it over.
        QVERIFY(svc->sendPrivateMessage(QStringLiteral("Bob"), QStringLiteral("hola")));
        markSeen();
        // markSeen() does not wait for the throttle, so "hola" may still be on its way. This call
        // waits until it is out and drops it; otherwise it could appear among the actions compared
        // next.
        sent();
        QVERIFY(svc->sendActionAll(QStringLiteral("saluda a todos")));
        QCOMPARE(sent(), (QStringList{"PRIVMSG #a :" + kCtcp + "ACTION saluda a todos" + kCtcp,
                                      "PRIVMSG #b :" + kCtcp + "ACTION saluda a todos" + kCtcp}));
        QCOMPARE(ownLines(QStringLiteral("#a")).size(), 1);
        QCOMPARE(ownLines(QStringLiteral("#b")).size(), 1);
        QCOMPARE(ownLines(QStringLiteral("bob")).size(), 1); // only the private line
        QVERIFY(!svc->sendActionAll(QStringLiteral("  ")));
    }

    // With echo-message the service adds no line of its own, and as this peer sends no echo the
    // list stays empty. Without the capability the sender would see nothing, so a local system
    // line is expected in the channel.
    void whisper_data()
    {
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<bool>("localLine");
        QTest::newRow("echo-message") << kAllCaps << false;
        QTest::newRow("no echo-message") << QStringList{"message-tags"} << true;
    }
    void whisper()
    {
        QFETCH(QStringList, caps);
        QFETCH(bool, localLine);
        start(caps);
        joined(QStringLiteral("#sala"));
        messages.clear();
        // Nick and text are trimmed and the line break becomes one space: " psst\r\nsecreto " goes
        // out as "psst secreto" in a single message.
        QVERIFY(svc->sendWhisper(QStringLiteral("#sala"), QStringLiteral(" Bob "),
                                 QStringLiteral(" psst\r\nsecreto ")));
        QCOMPARE(sent(), QStringList{"@+draft/channel-context=#sala PRIVMSG Bob :psst secreto"});
        QStringList system;
        for (const ChatMessage &m : messages) {
            if (m.isSystem)
                system.append(m.channel + u' ' + m.message);
        }
        QCOMPARE(system, localLine ? QStringList{"#sala 🤫 (susurro a Bob) psst secreto"}
                                   : QStringList{});
        // Unlike sendMessage(), a whisper does not complete a channel name: "sala" without "#" is
        // refused. So are a blank nick and a text that is empty after cleaning.
        QVERIFY(
            !svc->sendWhisper(QStringLiteral("sala"), QStringLiteral("Bob"), QStringLiteral("x")));
        QVERIFY(
            !svc->sendWhisper(QStringLiteral("#sala"), QStringLiteral(" "), QStringLiteral("x")));
        QVERIFY(!svc->sendWhisper(QStringLiteral("#sala"), QStringLiteral("Bob"),
                                  QStringLiteral(" \n ")));
        QCOMPARE(sent(), QStringList());
    }

    // The calls are made in a row and compared as one list, so the position in that list tells
    // which call produced a line.
    void pokesKissesAndMenuActions()
    {
        start();
        joined(QStringLiteral("#sala"));
        const QString a = kCtcp + QStringLiteral("ACTION ");
        QVERIFY(svc->sendPoke(QStringLiteral("Bob"), QStringLiteral("#sala")));
        QVERIFY(svc->sendPoke(QStringLiteral("Bob"))); // the current channel
        // With no current channel the poke has nowhere public to go and is sent to Bob himself.
        // The nick then drops out of the text, since he is the one reading it.
        svc->setCurrentChannel(std::nullopt);
        QVERIFY(svc->sendPoke(QStringLiteral("Bob")));
        // sendKiss() uses the frame of zero-width spaces with the words "ACCION kiss", for a
        // channel and a nick alike, whereas sendChannelKiss() sends an ordinary action with the
        // emoji.
        QVERIFY(svc->sendKiss(QStringLiteral("#sala")));
        QVERIFY(svc->sendKiss(QStringLiteral("Bob")));
        QVERIFY(svc->sendChannelKiss(QStringLiteral("#sala")));
        // In a channel the target's nick is appended to the label. Sent to the target directly,
        // the label stands alone.
        QVERIFY(svc->sendCustomAction(QStringLiteral("#sala"), QStringLiteral("🤗 abraza a"),
                                      QStringLiteral("Bob")));
        QVERIFY(svc->sendCustomAction(QStringLiteral("Bob"), QStringLiteral("🤗"),
                                      QStringLiteral("Bob")));
        QCOMPARE(sent(), (QStringList{
                             "PRIVMSG #sala :" + a + "👊 Bob" + kCtcp,
                             "PRIVMSG #sala :" + a + "👊 Bob" + kCtcp,
                             "PRIVMSG Bob :" + a + "👊" + kCtcp,
                             "PRIVMSG #sala :" + kZwsp + "ACCION kiss" + kZwsp,
                             "PRIVMSG Bob :" + kZwsp + "ACCION kiss" + kZwsp,
                             "PRIVMSG #sala :" + a + "💋" + kCtcp,
                             "PRIVMSG #sala :" + a + "🤗 abraza a Bob" + kCtcp,
                             "PRIVMSG Bob :" + a + "🤗" + kCtcp,
                         }));
        QVERIFY(!svc->sendPoke(QStringLiteral(" ")));
        QVERIFY(!svc->sendKiss(QStringLiteral("")));
    }

    // ---- Reactions ----

    void reactingTwiceRemovesOurReaction()
    {
        start();
        joined(QStringLiteral("#sala"));
        bobSays(QStringLiteral("#sala"), QStringLiteral("hola"), QStringLiteral("m1"));
        // Eva reacts first, so the emoji has a count that is not ours. Adding ours makes 2, and
        // taking it back must return to 1 with Eva still listed.
        peer->send(QStringLiteral("@+reaction=👍;+draft/reply-msgid=m1 :Eva!e@h TAGMSG #sala"));
        QVERIFY(sync());
        markSeen();

        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("m1"),
                                    QStringLiteral("👍")));
        QCOMPARE(firstOf(QStringLiteral("#sala")).reactions.value(QStringLiteral("👍")), 2);
        // Calling again with the same emoji is a removal, and the channel name may differ in case
        // without being taken for another chat.
        QVERIFY(svc->reactToMessage(QStringLiteral("#Sala"), QStringLiteral("m1"),
                                    QStringLiteral("👍")));
        ChatMessage m = firstOf(QStringLiteral("#sala"));
        QCOMPARE(m.reactions.value(QStringLiteral("👍")), 1);
        QCOMPARE(m.reactionUsers.value(QStringLiteral("👍")), QStringList{"Eva"});
        // Adding and removing use different tags. The removal packs emoji and id into one value
        // separated by a space, which tag escaping writes as \s, so the wire shows 👍\sm1.
        QCOMPARE(sent(), (QStringList{"@+reaction=👍;+draft/reply-msgid=m1 TAGMSG #sala",
                                      "@+draft/unreact=👍\\sm1 TAGMSG #sala"}));

        // Alone on an emoji: taking it back removes the emoji altogether.
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("m1"),
                                    QStringLiteral("❤️")));
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("m1"),
                                    QStringLiteral("❤️")));
        m = firstOf(QStringLiteral("#sala"));
        QVERIFY(!m.reactions.contains(QStringLiteral("❤️")));
        QVERIFY(!m.reactionUsers.contains(QStringLiteral("❤️")));
        QVERIFY(!svc->reactToMessage(QStringLiteral("#nada"), QStringLiteral("m1"),
                                     QStringLiteral("👍")));
    }

    // Names resolve with or without colons, and from both the common and the extended table. A
    // name found in neither is used as typed, and spaces around an emoji are trimmed.
    void reactionShortNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bare name") << "thumbsup"
                                   << "👍";
        QTest::newRow("colons") << ":thumbsup:"
                                << "👍";
        QTest::newRow("unknown name") << "nosuchname"
                                      << "nosuchname";
        QTest::newRow("extended table") << "zzz"
                                        << "💤";
        QTest::newRow("emoji") << " 🔥 "
                               << "🔥";
    }
    void reactionShortNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        // The service turns names into emoji through this hook, so it must be set before
        // reactToMessage(). cleanup() clears it.
        IRCService::reactionWord = EmojiTables::shortNameForBareWord;
        start();
        joined(QStringLiteral("#sala"));
        bobSays(QStringLiteral("#sala"), QStringLiteral("hola"), QStringLiteral("m1"));
        markSeen();
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("m1"), given));
        // Store and wire must agree on the resolved form, or the sender and the others in the
        // channel would see different reactions.
        QCOMPARE(firstOf(QStringLiteral("#sala")).reactionUsers.value(stored), QStringList{"Ana"});
        QCOMPARE(sent(),
                 QStringList{"@+reaction=" + stored + ";+draft/reply-msgid=m1 TAGMSG #sala"});
    }

    void legacyReactionWithoutTags()
    {
        start({"echo-message"});
        joined(QStringLiteral("#sala"));
        bobSays(QStringLiteral("#sala"), QStringLiteral("hola"));
        // No msgid can arrive without tags, so the id is one the service made up. The reaction
        // line quotes it in brackets after the emoji.
        const QString id = firstOf(QStringLiteral("#sala")).messageId.value_or(QString());
        QVERIFY(!id.isEmpty());
        markSeen();
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), id, QStringLiteral("👍")));
        QCOMPARE(sent(), QStringList{"PRIVMSG #sala :" + kCtcp + "ACTION +👍 [" + id + "]" + kCtcp});
        QVERIFY(logged.contains(
            QStringLiteral("📤 [Reacción] enviada (legada) a #sala: +👍 [%1]").arg(id)));
        // The removal has no form without tags: local only.
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), id, QStringLiteral("👍")));
        QCOMPARE(sent(), QStringList());
        QVERIFY(firstOf(QStringLiteral("#sala")).reactions.isEmpty());
        // An edit has no such form either: it is only ours.
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("hola")));
        QCOMPARE(sent(), QStringList{"PRIVMSG #sala :hola"});
        const ChatMessage mine = ownLines(QStringLiteral("#sala")).value(0, blank());
        // The edit succeeds and changes our copy, but the empty sent() that follows shows that the
        // others are not told.
        QVERIFY(svc->editMessage(QStringLiteral("#sala"), *mine.messageId,
                                 QStringLiteral("hola otra vez")));
        QCOMPARE(ownLines(QStringLiteral("#sala"))[0].message, QStringLiteral("hola otra vez"));
        QCOMPARE(sent(), QStringList());
    }

    void reactionFindsItsMessage()
    {
        start();
        joined(QStringLiteral("#sala"));
        ChatMessage noId(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("sin id"),
                         Timestamp::now());
        // Put straight into the store, so the message has no id, which a line received from the
        // server would be given.
        svc->chat(QStringLiteral("#sala"))->addMessage(noId);
        // The view's copy: same nick and text, a few seconds apart.
        ChatMessage shown = noId;
        shown.timestamp = noId.timestamp.addMillis(3500);
        // Without an id the message is found by nick, text and time: 3.5 seconds apart still
        // matches, 6 seconds does not. The stored message gets an id on the way, so it can be
        // named from then on.
        QVERIFY(svc->reactToStoredMessage(shown, QStringLiteral("👏")));
        ChatMessage m = messagesOf(QStringLiteral("#sala")).last();
        QVERIFY(m.messageId && !m.messageId->isEmpty());
        QCOMPARE(m.reactions.value(QStringLiteral("👏")), 1);
        // The entry ends after "msg " because the view's copy has no id to print. contains()
        // compares whole entries, so this is the complete line and not a prefix.
        QVERIFY(logged.contains(QStringLiteral("🎯 [Reacción] elegido 👏 para msg ")));
        shown.timestamp = noId.timestamp.addMillis(6000);
        QVERIFY(!svc->reactToStoredMessage(shown, QStringLiteral("👏")));

        // An id the chat does not know goes to the newest message without one.
        ChatMessage another(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("otro"),
                            Timestamp::now());
        svc->chat(QStringLiteral("#sala"))->addMessage(another);
        // The message "otro" takes over the id "nuevo". After that no message without an id is
        // left, and so the next unknown id is refused.
        QVERIFY(svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("nuevo"),
                                    QStringLiteral("👍")));
        QCOMPARE(messagesOf(QStringLiteral("#sala")).last().messageId, QStringLiteral("nuevo"));
        QVERIFY(!svc->reactToMessage(QStringLiteral("#sala"), QStringLiteral("otro-más"),
                                     QStringLiteral("👍")));
    }

    // ---- Edits ----

    void editRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("someone else's") << "m1";
        QTest::newRow("unknown id") << "nada";
    }
    void editRefused()
    {
        QFETCH(QString, id);
        start();
        joined(QStringLiteral("#sala"));
        bobSays(QStringLiteral("#sala"), QStringLiteral("hola"), QStringLiteral("m1"));
        markSeen();
        // Whole messages are compared with this copy, so a change to the text, the edit mark or
        // any other compared field would show, not just a lost line.
        const QList<ChatMessage> before = messagesOf(QStringLiteral("#sala"));
        messages.clear();
        QVERIFY(!svc->editMessage(QStringLiteral("#sala"), id, QStringLiteral("cambiado")));
        QCOMPARE(messagesOf(QStringLiteral("#sala")), before);
        QVERIFY(messages.isEmpty());
        QCOMPARE(sent(), QStringList());
    }

    void editOfASentMessageTravelsAsTag()
    {
        start();
        joined(QStringLiteral("#sala"));
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("hola")));
        // The server's echo lends our line its id, which the edit then names.
        peer->send(QStringLiteral("@msgid=srv1 :Ana!ana@h PRIVMSG #sala :hola"));
        // The echo was sent just before; the sync inside sent() makes sure it has been handled
        // when the id is checked. It must merge into our line, hence the size of 1.
        QCOMPARE(sent(), QStringList{"PRIVMSG #sala :hola"});
        QCOMPARE(ownLines(QStringLiteral("#sala")).size(), 1);
        QCOMPARE(ownLines(QStringLiteral("#sala"))[0].messageId, QStringLiteral("srv1"));
        QVERIFY(svc->editMessage(QStringLiteral("#sala"), QStringLiteral("srv1"),
                                 QStringLiteral("hola; editado\ny más")));
        const ChatMessage m = ownLines(QStringLiteral("#sala"))[0];
        QCOMPARE(m.message, QStringLiteral("hola; editado\ny más"));
        QVERIFY(m.isEdited && m.editedAt);
        // The line break travels folded, as in a chat line.
        QCOMPARE(sent(), QStringList{"@+parlanet/edit=srv1\\shola\\:\\seditado" +
                                     QString(QChar(0xE000)) + "y\\smás TAGMSG #sala"});
    }

    // The delay of 5 is 500 ms. The edit comes at about 300 ms and starts it anew, so at about 600
    // ms, when the old timer would have fired, nothing may have left; the edited line is due at
    // about 800 ms.
    void editOfADelayedMessageRearmsIt()
    {
        start();
        joined(QStringLiteral("#sala"));
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("#sala"), QStringLiteral("luego"), 5));
        const ChatMessage waiting = ownLines(QStringLiteral("#sala")).value(0, blank());
        QVERIFY(waiting.isPending && waiting.pendingId);
        QCOMPARE(waiting.delaySeconds, std::optional<int>(5));
        QTest::qWait(300);
        QVERIFY(svc->editMessage(QStringLiteral("#sala"), *waiting.messageId,
                                 QStringLiteral("luego editado")));
        QCOMPARE(sent(), QStringList()); // nothing now
        ChatMessage m = ownLines(QStringLiteral("#sala"))[0];
        QCOMPARE(m.message, QStringLiteral("luego editado"));
        QVERIFY(m.isPending && m.isEdited);
        QCOMPARE(m.delaySeconds, std::optional<int>(5));
        // The delay starts again: the old time passes without a line.
        QTest::qWait(300);
        QCOMPARE(sent(), QStringList());
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :luego editado"), 2000));
        QTRY_VERIFY(!ownLines(QStringLiteral("#sala"))[0].isPending);
        // On a string list contains() compares whole lines, so "luego editado" does not count as
        // "luego". The count of 1 then rules out that the line went twice.
        QVERIFY(!peer->received().contains(QStringLiteral("PRIVMSG #sala :luego")));
        QCOMPARE(withPrefix(peer->received(), QStringLiteral("PRIVMSG #sala")).size(), 1);
    }

    void editOfAQueuedMessageRewritesTheQueue()
    {
        start();
        svc->ensureChat(QStringLiteral("#sala"));
        QVERIFY(svc->sendMessage(QStringLiteral("#sala"), QStringLiteral("primero")));
        QCOMPARE(sent(), QStringList{"JOIN #sala"});
        const ChatMessage waiting = ownLines(QStringLiteral("#sala")).value(0, blank());
        QVERIFY(waiting.isPending);
        // The text exists twice, in the chat's pending copy and in the queue entry. Both must
        // change, or the old text would go out once the channel is joined.
        QVERIFY(svc->editMessage(QStringLiteral("#sala"), *waiting.messageId,
                                 QStringLiteral("corregido")));
        QCOMPARE(sent(), QStringList());
        joined(QStringLiteral("#sala"));
        svc->flushOfflineQueue();
        QCOMPARE(sent(), QStringList{"PRIVMSG #sala :corregido"});
        QCOMPARE(ownLines(QStringLiteral("#sala")).size(), 1);
    }

    void waitingMessagesSentAtOnceOrRemoved()
    {
        start();
        // A waiting text of two lines goes as two messages, as it is shown.
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("Bob"), QStringLiteral("ya\nvoy"), 3));
        // A second waiting line in the same chat shows that sendPendingNow() releases just the
        // first and leaves this one pending.
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("Bob"), QStringLiteral("nunca"), 3));
        // A waiting message goes to the chat's key, so the target on the wire is "bob", not the
        // spelling given when it was scheduled.
        QVERIFY(svc->sendPendingNow(QStringLiteral("BOB")));
        QCOMPARE(sent(), (QStringList{"PRIVMSG bob :ya", "PRIVMSG bob :voy"}));
        QList<ChatMessage> own = ownLines(QStringLiteral("bob"));
        QCOMPARE(own.size(), 2);
        QVERIFY(!own[0].isPending);
        QVERIFY(own[1].isPending);
        QVERIFY(svc->removePendingMessage(QStringLiteral("bob"), *own[1].pendingId));
        QCOMPARE(removed, (QList<std::pair<QString, QString>>{{"bob", *own[1].pendingId}}));
        QCOMPARE(ownLines(QStringLiteral("bob")).size(), 1);
        // Nothing is waiting any more: one line has been sent and the other removed, so there is
        // nothing to release and the call returns false.
        QVERIFY(!svc->sendPendingNow(QStringLiteral("bob")));
        // Neither timer fires any more.
        QTest::qWait(450);
        QCOMPARE(sent(), QStringList());
        // The id is already used up, so a second removal reports false. The wait before it is 450
        // ms, longer than the 300 ms of both timers.
        QVERIFY(!svc->removePendingMessage(QStringLiteral("bob"), *own[1].pendingId));
    }

    void channelWaitingMessageIsConfirmedByItsEcho()
    {
        start();
        joined(QStringLiteral("#sala"));
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("#sala"), QStringLiteral("ahora"), 5));
        QVERIFY(svc->sendChannelPendingNow(QStringLiteral("#Sala")));
        QCOMPARE(sent(), QStringList{"PRIVMSG #sala :ahora"});
        // Longer than pendingConfirmDelayMs. The channel line is still pending afterwards, so it
        // is the server's echo that confirms it and not the passing of time.
        QTest::qWait(100);
        QVERIFY(ownLines(QStringLiteral("#sala"))[0].isPending);
        peer->send(QStringLiteral("@msgid=e1 :Ana!ana@h PRIVMSG #sala :ahora"));
        QVERIFY(sync());
        QVERIFY(!ownLines(QStringLiteral("#sala"))[0].isPending);
        QCOMPARE(ownLines(QStringLiteral("#sala"))[0].messageId, QStringLiteral("e1"));
    }

    // The delay of 2 is 200 ms. The service reconnects before the wait, so a timer that had
    // survived the disconnect would have a connection to send on and would be noticed.
    void disconnectCancelsDelayedSends()
    {
        start();
        QVERIFY(svc->scheduleDelayedSend(QStringLiteral("Bob"), QStringLiteral("tarde"), 2));
        QCOMPARE(run(svc->disconnect()), QString());
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        QTest::qWait(400);
        QVERIFY(withPrefix(peer->received(), QStringLiteral("PRIVMSG")).isEmpty());
    }

    // ---- Unconfirmed lines ----

    void dropUnconfirmed_data()
    {
        // "seed" is put into the chat named by its first entry, while "channel" is what the call
        // is given; the two differ in the unknown channel row. "left" holds positions in the seed,
        // and an empty list means that nothing remains.
        QTest::addColumn<QList<ChatMessage>>("seed");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("sentText");
        QTest::addColumn<QList<int>>("left"); // indexes of the seed still there
        QTest::addColumn<int>("listenerCalls");
        const QString sala = QStringLiteral("#sala");
        // Same text, 20 and 10 ms old. One refusal may remove one copy only, and the newer goes,
        // so index 0 is left.
        const QList<ChatMessage> two = {pendingCopy(sala, "hola", "p1", 20),
                                        pendingCopy(sala, "hola", "p2", 10)};
        QTest::newRow("newer of two copies") << two << sala << "hola" << QList<int>{0} << 1;
        // Both sides are brought to one form before comparing: outer spaces go, and "\r\n" counts
        // as the same as the folded break U+E000.
        QTest::newRow("line ends and spaces")
            << QList<ChatMessage>{pendingCopy(sala, " a\r\nb ", "p1")} << sala
            << QString("a") + QChar(0xE000) + "b" << QList<int>{} << 1;
        QTest::newRow("sent text is part of it")
            << QList<ChatMessage>{pendingCopy(sala, "hola a todos", "p1")} << sala << "hola"
            << QList<int>{} << 1;
        QTest::newRow("pending text is part of it")
            << QList<ChatMessage>{pendingCopy(sala, "hola", "p1")} << sala << "hola a todos"
            << QList<int>{} << 1;
        ChatMessage confirmed = pendingCopy(sala, "hola", "p1");
        // The pending id is still there, so this row shows that the decision rests on isPending
        // and not on the presence of an id.
        confirmed.isPending = false;
        QTest::newRow("confirmed stays")
            << QList<ChatMessage>{confirmed} << sala << "hola" << QList<int>{0} << 0;
        QTest::newRow("unknown channel")
            << QList<ChatMessage>{pendingCopy(sala, "hola", "p1")} << "#otra"
            << "hola" << QList<int>{0} << 0;
        // The copy leaves the chat, but listeners identify a removal by its pending id and there
        // is none to give, so no call is expected.
        QTest::newRow("no pending id")
            << QList<ChatMessage>{pendingCopy(sala, "hola", std::nullopt)} << sala << "hola"
            << QList<int>{} << 0;
        QTest::newRow("other text") << QList<ChatMessage>{pendingCopy(sala, "hola", "p1")} << sala
                                    << "adiós" << QList<int>{0} << 0;
        // A private chat's copy goes too (its name is a key of the chat map).
        QTest::newRow("private chat")
            << QList<ChatMessage>{pendingCopy("bob", "hola", "p1")} << "bob"
            << "hola" << QList<int>{} << 1;
    }
    void dropUnconfirmed()
    {
        QFETCH(QList<ChatMessage>, seed);
        QFETCH(QString, channel);
        QFETCH(QString, sentText);
        QFETCH(QList<int>, left);
        QFETCH(int, listenerCalls);
        // No connection is needed: the seed goes straight into the store and
        // dropUnconfirmedMessage() is called directly.
        start({}, false);
        const QString key = seed.first().channel;
        svc->ensureChat(key);
        for (const ChatMessage &m : seed)
            svc->chat(key)->addMessage(m);
        svc->dropUnconfirmedMessage(channel, sentText);
        QList<ChatMessage> expected;
        for (int i : left)
            expected.append(seed[i]);
        QCOMPARE(messagesOf(key), expected);
        QCOMPARE(removed.size(), listenerCalls);
    }

    // The outcome depends on echo-message. With it, the send waits for the echo and fails if none
    // comes; without it no echo can be expected, so having sent the line already counts as
    // success.
    void confirmedSend_data()
    {
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<bool>("result");
        QTest::newRow("echo arrives") << kAllCaps << true << true;
        QTest::newRow("echo never comes") << kAllCaps << false << false;
        QTest::newRow("no echo-message") << QStringList{"message-tags"} << false << true;
    }
    void confirmedSend()
    {
        QFETCH(QStringList, caps);
        QFETCH(bool, echo);
        QFETCH(bool, result);
        start(caps);
        joined(QStringLiteral("#sala"));
        std::optional<bool> done;
        // The coroutine runs until its first wait and then hands control back, with done still
        // empty. That gives the test room to look at the wire and send the echo.
        QCoro::Task<> task = storeConfirmed(
            svc->sendMessageConfirmed(QStringLiteral("#Sala"), QStringLiteral("confirma")), &done);
        // The echo may only follow the line it answers, so the test waits until the peer has
        // received it.
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :confirma")));
        if (echo)
            peer->send(QStringLiteral("@msgid=c1 :Ana!ana@h PRIVMSG #sala :confirma"));
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 3000);
        QCOMPARE(*done, result);
        const QList<ChatMessage> own = ownLines(QStringLiteral("#sala"));
        QCOMPARE(own.size(), result ? 1 : 0);
        if (echo)
            QCOMPARE(own[0].messageId, QStringLiteral("c1"));
        // On failure the copy is taken out of the chat and the listeners are told, so a view can
        // drop the line too.
        QCOMPARE(removed.size(), result ? 0 : 1);
    }

    void confirmedPrivateSend()
    {
        start();
        std::optional<bool> done;
        QCoro::Task<> task = storeConfirmed(
            svc->sendPrivateMessageConfirmed(QStringLiteral("Bob"), QStringLiteral("hola")), &done);
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG Bob :hola")));
        // The echo of a private line names Bob as its target but comes from us, so it has to be
        // matched in the chat "bob", whose line then carries the id c2.
        peer->send(QStringLiteral("@msgid=c2 :Ana!ana@h PRIVMSG Bob :hola"));
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 3000);
        QVERIFY(*done);
        QCOMPARE(ownLines(QStringLiteral("bob")).value(0, blank()).messageId, QStringLiteral("c2"));
        std::optional<bool> empty;
        // A blank nick also answers through the task, with false, and not by an exception or a
        // task that never finishes.
        QCoro::Task<> none = storeConfirmed(
            svc->sendPrivateMessageConfirmed(QStringLiteral(" "), QStringLiteral("x")), &empty);
        QTRY_VERIFY(empty.has_value());
        QVERIFY(!*empty);
    }

    void readMarksAndReplies()
    {
        start();
        joined(QStringLiteral("#sala"));
        bobSays(QStringLiteral("#sala"), QStringLiteral("raíz"), QStringLiteral("r1"));
        // Eva's line names r1 as the message it answers. repliesTo() must return it, and not the
        // root itself.
        peer->send(QStringLiteral("@msgid=r2;+draft/reply-msgid=r1 :Eva!e@h PRIVMSG #sala :sí"));
        QVERIFY(sync());
        QVERIFY(
            svc->markReadBy(QStringLiteral("#Sala"), QStringLiteral("r1"), QStringLiteral("Ana")));
        QVERIFY(firstOf(QStringLiteral("#sala")).readBy.contains(QStringLiteral("Ana")));
        // An id the chat does not hold gives false. A reaction to an unknown id may adopt a
        // message without one, but a read mark needs a real match.
        QVERIFY(!svc->markReadBy(QStringLiteral("#sala"), QStringLiteral("nada"),
                                 QStringLiteral("Ana")));
        const QList<ChatMessage> replies =
            svc->repliesTo(QStringLiteral("#sala"), QStringLiteral("r1"));
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies[0].messageId, QStringLiteral("r2"));
    }
};

// Starts the tests with a QCoreApplication, which provides the event loop for sockets and timers
// without a display. The .moc file is included because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestIRCOutgoing)
#include "tst_irc_outgoing.moc"
