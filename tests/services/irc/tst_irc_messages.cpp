// Incoming messages, notices and delivery errors, the echo of our own lines, reactions, edits
// and pins, against the scripted peer.
#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_history_backend.h"
#include "services/irc/irc_service.h"
#include "state/messages/emoji_tables.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/manual_clock.h"
#include "support/log_sink.h"

#include <QTest>
#include <QTimer>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace {

// The 0x01 byte that opens and closes a CTCP payload inside a PRIVMSG or NOTICE, so the cases
// write it on both sides of the command.
const QString kCtcp = QStringLiteral("\x01");
// U+200B, the zero-width space. It is built from its code point because it would be invisible in
// the source. The AVATAR, ACCION and GIFT lines below begin with it.
const QString kZwsp = QString(QChar(0x200B));

// Cuts the waits so that cases which let one run out still finish well inside the five seconds a
// QTRY macro allows by default. Fields not named here keep their defaults.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.saslTimeoutMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 60;
    t.offlineRetryMs = 100000; // the tests flush by hand
    t.defaultJoinDelayMs = 30;
    // Two cases let this run out on purpose: a STATUS query that gets no answer, and one whose
    // only answers must be rejected.
    t.nickStatusTimeoutMs = 300;
    t.readyPollMs = 20;
    t.readyTimeoutMs = 300;
    return t;
}

// The awaited results land in *out; the test waits for them while the peer keeps talking.
QCoro::Task<> storeStatus(IRCService *svc, QString nick, std::optional<std::optional<int>> *out)
{
    *out = co_await svc->queryNickStatus(nick);
}

// Runs as far as the first suspension when it is called, then goes on from the event loop. The
// texts are taken by value, so the coroutine has its own copies once the caller's temporaries are
// gone. The optional behind out must outlive the wait; while it is empty the wait is still going
// on, which is different from a result of false.
QCoro::Task<> storeEcho(IRCService *svc, QString chat, QString text, std::optional<bool> *out)
{
    *out = co_await svc->waitForOwnEcho(chat, text);
}

// Builds a message stamped with the real time. Passing nullopt gives one without an id, as the pin
// case needs. It is not pending: callers that want that set isPending and pendingId themselves.
ChatMessage message(const QString &nick, const QString &chat, const QString &text,
                    const std::optional<QString> &id)
{
    ChatMessage m(nick, chat, text, Timestamp::now());
    m.messageId = id;
    return m;
}

// A history store that answers its reads on a later turn of the event loop, as a file would.
class FakeHistory : public IRCHistoryBackend
{
public:
    // Each save in order, with the host it was filed under. What lands here is not served by
    // loadMessages, which reads from stored.
    QList<std::pair<QString, ChatMessage>> saved;
    QList<std::pair<QString, ChatMessage>> updated;
    QList<ChatMessage> stored;
    // Looked at after the wait in loadMessages, so the failure reaches the service on a later turn
    // of the loop and not inside its own call.
    bool failReads = false;
    // Counted on entry, before the wait, so failed reads count too and a read shows up as soon as
    // it is asked for.
    int reads = 0;
    int lastLimit = 0;
    // Context object for the waits in loadMessages. It dies with the store, which is what ends a
    // wait still running at that moment.
    QObject owner;

    void saveMessage(const QString &host, const ChatMessage &m) override
    {
        saved.append({host, m});
    }
    void updateMessage(const QString &host, const ChatMessage &m) override
    {
        updated.append({host, m});
    }
    // Waits one turn of the event loop and then returns the stored messages of the chat. The
    // channel is compared exactly, so a stored message must carry the lower-case key, such as
    // "#sala". The limit is recorded for the pin case to check.
    QCoro::Task<QList<ChatMessage>> loadMessages(QString host, QString chat, int limit) override
    {
        ++reads;
        lastLimit = limit;
        // The wait belongs to the store: once it is gone, the read ends with OwnerGone.
        auto later = delayOwnedBy(&owner, 0);
        co_await std::move(later);
        if (failReads)
            throw AppError(QStringLiteral("disco roto"));
        QList<ChatMessage> out;
        for (const ChatMessage &m : stored) {
            if (m.channel == chat)
                out.append(m);
        }
        co_return out;
    }
};

} // namespace

// Cases follow one pattern: the peer sends raw IRC lines, sync() waits until the client has
// handled them, and the result is read from the chats, from messages (what the listeners were
// told), from the history store or from the log. Checking that something did not happen makes
// sense only after sync(); before it, the line may simply not have arrived.
class TestIRCMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHistory> history;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;
    // Stays null unless makeService is asked for a manual clock. Cases that leave it out run on
    // the service's own clock.
    std::unique_ptr<ManualClock> manual;
    // Numbers the PING tokens, so that each sync() waits for its own answer and not for one to an
    // earlier call.
    int syncs = 0;
    // What messageListeners reported, which is not the same as what the chats hold: a reaction or
    // an edit reports an existing message again.
    QList<ChatMessage> messages;
    QStringList logged;

    // May be called again at the start of a case to replace the service that init() made, which
    // has to happen before connecting. The old service is destroyed before the clock it may be
    // using is replaced.
    void makeService(IRCTimings timings = fastTimings(), bool manualClock = false,
                     const QString &servicesHost = {})
    {
        svc.reset();
        IRCService::Options o;
        o.timings = timings;
        o.network = peerNetwork(peer->port());
        o.network->servicesHost = servicesHost;
        if (manualClock) {
            manual = std::make_unique<ManualClock>();
            o.clock = manual->clock();
        }
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        // The service is given a plain pointer, so the store has to outlive it. cleanup() keeps to
        // that order.
        svc->setHistoryBackend(history.get());
        // Drops what a previous service reported, so a case that rebuilds the service starts
        // counting from zero.
        messages.clear();
        svc->messageListeners.add([this](const ChatMessage &m) { messages.append(m); });
    }

    void connectAndRegister()
    {
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

    // Every line sent before has been handled once the answer to this PING is back.
    bool sync()
    {
        // The peer's lines arrive in order on one connection, so the answer to a PING sent last
        // shows that what came before it has been handled. The result is returned, not checked
        // here, so that the QVERIFY stands in the case and a failure ends it there.
        const QString token = QStringLiteral("sync%1").arg(++syncs);
        peer->send(QStringLiteral("PING :") + token);
        return peer->waitForLine(QStringLiteral("PONG :") + token).has_value();
    }

    // Returns a copy, which does not follow later changes; a case has to call it again after each
    // step. An unknown chat gives an empty list just like an empty one, so cases that must tell
    // them apart ask svc->chat.
    QList<ChatMessage> messagesOf(const QString &chat) const
    {
        const ChatChannel *c = svc->chat(chat);
        return c ? c->messages : QList<ChatMessage>{};
    }

    // A channel chat that holds one message of Bob with the id.
    void seedChannel(const QString &id = QStringLiteral("m1"))
    {
        // Bob's line creates the channel as well as the message. The wait is needed because the
        // line travels through a real socket.
        peer->send(QStringLiteral("@msgid=%1 :Bob!bob@h.example PRIVMSG #sala :hola").arg(id));
        QTRY_VERIFY(svc->chat(QStringLiteral("#sala")) &&
                    !svc->chat(QStringLiteral("#sala"))->messages.isEmpty());
    }

private Q_SLOTS:
    void init()
    {
        history = std::make_unique<FakeHistory>();
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        // The capabilities the peer offers at registration. Under echo-message a server sends a
        // client its own messages back; the echo cases play that part by writing lines that come
        // from Ana.
        peer->autoRegister(QStringLiteral("peer.test"), true,
                           {"message-tags", "echo-message", "server-time", "batch"});
        logged.clear();
        Log::setEnabled(true);
        // The sink captures this object, so cleanup() has to take it out again before the test
        // object goes away.
        Log::setSink([this](const QString &l) { logged.append(l); });
        makeService();
    }
    void cleanup()
    {
        // The service holds a plain pointer to the history store, a connection to the peer and
        // possibly the manual clock, so it must go before all three.
        svc.reset();
        peer.reset();
        history.reset();
        manual.reset();
        // This hook is static and would survive into the next case. reactionShortNames begins each
        // row by checking the behaviour without it, so a leftover would make the second row fail.
        IRCService::reactionWord = nullptr;
        Log::setSink({});
        Log::setEnabled(false);
    }

    // ---- Incoming lines ----

    void channelAndPrivateLinesAreKeyedAndStored()
    {
        connectAndRegister();
        QStringList created;
        svc->channelListeners.add([&](const QString &c) { created.append(c); });
        // One line that tests several rules: the channel in mixed case, blanks around the text, a
        // reply marker at its end, and id and time in the tags.
        peer->send(QStringLiteral("@msgid=a1;time=2026-05-01T10:00:00.000Z :Bob!bob@h.example "
                                  "PRIVMSG #Sala :  hola a todos [reply:r9]  "));
        peer->send(QStringLiteral(":Bob!bob@h.example PRIVMSG ana :en privado"));
        // The "@" before the channel addresses its operators. The line still belongs to #sala, not
        // to a chat of its own.
        peer->send(QStringLiteral(":Eva!eva@h.example PRIVMSG @#sala :solo para ops"));
        peer->send(QStringLiteral(":Bob!bob@h.example PRIVMSG #sala :") + kCtcp +
                   QStringLiteral("VERSION") + kCtcp);
        QVERIFY(sync());
        const QList<ChatMessage> sala = messagesOf(QStringLiteral("#sala"));
        // Bob's first line and Eva's. The VERSION request is no chat line and leaves no trace
        // here.
        QCOMPARE(sala.size(), 2);
        QCOMPARE(sala[0].message, QStringLiteral("hola a todos"));
        QCOMPARE(sala[0].replyToMessageId, QStringLiteral("r9"));
        QCOMPARE(sala[0].messageId, QStringLiteral("a1"));
        // Taken from the time tag, in milliseconds, not from the moment the line arrived.
        QCOMPARE(sala[0].timestamp.millis(), 1777629600000);
        QCOMPARE(sala[1].nick, QStringLiteral("Eva"));
        // Nobody sent a JOIN for Eva: speaking in the channel is enough to be listed in it.
        QVERIFY(svc->chat(QStringLiteral("#sala"))->users.contains(QStringLiteral("Eva")));
        const QList<ChatMessage> bob = messagesOf(QStringLiteral("bob"));
        QCOMPARE(bob.size(), 1);
        // Bob's private line came without a msgid, so the client makes up an id with its own
        // prefix. Later code can then rely on every stored line having one.
        QVERIFY(bob[0].messageId && bob[0].messageId->startsWith(QLatin1String("msg_")));
        QCOMPARE(created, (QStringList{"#sala", "bob"}));
        // Keyed in lower case, named as the server spells the nick.
        QCOMPARE(svc->chat(QStringLiteral("bob"))->name, QStringLiteral("Bob"));
        // Every shown line went to the history store under the server's host.
        QCOMPARE(history->saved.size(), 3);
        QCOMPARE(history->saved[0].first, QStringLiteral("127.0.0.1"));
        QCOMPARE(history->saved[0].second.messageId, QStringLiteral("a1"));
    }

    void pongAndBrokenBytesAreChatLines()
    {
        connectAndRegister();
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG #sala :esto no es un PONG :x"));
        // sendRaw is needed here because the byte 0xff cannot occur in valid UTF-8, so a QString
        // could not produce it. The client must put a replacement character in its place and keep
        // both the line and the connection.
        peer->sendRaw(QByteArray(":Bob!bob@h PRIVMSG #sala :roto \xff fin\r\n"));
        QVERIFY(sync());
        const QList<ChatMessage> sala = messagesOf(QStringLiteral("#sala"));
        QCOMPARE(sala.size(), 2);
        // The word PONG inside a chat text must not be taken for the server's answer to a PING.
        QCOMPARE(sala[0].message, QStringLiteral("esto no es un PONG :x"));
        QVERIFY(sala[1].message.contains(QChar::ReplacementCharacter));
        QVERIFY(svc->isConnectedNow());
    }

    void conventionsThatAreNotChatLines()
    {
        connectAndRegister();
        QList<std::tuple<QString, QString, bool>> typing;
        svc->typingListeners.add([&](const QString &c, const QString &n, bool on) {
            typing.append({c, n, on});
        });
        QStringList avatars;
        svc->avatarChangedListeners.add([&](const QString &a) { avatars.append(a); });
        QStringList pings;
        svc->ctcpPingListeners.add([&](const QString &n) { pings.append(n); });

        const QString pre = QStringLiteral(":Bob!bob@h PRIVMSG #sala :");
        // TYPING without a value means that typing has begun; "TYPING 0" on the next line means it
        // has ended.
        peer->send(pre + kCtcp + QStringLiteral("TYPING") + kCtcp);
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG Ana :") + kCtcp + QStringLiteral("TYPING 0") +
                   kCtcp);
        // Neither this line nor the "CTCP  TYPING" form after it adds a typing event, but both
        // must be swallowed and not shown as text.
        peer->send(pre + kCtcp + QStringLiteral("TYPING 1") + kCtcp);
        peer->send(pre + QStringLiteral("CTCP  TYPING"));
        // An AVATAR line with an address reports that address. The one after it holds only blanks,
        // and then the sender's nick is reported instead.
        peer->send(pre + kZwsp + QStringLiteral("AVATAR https://img.example/a.png"));
        peer->send(pre + kZwsp + QStringLiteral("AVATAR   "));
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG Ana :") + kCtcp + QStringLiteral("PING 123") +
                   kCtcp);
        // An action that merely tells of an avatar change is dropped as well, which is why #sala
        // has to be empty at the end.
        peer->send(pre + kCtcp + QStringLiteral("ACTION cambió su avatar") + kCtcp);
        // Ours come back too and start nothing.
        peer->send(QStringLiteral(":Ana!ana@h PRIVMSG #sala :") + kCtcp + QStringLiteral("TYPING") +
                   kCtcp);
        QVERIFY(sync());
        QCOMPARE(typing.size(), 2);
        QCOMPARE(typing[0], std::make_tuple(QStringLiteral("#sala"), QStringLiteral("Bob"), true));
        // A private typing notice is filed under the sender's nick in lower case, while the nick
        // itself keeps its spelling.
        QCOMPARE(typing[1], std::make_tuple(QStringLiteral("bob"), QStringLiteral("Bob"), false));
        QCOMPARE(avatars, (QStringList{"https://img.example/a.png", "Bob"}));
        QCOMPARE(pings, QStringList{"Bob"});
        QVERIFY(messagesOf(QStringLiteral("#sala")).isEmpty());
        QVERIFY(!svc->chat(QStringLiteral("bob"))); // no chat for a typing notice
        QVERIFY(messages.isEmpty());
    }

    void gestures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kiss");
        // Several emoji share one kind, such as 💦 and 💧 for "spray". The row name therefore joins
        // kind and emoji, so that it stays unique.
        const QList<std::pair<QString, QString>> table = {
            {"👊", "poke"},     {"👎", "poke"},   {"👋", "wave"},    {"🤝", "highfive"},
            {"🙏", "highfive"}, {"🤗", "hug"}, {"🤚", "slap"}, {"✋", "slap"},
            {"🩸", "slap"},  {"💦", "spray"},  {"💧", "spray"},   {"☕", "coffee"},
            {"🍺", "beer"},     {"🍻", "beer"},   {"🔥", "fire"},    {"💶", "money"}};
        for (const auto &[emoji, kind] : table)
            QTest::addRow("%s private", qPrintable(kind + u' ' + emoji))
                << "Ana" << emoji << kind << false;
        // In a channel a gesture counts only when our nick follows the emoji. "ana" matches Ana,
        // and more text may come after it.
        QTest::newRow("channel, aimed at me") << "#sala"
                                              << "👋 ana qué tal"
                                              << "wave" << false;
        QTest::newRow("channel, at someone else") << "#sala"
                                                  << "👋 Eva"
                                                  << "" << false;
        QTest::newRow("kiss private") << "Ana"
                                      << "💋"
                                      << "" << true;
        QTest::newRow("kiss aimed in channel") << "#sala"
                                               << "💋 Ana"
                                               << "" << true;
        // Unlike the other gestures, a kiss in a channel that names nobody is meant for everyone
        // there, and so for us. Naming someone else, as in the next row, rules us out.
        QTest::newRow("bare kiss in channel") << "#sala"
                                              << "🎃"
                                              << "" << true;
        QTest::newRow("kiss at someone else") << "#sala"
                                              << "💋 Eva"
                                              << "" << false;
        // The emoji has to come first. Here it follows a word, so the action is plain text.
        QTest::newRow("no gesture") << "Ana"
                                    << "saluda 👊"
                                    << "" << false;
    }
    void gestures()
    {
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(bool, kiss);
        connectAndRegister();
        QList<std::pair<QString, QString>> effects;
        svc->effectListeners.add([&](const QString &k, const QString &n) {
            effects.append({k, n});
        });
        QStringList kisses;
        svc->kissListeners.add([&](const QString &n) { kisses.append(n); });
        // Sends the gesture from Bob and then the same one from ourselves. The exact lists
        // compared below would grow by one if our echo started an effect too.
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG %1 :").arg(target) + kCtcp +
                   QStringLiteral("ACTION ") + action + kCtcp);
        // Our own gestures echoed back do nothing.
        peer->send(QStringLiteral(":Ana!ana@h PRIVMSG Bob :") + kCtcp + QStringLiteral("ACTION ") +
                   action + kCtcp);
        QVERIFY(sync());
        if (kind.isEmpty())
            QVERIFY(effects.isEmpty());
        else
            QCOMPARE(effects, (QList<std::pair<QString, QString>>{{kind, "Bob"}}));
        QCOMPARE(kisses, kiss ? QStringList{"Bob"} : QStringList{});
        // The action itself is shown.
        const QString key =
            target.startsWith(u'#') ? QStringLiteral("#sala") : QStringLiteral("bob");
        // In the private rows our echoed gesture belongs to this same chat, bob, so a size of 1
        // also shows that an echo with no pending line to confirm is not added.
        QCOMPARE(messagesOf(key).size(), 1);
        QVERIFY(messagesOf(key).first().isAction);
        QCOMPARE(messagesOf(key).first().message, action);
    }

    void kissLineAndGifts()
    {
        connectAndRegister();
        QStringList kisses;
        svc->kissListeners.add([&](const QString &n) { kisses.append(n); });
        const QString pre = QStringLiteral(":Bob!bob@h PRIVMSG #sala :");
        // The kiss command starts the effect and is also kept as a line of the channel: it is the
        // first of the four counted below.
        peer->send(pre + kZwsp + QStringLiteral("ACCION kiss") + kZwsp);
        peer->send(QStringLiteral("@msgid=g1 ") + pre + kZwsp +
                   QStringLiteral("GIFT rosa|Bob|Ana|para ti") + kZwsp);
        // The same kind of gift inside CTCP marks. It is stored with zero-width spaces around it,
        // so both ways of sending end up in one shape.
        peer->send(pre + kCtcp + QStringLiteral("GIFT oso|Bob|Ana|abrazo") + kCtcp);
        // Has two fields where a full gift has four, so it is shown as the plain text it is.
        peer->send(pre + QStringLiteral("GIFT a medias|Bob"));
        QVERIFY(sync());
        QCOMPARE(kisses, QStringList{"Bob"});
        const QList<ChatMessage> sala = messagesOf(QStringLiteral("#sala"));
        QCOMPARE(sala.size(), 4);
        QCOMPARE(sala[1].message, kZwsp + QStringLiteral("GIFT rosa|Bob|Ana|para ti") + kZwsp);
        QCOMPARE(sala[1].messageId, QStringLiteral("g1"));
        QCOMPARE(sala[2].message, kZwsp + QStringLiteral("GIFT oso|Bob|Ana|abrazo") + kZwsp);
        QCOMPARE(sala[3].message, QStringLiteral("GIFT a medias|Bob"));
    }

    // The draft/channel-context tag places a private line in a channel. The text then gets a label
    // that names the other side: "de Bob" for one we receive, "a Eva" for the echo of our own.
    void whispers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("text");
        QTest::newRow("to me") << "@+draft/channel-context=#Sala :Bob!bob@h PRIVMSG Ana :psst"
                               << "#sala"
                               << "🤫 (susurro de Bob) psst";
        QTest::newRow("our echo")
            << "@+draft/channel-context=#sala;msgid=w2 :Ana!ana@h PRIVMSG Eva :psst"
            << "#sala"
            << "🤫 (susurro a Eva) psst";
        // We are not in #otra, so the tag is ignored and the line becomes an ordinary private
        // message from Bob, without a label.
        QTest::newRow("unknown channel")
            << "@+draft/channel-context=#otra :Bob!bob@h PRIVMSG Ana :psst"
            << "bob"
            << "psst";
    }
    void whispers()
    {
        QFETCH(QString, line);
        QFETCH(QString, chat);
        QFETCH(QString, text);
        connectAndRegister();
        // Makes #sala known before the line arrives. Without it the first two rows would be
        // treated like the unknown channel.
        seedChannel();
        peer->send(line);
        QVERIFY(sync());
        const QList<ChatMessage> shown = messagesOf(chat);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().message, text);
    }

    void ignoredNicksAndTheProtectedNotice()
    {
        connectAndRegister();
        // Entries are in lower case; "Bob" is folded before he is looked up.
        svc->ignoredNicks().insert(QStringLiteral("bob"));
        // Silently dropped. Only the private messages get the notice back, not this line nor the
        // NOTICE sent below.
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG #sala :en el canal"));
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG Ana :uno"));
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG Ana :dos"));
        peer->send(QStringLiteral(":Bob!bob@h NOTICE Ana :tres"));
        QVERIFY(sync());
        QVERIFY(messagesOf(QStringLiteral("#sala")).isEmpty());
        const QString notice = QStringLiteral(
            "NOTICE Bob :Este usuario tiene protegido por el modo +P. No recibe mensajes "
            "privados. Para hablar con él, mándale un memo o un notice.");
        // Once for the two privates: a flood is not answered line by line.
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("NOTICE")),
                 QStringList{notice});

        // With every private ignored, bots and services still get through and get no notice.
        svc->ignoredNicks().clear();
        // Covers private messages from people, whoever they are. Of the four senders below only
        // Eva is refused; the others get through by their nick ("RadioBot", "nick") or by their
        // host ("robot.parlanet.es").
        svc->ignoreAllPrivateMessages = true;
        peer->clearReceived();
        peer->send(QStringLiteral(":Eva!eva@h PRIVMSG Ana :hola"));
        peer->send(QStringLiteral(":RadioBot!r@h PRIVMSG Ana :canción nueva"));
        peer->send(QStringLiteral(":Zed!z@robot.parlanet.es PRIVMSG Ana :soy un robot"));
        peer->send(QStringLiteral(":nick!services@services.host PRIVMSG Ana :hola del servicio"));
        QVERIFY(sync());
        // The same text as before with the addressee exchanged. Being the only NOTICE received, it
        // also shows that none went to the bots and the service.
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("NOTICE")),
                 QStringList{QString(notice).replace(QLatin1String("Bob"), QLatin1String("Eva"))});
        QVERIFY(messagesOf(QStringLiteral("eva")).size() == 1); // only our notice
        QCOMPARE(messagesOf(QStringLiteral("radiobot")).size(), 1);
        QCOMPARE(messagesOf(QStringLiteral("zed")).size(), 1);
        QCOMPARE(messagesOf(QStringLiteral("nick")).size(), 1);
    }

    void legacyReactions()
    {
        connectAndRegister();
        seedChannel();
        // A second message, in a private chat, so that the reaction has to be looked up there by
        // its id too.
        peer->send(QStringLiteral("@msgid=p1 :Bob!bob@h PRIVMSG Ana :en privado"));
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")));
        const QString act = kCtcp + QStringLiteral("ACTION ");
        // The older form of a reaction is an action whose text is a plus sign, the emoji and the
        // message id in brackets.
        peer->send(QStringLiteral(":Eva!eva@h PRIVMSG #sala :") + act + QStringLiteral("+👍 [m1]") +
                   kCtcp);
        peer->send(QStringLiteral(":Bob!bob@h PRIVMSG Ana :") + act +
                   QStringLiteral("+❤️ [p1]") + kCtcp);
        // Our own reaction coming back was applied when we made it.
        peer->send(QStringLiteral(":Ana!ana@h PRIVMSG #sala :") + act + QStringLiteral("+👍 [m1]") +
                   kCtcp);
        QVERIFY(sync());
        const ChatMessage m = messagesOf(QStringLiteral("#sala")).first();
        // Two 👍 for m1 arrived, Eva's and the echo of our own, but only Eva's is counted. Counting
        // the echo would give 2, since our own is applied at the moment we react.
        QCOMPARE(m.reactions, (QMap<QString, int>{{"👍", 1}}));
        QCOMPARE(m.reactionUsers.value(QStringLiteral("👍")), QStringList{"Eva"});
        QCOMPARE(messagesOf(QStringLiteral("#sala")).size(), 1); // not a chat line
        QCOMPARE(
            messagesOf(QStringLiteral("bob")).first().reactions.value(QStringLiteral("❤️")), 1);
        QVERIFY(logged.contains(QStringLiteral("📥 [Reacción] recibida de Eva: +👍 [m1] en #sala")));
    }

    void nickServiceLines()
    {
        connectAndRegister();
        // Our identify coming back is never shown nor stored.
        peer->send(QStringLiteral(":Ana!ana@h PRIVMSG nick :identify secreto"));
        peer->send(QStringLiteral(":Ana!ana@h PRIVMSG nick :IDENTIFY Ana secreto"));
        peer->send(QStringLiteral(":nick!services@services.host NOTICE Ana :Contraseña aceptada"));
        QVERIFY(sync());
        const QList<ChatMessage> nick = messagesOf(QStringLiteral("nick"));
        // Just the service's answer. Both spellings of the identify command, with and without a
        // nick, must have been dropped.
        QCOMPARE(nick.size(), 1);
        QCOMPARE(nick.first().message, QStringLiteral("Contraseña aceptada"));
        QCOMPARE(nick.first().nick, QStringLiteral("nick"));
        // A password could leak through the store or through the listeners, so both are searched,
        // not only the chat.
        for (const auto &[host, m] : history->saved)
            QVERIFY(!m.message.contains(QLatin1String("secreto")));
        for (const ChatMessage &m : messages)
            QVERIFY(!m.message.contains(QLatin1String("secreto")));
    }

    void notices()
    {
        connectAndRegister();
        svc->ignoredNicks().insert(QStringLiteral("zed"));
        QStringList pings;
        svc->ctcpPingListeners.add([&](const QString &n) { pings.append(n); });
        // This and the next five lines must all disappear: server notices, a text that starts with
        // "***", a typing notice, an ignored nick and the statistics service.
        peer->send(QStringLiteral(":peer.test NOTICE Ana :el servidor dice algo"));
        peer->send(QStringLiteral(":peer.test NOTICE * :*** Looking up your hostname"));
        peer->send(QStringLiteral(":Bob!bob@h NOTICE Ana :*** algo"));
        peer->send(QStringLiteral(":Bob!bob@h NOTICE Ana :TYPING 1"));
        peer->send(QStringLiteral(":Zed!z@h NOTICE Ana :ignorado"));
        peer->send(QStringLiteral(":statserv!s@h NOTICE Ana :estadística"));
        // A PING inside a notice is reported to the ping listeners. Other CTCP answers, such as
        // the VERSION one that follows, are dropped.
        peer->send(QStringLiteral(":Bob!bob@h NOTICE Ana :") + kCtcp + QStringLiteral("PING 42") +
                   kCtcp);
        peer->send(QStringLiteral(":Bob!bob@h NOTICE Ana :") + kCtcp +
                   QStringLiteral("VERSION cliente 1.0") + kCtcp);
        peer->send(QStringLiteral("@msgid=n1 :Bob!bob@h NOTICE Ana :aviso para ti"));
        // A notice to a channel may hold an action. It is unwrapped and filed under "#sala" like a
        // normal one.
        peer->send(QStringLiteral(":Bob!bob@h NOTICE #Sala :") + kCtcp +
                   QStringLiteral("ACTION avisa") + kCtcp);
        QVERIFY(sync());
        QCOMPARE(pings, QStringList{"Bob"});
        const QList<ChatMessage> bob = messagesOf(QStringLiteral("bob"));
        QCOMPARE(bob.size(), 1);
        QCOMPARE(bob.first().message, QStringLiteral("aviso para ti"));
        QCOMPARE(bob.first().messageId, QStringLiteral("n1"));
        const QList<ChatMessage> sala = messagesOf(QStringLiteral("#sala"));
        QCOMPARE(sala.size(), 1);
        QVERIFY(sala.first().isAction);
        QCOMPARE(sala.first().message, QStringLiteral("avisa"));
        // Of ten notices only two reach the listeners: the plain one from Bob and the action in
        // the channel.
        QCOMPARE(messages.size(), 2);
    }

    void ownNoticeAndActionEchoesConfirm()
    {
        connectAndRegister();
        // Shows the notice in Bob's chat at once. The echo further down must fill in the server's
        // id on that copy, not add a second line.
        svc->sendNotice(QStringLiteral("Bob"), QStringLiteral("te aviso"));
        ChatChannel &sala = svc->ensureChat(QStringLiteral("#sala"));
        ChatMessage pending = message(QStringLiteral("Ana"), QStringLiteral("#sala"),
                                      QStringLiteral("baila"), std::nullopt);
        pending.isAction = true;
        pending.isPending = true;
        // The same value goes into pendingId and messageId, which is how a line looks while its id
        // is still our own and the server's may replace it.
        pending.pendingId = QStringLiteral("pa");
        pending.messageId = QStringLiteral("pa");
        sala.addMessage(pending);
        peer->send(QStringLiteral("@msgid=s1 :Ana!ana@h NOTICE Bob :te aviso"));
        peer->send(QStringLiteral("@msgid=s2 :Ana!ana@h NOTICE #sala :") + kCtcp +
                   QStringLiteral("ACTION baila") + kCtcp);
        QVERIFY(sync());
        const QList<ChatMessage> bob = messagesOf(QStringLiteral("bob"));
        QCOMPARE(bob.size(), 1);
        QCOMPARE(bob.first().messageId, QStringLiteral("s1"));
        const QList<ChatMessage> s = messagesOf(QStringLiteral("#sala"));
        QCOMPARE(s.size(), 1);
        QVERIFY(!s.first().isPending);
        QCOMPARE(s.first().messageId, QStringLiteral("s2"));
    }

    // ---- Our own lines ----

    void ownEchoConfirmsTheRightMessage()
    {
        connectAndRegister();
        ChatChannel &c = svc->ensureChat(QStringLiteral("#sala"));
        // Makes one of our lines as it looks before the server has answered: pending, with its own
        // id in both fields.
        auto pendingMsg = [](const QString &text, const QString &id) {
            ChatMessage m = message(QStringLiteral("Ana"), QStringLiteral("#sala"), text, id);
            m.isPending = true;
            m.pendingId = id;
            return m;
        };
        c.addMessage(pendingMsg(QStringLiteral("ok"), QStringLiteral("msg_1_1")));
        c.addMessage(pendingMsg(QStringLiteral("hola a todos"), QStringLiteral("msg_2_2")));
        c.addMessage(pendingMsg(QStringLiteral("hola a todos"), QStringLiteral("msg_5_5")));
        // Sent at once, shown at once: only its id is still ours.
        c.addMessage(message(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("a"),
                             QStringLiteral("msg_3_3")));
        c.addMessage(message(QStringLiteral("Bob"), QStringLiteral("#sala"),
                             QStringLiteral("hola a todos"), QStringLiteral("msg_4_4")));
        // A short echo claims the line it is, not a longer pending one that contains it.
        peer->send(QStringLiteral("@msgid=srvA :Ana!ana@h PRIVMSG #sala :a"));
        // The newest pending copy of the same text.
        peer->send(QStringLiteral("@msgid=srvB :Ana!ana@h PRIVMSG #sala :hola a todos"));
        // Unmatched: nothing is added.
        peer->send(QStringLiteral("@msgid=srvC :Ana!ana@h PRIVMSG #sala :otra cosa"));
        QVERIFY(sync());
        QList<ChatMessage> s = messagesOf(QStringLiteral("#sala"));
        // Still the five lines put in by hand, so the echo srvC, which matches nothing, was
        // dropped.
        QCOMPARE(s.size(), 5);
        QVERIFY(s[0].isPending);
        // Two copies had the same text, and the echo went to the newer one at 2. This older one
        // goes on waiting.
        QVERIFY(s[1].isPending);
        QVERIFY(!s[2].isPending);
        QCOMPARE(s[2].messageId, QStringLiteral("srvB"));
        QVERIFY(!s[3].isPending);
        // This line was never pending, but its id began as ours, and that is enough for the echo
        // to replace it with the server's.
        QCOMPARE(s[3].messageId, QStringLiteral("srvA"));
        QCOMPARE(s[4].messageId, QStringLiteral("msg_4_4")); // Bob's is not ours
        // A piece of a longer pending line (a split message) confirms it loosely.
        peer->send(QStringLiteral("@msgid=srvE :Ana!ana@h PRIVMSG #sala :hola a"));
        // The echo of a second piece takes no id from a line that has the server's already.
        peer->send(QStringLiteral("@msgid=srvD :Ana!ana@h PRIVMSG #sala :a"));
        QVERIFY(sync());
        s = messagesOf(QStringLiteral("#sala"));
        QCOMPARE(s[1].messageId, QStringLiteral("srvE"));
        QVERIFY(!s[1].isPending);
        // The second echo of "a" finds that this line already has an id from the server and must
        // leave it alone.
        QCOMPARE(s[3].messageId, QStringLiteral("srvA"));
        QVERIFY(s[0].isPending);
        // An action echo never confirms a plain line.
        peer->send(QStringLiteral("@msgid=srvF :Ana!ana@h PRIVMSG #sala :") + kCtcp +
                   QStringLiteral("ACTION ok") + kCtcp);
        QVERIFY(sync());
        // The action says "ok" just like this line, but one is an action and the other is not, so
        // they do not match.
        QVERIFY(messagesOf(QStringLiteral("#sala"))[0].isPending);
        QCOMPARE(messagesOf(QStringLiteral("#sala")).size(), 5);
    }

    void confirmAndWithdrawPending()
    {
        connectAndRegister();
        QList<std::pair<QString, QString>> removed;
        svc->messageRemovedListeners.add([&](const QString &c, const QString &id) {
            removed.append({c, id});
        });
        // An unknown chat yields false here and an empty optional from withdrawRefusedPending;
        // neither call creates the chat's lines out of nothing.
        QVERIFY(!svc->confirmPendingMessage(QStringLiteral("#nada"), QStringLiteral("x")));
        QVERIFY(!svc->withdrawRefusedPending(QStringLiteral("#nada"), {}));
        ChatChannel &c = svc->ensureChat(QStringLiteral("#sala"));
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
            ChatMessage m = message(QStringLiteral("Ana"), QStringLiteral("#sala"),
                                    QStringLiteral("texto ") + id, id);
            m.isPending = true;
            m.pendingId = id;
            c.addMessage(m);
        }
        // The chat is found in any case and the text is trimmed before comparing. No server id is
        // given, so the message stays "p1" and merely stops being pending.
        QVERIFY(svc->confirmPendingMessage(QStringLiteral("#Sala"), QStringLiteral(" texto p1 ")));
        QCOMPARE(messagesOf(QStringLiteral("#sala"))[0].messageId, QStringLiteral("p1"));
        QVERIFY(!messagesOf(QStringLiteral("#sala"))[0].isPending);
        // Takes the line that is still pending out of the chat and hands its text back to the
        // caller. The removal listeners hear of it as well.
        QCOMPARE(svc->withdrawRefusedPending(QStringLiteral("#sala"), {}),
                 std::optional<QString>(QStringLiteral("texto p2")));
        QCOMPARE(removed, (QList<std::pair<QString, QString>>{{"#sala", "p2"}}));
        QCOMPARE(messagesOf(QStringLiteral("#sala")).size(), 1);
        QVERIFY(!svc->withdrawRefusedPending(QStringLiteral("#sala"), {})); // p1 is sent already
        // A confirmed line cannot be confirmed again, because the search looks at pending ones
        // only.
        QVERIFY(!svc->confirmPendingMessage(QStringLiteral("#sala"), QStringLiteral("texto p1")));
    }

    void queuedTextSentLater_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("shown");
        QTest::newRow("10 s: already shown") << 10000 << 1;
        // The copy made when it was queued stands for it however long it waited.
        QTest::newRow("40 s: still the one copy") << 40000 << 1;
    }
    void queuedTextSentLater()
    {
        QFETCH(int, afterMs);
        QFETCH(int, shown);
        // The manual clock lets a row jump ahead 10 or 40 seconds without waiting for them.
        makeService(fastTimings(), true);
        connectAndRegister();
        svc->ensureChat(QStringLiteral("bob"));
        svc->queueOfflineMessage(false, QStringLiteral("hola Bob"), QStringLiteral("Bob"));
        // Queueing shows the message at once, before anything has been sent. This is the copy that
        // the rest of the case follows.
        QCOMPARE(messagesOf(QStringLiteral("bob")).size(), 1);
        manual->advanceMs(afterMs);
        // Called by hand because fastTimings puts the automatic retry 100 seconds away.
        svc->flushOfflineQueue();
        QCOMPARE(peer->waitForLine(QStringLiteral("PRIVMSG")),
                 QStringLiteral("PRIVMSG Bob :hola Bob"));
        // Sending the queued text must not add a second copy, whichever time has passed since it
        // was queued.
        QCOMPARE(messagesOf(QStringLiteral("bob")).size(), shown);
        // The server's echo confirms the copy made when it was queued.
        peer->send(QStringLiteral("@msgid=srv1 :Ana!ana@h PRIVMSG Bob :hola Bob"));
        QVERIFY(sync());
        const QList<ChatMessage> bob = messagesOf(QStringLiteral("bob"));
        QCOMPARE(bob.size(), shown);
        QVERIFY(!bob.first().isPending);
        // The id comes from the echo, which proves that it found the queued copy and not a new
        // line.
        QCOMPARE(bob.first().messageId, QStringLiteral("srv1"));
    }

    void waitForOwnEcho()
    {
        connectAndRegister();
        ChatChannel &c = svc->ensureChat(QStringLiteral("#sala"));
        ChatMessage m = message(QStringLiteral("Ana"), QStringLiteral("#sala"),
                                QStringLiteral("¿hay alguien?"), QStringLiteral("msg_9_9"));
        m.isPending = true;
        m.pendingId = QStringLiteral("msg_9_9");
        c.addMessage(m);
        std::optional<bool> confirmed;
        // The call returns at its first suspension, with the line still pending, so confirmed is
        // empty in the next check. The channel is spelled "#Sala" to show that the case is folded.
        QCoro::Task<> waiting = storeEcho(svc.get(), QStringLiteral("#Sala"),
                                          QStringLiteral("¿hay alguien?"), &confirmed);
        QVERIFY(!confirmed);
        peer->send(QStringLiteral("@msgid=e1 :Ana!ana@h PRIVMSG #sala :¿hay alguien?"));
        QTRY_VERIFY(confirmed.has_value());
        QVERIFY(*confirmed);
        // Logged on the first look, before the echo was sent: the message was found but was still
        // pending.
        QVERIFY(logged.contains(QStringLiteral("[ECHO] iteracion 1: aun pending")));

        // Never echoed: the wait ends, and the copy stays for the user to see.
        ChatMessage lost = message(QStringLiteral("Ana"), QStringLiteral("#sala"),
                                   QStringLiteral("perdido"), QStringLiteral("msg_8_8"));
        lost.isPending = true;
        lost.pendingId = QStringLiteral("msg_8_8");
        svc->chat(QStringLiteral("#sala"))->addMessage(lost);
        std::optional<bool> second;
        QCoro::Task<> timingOut =
            storeEcho(svc.get(), QStringLiteral("#sala"), QStringLiteral("perdido"), &second);
        // No echo is sent for this one, so the result arrives when the wait gives up. It is false,
        // not an unset value.
        QTRY_VERIFY(second.has_value());
        QVERIFY(!*second);
        // The time in the middle of this log line varies from run to run, so only its beginning
        // and end are compared.
        QVERIFY(std::any_of(logged.cbegin(), logged.cend(), [](const QString &l) {
            return l.startsWith(QLatin1String("[ECHO] TIMEOUT tras ")) &&
                   l.endsWith(QLatin1String(" en #sala"));
        }));
        QVERIFY(messagesOf(QStringLiteral("#sala")).last().isPending);

        std::optional<bool> missing;
        QCoro::Task<> noChat =
            storeEcho(svc.get(), QStringLiteral("#nada"), QStringLiteral("x"), &missing);
        QTRY_VERIFY(missing.has_value());
        // Without the chat there is nothing that could be confirmed, so the answer is false as
        // well; the log line tells it apart from an echo that did not come.
        QVERIFY(!*missing);
        QVERIFY(logged.contains(
            QStringLiteral("[ECHO] iteracion 1: canal #nada NO existe en channels")));
    }

    // ---- Nick service STATUS ----

    void nickStatusQueries()
    {
        connectAndRegister();
        // The outer optional says whether the query has ended, the inner one whether a status came
        // back. Ended without an answer is therefore a set outer value that holds nullopt.
        std::optional<std::optional<int>> first;
        QCoro::Task<> a = storeStatus(svc.get(), QStringLiteral(" Bob "), &first);
        QCOMPARE(peer->waitForLine(QStringLiteral("PRIVMSG nick")),
                 QStringLiteral("PRIVMSG nick :STATUS Bob"));
        // The query said " Bob " and the answer says "bob": blanks are trimmed before sending, and
        // the case is ignored when the answer is matched.
        peer->send(QStringLiteral(":nick!s@services.host NOTICE Ana :STATUS bob 3 Bob"));
        QTRY_VERIFY(first.has_value());
        QCOMPARE(*first, std::optional<int>(3));
        QVERIFY(!svc->chat(QStringLiteral("nick"))); // the answer to our own query is not shown

        // A second query replaces the first: the answer goes to it, the first ends with none.
        std::optional<std::optional<int>> older;
        std::optional<std::optional<int>> newer;
        QCoro::Task<> b = storeStatus(svc.get(), QStringLiteral("Eva"), &older);
        // Differs from the query before it only in case, so both ask about the same nick and this
        // one takes its place.
        QCoro::Task<> c = storeStatus(svc.get(), QStringLiteral("eva"), &newer);
        // The service may answer with a PRIVMSG as well as with a NOTICE.
        peer->send(QStringLiteral(":nick!s@services.host PRIVMSG Ana :STATUS Eva 1"));
        QTRY_VERIFY(newer.has_value());
        QCOMPARE(*newer, std::optional<int>(1));
        QTRY_VERIFY(older.has_value());
        QCOMPARE(*older, std::nullopt);

        // No answer at all.
        std::optional<std::optional<int>> silent;
        QCoro::Task<> d = storeStatus(svc.get(), QStringLiteral("Zed"), &silent);
        // Ends when nickStatusTimeoutMs, 300 ms here, has run out.
        QTRY_VERIFY(silent.has_value());
        QCOMPARE(*silent, std::nullopt);
    }

    void nickStatusOnlyFromTheServicesHost()
    {
        // Names the host that the nick service must speak from. init() builds the service without
        // one, so it has to be made again before connecting.
        makeService(fastTimings(), false, QStringLiteral("services.test"));
        connectAndRegister();
        std::optional<std::optional<int>> spoofed;
        QCoro::Task<> a = storeStatus(svc.get(), QStringLiteral("Bob"), &spoofed);
        // The right nick from the wrong host. The next line is the reverse, the right host with
        // another nick. Both must match, so neither answers the query and it runs into its
        // timeout.
        peer->send(QStringLiteral(":nick!s@evil.example NOTICE Ana :STATUS Bob 3"));
        peer->send(QStringLiteral(":NickServ!s@services.test NOTICE Ana :STATUS Bob 3"));
        QTRY_VERIFY(spoofed.has_value());
        QCOMPARE(*spoofed, std::nullopt);
        QVERIFY(!svc->chat(QStringLiteral("nick"))); // nor shown as if from the service

        std::optional<std::optional<int>> real;
        QCoro::Task<> b = storeStatus(svc.get(), QStringLiteral("Bob"), &real);
        // The host is compared without regard to case, so this answer is accepted.
        peer->send(QStringLiteral(":nick!s@SERVICES.test NOTICE Ana :STATUS Bob 2"));
        QTRY_VERIFY(real.has_value());
        QCOMPARE(*real, std::optional<int>(2));
    }

    // ---- Delivery errors ----

    void userGone_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("told");
        // The two rows sit on either side of the limit: at 29 s the private chat still counts as
        // recent, at exactly 30 s it no longer does.
        QTest::newRow("just written") << 29000 << true;
        QTest::newRow("long ago") << 30000 << false;
    }
    void userGone()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, told);
        makeService(fastTimings(), true);
        connectAndRegister();
        QList<IRCUser> infos;
        svc->userInfoListeners.add([&](const IRCUser &u) { infos.append(u); });
        QStringList gone;
        svc->userGoneListeners.add([&](const QString &n) { gone.append(n); });
        // Starts the period that the rows measure. The manual clock is then moved ahead by the
        // row's amount before the error arrives.
        svc->notePrivateActivity(QStringLiteral("Bob"));
        manual->advanceMs(afterMs);
        peer->send(QStringLiteral(":peer.test 401 Ana Bob :No such nick/channel"));
        // The same numeric for a channel name must produce no user record, so infos is expected to
        // hold Bob alone.
        peer->send(QStringLiteral(":peer.test 401 Ana #canal :No such nick/channel"));
        QVERIFY(sync());
        QCOMPARE(infos.size(), 1);
        // The listener gets a record with nothing but the nick, whether or not the chat was
        // recent. It is stored too and is found under any spelling.
        QCOMPARE(infos.first(), IRCUser(QStringLiteral("Bob")));
        QVERIFY(svc->getUser(QStringLiteral("BOB")).has_value());
        QCOMPARE(gone, told ? QStringList{"Bob"} : QStringList{});
        if (told) {
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().isSystem);
            // The system message goes to the private chat's key in lower case, while its text
            // keeps the nick as the server wrote it.
            QCOMPARE(messages.first().channel, QStringLiteral("bob"));
            QCOMPARE(messages.first().message,
                     QStringLiteral("El usuario Bob ya no está conectado"));
        } else {
            QVERIFY(messages.isEmpty());
        }
    }

    // Six numerics have a text of their own. 405 and 476 share the general one, which names no
    // reason.
    void joinErrorTexts_data()
    {
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("text");
        QTest::newRow("471") << "471"
                             << "Canal lleno";
        QTest::newRow("473") << "473"
                             << "Canal solo por invitación";
        QTest::newRow("474") << "474"
                             << "Baneado del canal";
        QTest::newRow("475") << "475"
                             << "Clave de canal incorrecta";
        QTest::newRow("477") << "477"
                             << "Nick registrado requerido";
        QTest::newRow("404") << "404"
                             << "No puedes acceder al canal";
        QTest::newRow("405") << "405"
                             << "No puedes entrar al canal";
        QTest::newRow("476") << "476"
                             << "No puedes entrar al canal";
    }
    void joinErrorTexts()
    {
        QFETCH(QString, numeric);
        QFETCH(QString, text);
        QCOMPARE(IRCService::joinErrorText(numeric), text);
    }

    // ---- History batches ----

    void historyBatchLinesAreBuffered()
    {
        connectAndRegister();
        seedChannel(QStringLiteral("live1"));
        QList<QList<ChatMessage>> batches;
        svc->historyBatchListeners.add(
            [&](const QString &, const QList<ChatMessage> &b) { batches.append(b); });
        // Clears what the seeded line left behind, so that the counts below start from zero.
        messages.clear();
        history->saved.clear();
        // Only a batch the client asked for is collected.
        QVERIFY(svc->sendAutomatic(QStringLiteral("CHATHISTORY LATEST #sala * 100"),
                                   QStringLiteral("chathistory:#sala")));
        // Opens the batch under the reference h1. From here on, lines tagged batch=h1 are
        // collected and others are handled as usual.
        peer->send(QStringLiteral(":peer.test BATCH +h1 chathistory #sala"));
        peer->send(QStringLiteral("@batch=h1;msgid=o1;time=2026-01-01T10:00:00.000Z "
                                  ":Eva!eva@h PRIVMSG #sala :antiguo"));
        peer->send(QStringLiteral("@batch=h1;msgid=o2;time=2026-01-01T10:01:00.000Z "
                                  ":Ana!ana@h PRIVMSG #sala :lo mío de antes"));
        // A gesture from the past. It belongs to the batch and must not show up as a live message
        // while the batch is open.
        peer->send(QStringLiteral("@batch=h1;time=2026-01-01T10:02:00.000Z :Eva!eva@h PRIVMSG "
                                  "Ana :") +
                   kCtcp + QStringLiteral("ACTION 👊") + kCtcp);
        peer->send(QStringLiteral("@msgid=x1 :Bob!bob@h PRIVMSG #otra :en directo"));
        QVERIFY(sync());
        QVERIFY(svc->historyBatchOpen());
        // Still only the seeded line: the collected ones are not put in the chat as they arrive.
        QCOMPARE(messagesOf(QStringLiteral("#sala")).size(), 1);
        // The one save is the live line for #otra. Collected lines are not saved one by one.
        QCOMPARE(history->saved.size(), 1);
        QCOMPARE(messages.size(), 1); // only the live line of the other channel
        QCOMPARE(messages.first().messageId, QStringLiteral("x1"));
        peer->send(QStringLiteral(":peer.test BATCH -h1"));
        QVERIFY(sync());
        QVERIFY(!svc->historyBatchOpen());
        // Closing the batch delivers everything in a single call, which lets the receiver merge it
        // in one go.
        QCOMPARE(batches.size(), 1);
        QStringList ids;
        // The third line had no msgid, so an id cannot be taken for granted when reading the list.
        for (const ChatMessage &m : batches.first())
            ids.append(m.messageId.value_or(QString()));
        QVERIFY(ids.contains(QStringLiteral("o1")));
        QVERIFY(ids.contains(QStringLiteral("o2"))); // our own old lines are history too
    }

    // ---- Reactions ----

    void reactions()
    {
        connectAndRegister();
        seedChannel();
        messages.clear();
        QList<std::tuple<QString, QString, QString, QString, bool>> delegated;
        // Receives the reactions whose message is not in memory. The last argument is true for
        // adding one and false for taking it back.
        svc->historyReactionListeners.add(
            [&](const QString &c, const QString &id, const QString &e, const QString &n, bool add) {
                delegated.append({c, id, e, n, add});
            });
        svc->applyReaction(QStringLiteral("#Sala"), QStringLiteral("m1"), QStringLiteral("🔥"),
                           QStringLiteral("Eva"));
        svc->applyReaction(QStringLiteral("#sala"), QStringLiteral("m1"), QStringLiteral("🔥"),
                           QStringLiteral("Zed"));
        QCOMPARE(messages.size(), 2);
        // The same nick again changes nothing and tells nobody.
        svc->applyReaction(QStringLiteral("#sala"), QStringLiteral("m1"), QStringLiteral(" 🔥 "),
                           QStringLiteral("Eva"));
        // Reactions are kept per nick. Eva already has 🔥 on this message, and the blanks around
        // the emoji are trimmed, so nothing changes and no listener is called.
        QCOMPARE(messages.size(), 2);
        ChatMessage m = messagesOf(QStringLiteral("#sala")).first();
        QCOMPARE(m.reactions, (QMap<QString, int>{{"🔥", 2}}));
        QCOMPARE(m.reactionUsers.value(QStringLiteral("🔥")), (QStringList{"Eva", "Zed"}));

        svc->applyUnreaction(QStringLiteral("#sala"), QStringLiteral("m1"), QStringLiteral("🔥"),
                             QStringLiteral("Nadie"));
        // Someone who never reacted has nothing to take back, so the count and the listeners are
        // left alone.
        QCOMPARE(messages.size(), 2);
        svc->applyUnreaction(QStringLiteral("#sala"), QStringLiteral("m1"), QStringLiteral("🔥"),
                             QStringLiteral("Eva"));
        QCOMPARE(messagesOf(QStringLiteral("#sala")).first().reactions.value(QStringLiteral("🔥")),
                 1);
        svc->applyUnreaction(QStringLiteral("#sala"), QStringLiteral("m1"), QStringLiteral("🔥"),
                             QStringLiteral("Zed"));
        m = messagesOf(QStringLiteral("#sala")).first();
        // When the last nick goes, the emoji is removed from both maps and is not kept with a
        // count of zero.
        QVERIFY(m.reactions.isEmpty());
        QVERIFY(m.reactionUsers.isEmpty());
        // Two reactions and two removals that had an effect, one report for each.
        QCOMPARE(messages.size(), 4);

        // Not in memory: the history store takes the reaction and its removal.
        svc->applyReaction(QStringLiteral("#sala"), QStringLiteral("viejo"), QStringLiteral("👍"),
                           QStringLiteral("Eva"));
        svc->applyUnreaction(QStringLiteral("#sala"), QStringLiteral("viejo"), QStringLiteral("👍"),
                             QStringLiteral("Eva"));
        svc->applyReaction(QStringLiteral("#ninguno"), QStringLiteral("m1"), QStringLiteral("👍"),
                           QStringLiteral("Eva"));
        // The two calls for "viejo" are passed on, but not the one for #ninguno: a chat that does
        // not exist is not handed to the history.
        QCOMPARE(delegated.size(), 2);
        QCOMPARE(delegated.first(),
                 std::make_tuple(QStringLiteral("#sala"), QStringLiteral("viejo"),
                                 QStringLiteral("👍"), QStringLiteral("Eva"), true));
        QCOMPARE(delegated.last(),
                 std::make_tuple(QStringLiteral("#sala"), QStringLiteral("viejo"),
                                 QStringLiteral("👍"), QStringLiteral("Eva"), false));
        QVERIFY(logged.contains(QStringLiteral(
            "⚠️ [Reacción] mensaje viejo no está en memoria; delegando a historial")));
        QCOMPARE(messages.size(), 4);
    }

    // A name is turned into its emoji with or without colons. Text that is not a known name comes
    // back trimmed and otherwise unchanged, so an emoji passes straight through.
    void reactionShortNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare name") << " thumbsup "
                                   << "👍";
        QTest::newRow("colon form") << ":thumbsup:"
                                    << "👍";
        QTest::newRow("unknown name") << "nosuchname"
                                      << "nosuchname";
        QTest::newRow("already an emoji") << " 🔥 "
                                          << "🔥";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void reactionShortNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // While the hook is null the function only trims, so even ":thumbsup:" stays as it is.
        QCOMPARE(IRCService::normalizeReactionEmoji(given), given.trimmed()); // no tables yet
        // Installs the lookup in a static member, which cleanup() sets back to null.
        IRCService::reactionWord = EmojiTables::shortNameForBareWord;
        QCOMPARE(IRCService::normalizeReactionEmoji(given), expected);
    }

    // ---- Edits ----

    void remoteEditsOnlyByTheAuthor()
    {
        connectAndRegister();
        seedChannel();
        messages.clear();
        QVERIFY(svc->hasMessage(QStringLiteral("#sala"), QStringLiteral("m1")));
        QVERIFY(!svc->hasMessage(QStringLiteral("#sala"), QStringLiteral("m2")));
        QVERIFY(!svc->hasMessage(QStringLiteral("#Sala"), QStringLiteral("m1"))); // keys as given
        // Eva is not the author of m1, so the edit is refused without a word: the text stays and
        // no listener is told.
        svc->applyRemoteEdit(QStringLiteral("#sala"), QStringLiteral("Eva"), QStringLiteral("m1"),
                             QStringLiteral("cambiado por otra"));
        QCOMPARE(messagesOf(QStringLiteral("#sala")).first().message, QStringLiteral("hola"));
        QVERIFY(messages.isEmpty());
        // The author is compared without regard to case, so "BOB" may edit Bob's message.
        svc->applyRemoteEdit(QStringLiteral("#sala"), QStringLiteral("BOB"), QStringLiteral("m1"),
                             QStringLiteral("hola, corregido"));
        const ChatMessage m = messagesOf(QStringLiteral("#sala")).first();
        QCOMPARE(m.message, QStringLiteral("hola, corregido"));
        QVERIFY(m.isEdited);
        QVERIFY(m.editedAt.has_value());
        QCOMPARE(messages.size(), 1);
    }

    // ---- Pins ----

    void pinsAndUnpins()
    {
        connectAndRegister();
        ChatChannel &c = svc->ensureChat(QStringLiteral("#sala"));
        // Without an id, so the first pin below has to give it one.
        c.addMessage(message(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("uno"),
                             std::nullopt));
        c.addMessage(message(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("dos"),
                             QStringLiteral("m2")));
        QStringList changed;
        svc->channelListeners.add([&](const QString &ch) { changed.append(ch); });
        peer->clearReceived();

        // An unknown chat cannot be pinned in, so the call returns false.
        QVERIFY(!svc->pinMessage(QStringLiteral("#nada"), QStringLiteral("x")));
        // Without an id the newest message that has none takes the one given.
        QVERIFY(svc->pinMessage(QStringLiteral("#Sala"), QStringLiteral("nuevo")));
        ChatMessage first = messagesOf(QStringLiteral("#sala")).first();
        QCOMPARE(first.messageId, QStringLiteral("nuevo"));
        QVERIFY(first.isPinned);
        QCOMPARE(first.pinnedBy, QStringLiteral("Ana"));
        QVERIFY(first.pinnedAt.has_value());
        // Pinned already: true, and no second tag.
        QVERIFY(svc->pinMessage(QStringLiteral("#sala"), QStringLiteral("nuevo")));
        // The false argument keeps the pin from being sent to the server, as for a pin that
        // somebody else made. pinnedBy then names that person and not us.
        QVERIFY(svc->pinMessage(QStringLiteral("#sala"), QStringLiteral("m2"), false,
                                QStringLiteral("Bob")));
        QCOMPARE(messagesOf(QStringLiteral("#sala"))[1].pinnedBy, QStringLiteral("Bob"));
        // The id is unknown and both messages have one by now, so there is no message left to take
        // it.
        QVERIFY(!svc->pinMessage(QStringLiteral("#sala"), QStringLiteral("otro"))); // none left
        QVERIFY(sync());
        // Three pins returned true, but only the first was sent: the second changed nothing and
        // the third was a silent one.
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("@")),
                 QStringList{"@+parlanet/pin=nuevo TAGMSG #sala"});
        // Pinned ids are kept in three places that must agree: this list on the chat, the set per
        // chat, and the map by id.
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->extraNames, (QStringList{"nuevo", "m2"}));
        QCOMPARE(svc->pinnedIdsByChat().value(QStringLiteral("#sala")),
                 (QSet<QString>{"nuevo", "m2"}));
        QVERIFY(svc->pinnedById().contains(QStringLiteral("nuevo")));
        QVERIFY(svc->pinnedById().constFind(QStringLiteral("nuevo"))->isPinned);
        // One report for each message that really became pinned. Repeating the pin of "nuevo" and
        // the failed "otro" report nothing.
        QCOMPARE(changed, (QStringList{"#sala", "#sala"}));
        QCOMPARE(history->updated.size(), 2);
        QCOMPARE(history->updated.first().first, QStringLiteral("127.0.0.1"));
        QVERIFY(history->updated.first().second.isPinned);

        peer->clearReceived();
        // An id that is not in the chat gives false. A message that is there but not pinned gives
        // true, two lines below, without sending a tag.
        QVERIFY(!svc->unpinMessage(QStringLiteral("#sala"), QStringLiteral("otro")));
        QVERIFY(svc->unpinMessage(QStringLiteral("#sala"), QStringLiteral("nuevo")));
        QVERIFY(svc->unpinMessage(QStringLiteral("#sala"), QStringLiteral("nuevo"))); // not pinned
        QVERIFY(svc->unpinMessage(QStringLiteral("#sala"), QStringLiteral("m2"), false));
        QVERIFY(sync());
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("@")),
                 QStringList{"@+parlanet/unpin=nuevo TAGMSG #sala"});
        first = messagesOf(QStringLiteral("#sala")).first();
        QVERIFY(!first.isPinned);
        QCOMPARE(first.pinnedBy, QStringLiteral("Ana")); // kept
        QVERIFY(svc->chat(QStringLiteral("#sala"))->extraNames.isEmpty());
        // The set for #sala is removed once it is empty, so the map has no entry left for the
        // chat.
        QVERIFY(svc->pinnedIdsByChat().isEmpty());
        QVERIFY(svc->pinnedById().isEmpty());
        // Two pins and two unpins that changed something. Repeated calls do not write to the
        // store.
        QCOMPARE(history->updated.size(), 4);
        QVERIFY(!history->updated.last().second.isPinned);

        // A private chat is found by its nick.
        peer->send(QStringLiteral("@msgid=p1 :Bob!bob@h PRIVMSG Ana :privado"));
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")));
        QVERIFY(svc->pinMessage(QStringLiteral("Bob"), QStringLiteral("p1"), false));
        QVERIFY(messagesOf(QStringLiteral("bob")).first().isPinned);
    }

    void pinnedMessagesComeBackFromHistory()
    {
        ChatMessage stored = message(QStringLiteral("Bob"), QStringLiteral("#sala"),
                                     QStringLiteral("fijado"), QStringLiteral("m1"));
        stored.isPinned = true;
        stored.pinnedBy = QStringLiteral("Eva");
        stored.pinnedAt = Timestamp::fromMillis(1'600'000'000'000);
        // Not pinned, so reading the history must not mark or list it.
        ChatMessage other = message(QStringLiteral("Bob"), QStringLiteral("#sala"),
                                    QStringLiteral("suelto"), QStringLiteral("m3"));
        history->stored = {stored, other};
        // No server yet: nothing is read, and a later chat tries again.
        svc->ensureChat(QStringLiteral("#sala"));
        QCOMPARE(history->reads, 0);
        // Removes the chat so that it is created anew after connecting, which is when the read
        // starts.
        svc->leaveChannelLocally(QStringLiteral("#sala"));

        connectAndRegister();
        seedChannel();
        QTRY_VERIFY(messagesOf(QStringLiteral("#sala")).first().isPinned);
        // The attempt before the connection was not marked as done; otherwise this would stay at
        // zero.
        QCOMPARE(history->reads, 1);
        QCOMPARE(history->lastLimit, 500);
        const ChatMessage m = messagesOf(QStringLiteral("#sala")).first();
        // The pin's author and time come from the stored copy. The line that arrived live under
        // the same id had neither.
        QCOMPARE(m.pinnedBy, QStringLiteral("Eva"));
        QCOMPARE(m.pinnedAt, stored.pinnedAt);
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->extraNames, QStringList{"m1"});
        QCOMPARE(svc->pinnedIdsByChat().value(QStringLiteral("#sala")), QSet<QString>{"m1"});
        // Read once per chat.
        svc->leaveChannelLocally(QStringLiteral("#sala"));
        svc->ensureChat(QStringLiteral("#sala"));
        QVERIFY(sync());
        // Leaving and creating the chat again does not read a second time, as the pins are
        // remembered from before.
        QCOMPARE(history->reads, 1);
        // A message that arrives later takes its pin from what is known.
        svc->chat(QStringLiteral("#sala"))
            ->addMessage(message(QStringLiteral("Bob"), QStringLiteral("#sala"),
                                 QStringLiteral("fijado"), QStringLiteral("m1")));
        // Returns how many messages it changed: one the first time, then none, because the message
        // already has its pin.
        QCOMPARE(svc->applyPinnedState(QStringLiteral("#sala")), 1);
        QCOMPARE(svc->applyPinnedState(QStringLiteral("#sala")), 0);
        QCOMPARE(svc->applyPinnedState(QStringLiteral("#nada")), 0);
    }

    void pinReadFailureIsRetried()
    {
        history->failReads = true;
        connectAndRegister();
        seedChannel();
        // The store's error text ends up in the log and goes no further; the connection and the
        // chat live on.
        QTRY_VERIFY(logged.contains(QStringLiteral(
            "⚠️ [IRC] No se pudieron leer los fijados del historial: disco roto")));
        history->failReads = false;
        // A lambda called on the spot, so that the message can be given its pin inside the list's
        // initializer.
        history->stored = {[] {
            ChatMessage m = message(QStringLiteral("Bob"), QStringLiteral("#otra"),
                                    QStringLiteral("x"), QStringLiteral("m9"));
            m.isPinned = true;
            return m;
        }()};
        svc->loadPinnedMessages(QStringLiteral("#sala"));
        // The failed read was counted as the first. That a second one starts shows that a failure
        // does not mark the chat as read.
        QTRY_COMPARE(history->reads, 2);
        // A read still running when the service goes away ends quietly.
        svc->loadPinnedMessages(QStringLiteral("#otra"));
        // Destroys the service while the read of #otra is waiting in the store. The store is still
        // alive, so the 20 ms below let the read finish with no service to return to.
        svc.reset();
        QTest::qWait(20);
    }

    // ---- Search filter ----

    void messageFilter_data()
    {
        QTest::addColumn<QString>("nickPart");
        QTest::addColumn<QString>("textPart");
        QTest::addColumn<qint64>("fromMs");
        QTest::addColumn<qint64>("toMs");
        QTest::addColumn<bool>("matches");
        // A time of -1 stands for no limit on that side; the case then leaves the field unset.
        QTest::newRow("no filter") << ""
                                   << "" << qint64(-1) << qint64(-1) << true;
        QTest::newRow("nick part") << "bo"
                                   << "" << qint64(-1) << qint64(-1) << true;
        // nickPart is expected in lower case. "bo" finds Bob because the message's nick is folded,
        // but "BO" is compared as given and finds nothing.
        QTest::newRow("nick given upper") << "BO"
                                          << "" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("other nick") << "eva"
                                    << "" << qint64(-1) << qint64(-1) << false;
        QTest::newRow("text part") << ""
                                   << "mundo" << qint64(-1) << qint64(-1) << true;
        QTest::newRow("missing text") << ""
                                      << "adiós" << qint64(-1) << qint64(-1) << false;
        // Both limits are inclusive. The message is from 1000, so from 1000 and to 1000 match,
        // while from 1001 and to 999 do not.
        QTest::newRow("from, same time") << ""
                                         << "" << qint64(1000) << qint64(-1) << true;
        QTest::newRow("from later") << ""
                                    << "" << qint64(1001) << qint64(-1) << false;
        QTest::newRow("to, same time") << ""
                                       << "" << qint64(-1) << qint64(1000) << true;
        QTest::newRow("to earlier") << ""
                                    << "" << qint64(-1) << qint64(999) << false;
    }
    void messageFilter()
    {
        QFETCH(QString, nickPart);
        QFETCH(QString, textPart);
        QFETCH(qint64, fromMs);
        QFETCH(qint64, toMs);
        QFETCH(bool, matches);
        const ChatMessage m(QStringLiteral("Bob"), QStringLiteral("#sala"),
                            QStringLiteral("Hola Mundo"), Timestamp::fromMillis(1000));
        // A default filter lets everything through, and each field that is set narrows it.
        IRCService::MessageFilter f;
        f.nickPart = nickPart;
        f.textPart = textPart;
        if (fromMs >= 0)
            f.from = Timestamp::fromMillis(fromMs);
        if (toMs >= 0)
            f.to = Timestamp::fromMillis(toMs);
        QCOMPARE(IRCService::messageMatchesFilter(m, f), matches);
    }
};

// Uses QCoreApplication: the sockets, timers and coroutines here need an event loop but no GUI.
// The .moc include follows because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIRCMessages)
#include "tst_irc_messages.moc"
