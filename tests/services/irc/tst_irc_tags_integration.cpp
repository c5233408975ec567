// Sending and client tags between two clients on the local network of tests/network (InspIRCd
// with message-tags and echo-message): reactions, edits, pins, replies, typing, game and song
// data, long lines, actions, whispers, pokes and kisses, and confirmed sends.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "state/messages/emoji_tables.h"
#include "support/irc_test_kit.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The result goes into `out` only once the awaited task finishes, so a test can poll `has_value()`
// while the event loop runs and still tell "not finished" (empty) from "finished with false".
// `out` must outlive the coroutine, which is why callers declare the optional before the task.
QCoro::Task<> storeConfirmed(QCoro::Task<bool> task, std::optional<bool> *out)
{
    *out = co_await std::move(task);
}

// In milliseconds. It is an upper bound: the waits poll and end as soon as their condition holds.
constexpr int kWait = 10000;

// A missing or empty id and one starting with "msg_" all count as not yet assigned by the server.
// `say()` keeps waiting while this holds, because only a server id is the same on both clients.
bool isLocalId(const std::optional<QString> &id)
{
    return !id || id->isEmpty() || id->startsWith(QLatin1String("msg_"));
}

} // namespace

// Qt Test runs the private slots in declaration order on this one object, so the tests share both
// connections and the message history that builds up in them. A test therefore needs message texts
// of its own, or must count from where the history stood when it began.
class TestIRCTagsIntegration : public QObject
{
    Q_OBJECT

    QString host;
    int tlsPort = 0;
    // Loaded by `initTestCase` before `connected()` copies it into each client's options.
    NetworkConfig network;
    std::unique_ptr<IRCService> a;
    std::unique_ptr<IRCService> b;
    QString nickA;
    QString nickB;
    QString channel; // a created it, so a is its operator
    // The lower-cased form of `channel`. Chats are looked up by it and listeners report it,
    // whereas sends may use either spelling.
    QString key;

    // Returns null when registration reports an error or a capability is missing, so callers must
    // check the pointer. An error from `connect` is only logged; the registration result decides.
    std::unique_ptr<IRCService> connected(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        o.timings.throttleIntervalMs = 100;
        o.timings.joinAutoConfirmMs = 3000;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        const QString error = run(s->connect(host, nick, tlsPort, true));
        if (!error.isEmpty())
            qWarning("connect: %s", qPrintable(error));
        // An empty string means success. The capabilities are queried only after registration,
        // when negotiation with the server is over.
        if (run(s->waitForRegistration()).isEmpty() &&
            s->hasCapability(QStringLiteral("message-tags")) &&
            s->hasCapability(QStringLiteral("echo-message")))
            return s;
        return nullptr;
    }

    void join(IRCService &s, const QString &ch)
    {
        s.joinChannel(ch);
        QTRY_VERIFY_WITH_TIMEOUT(s.joinedChannels().contains(ch.toLower()) && s.isSelfInChannel(ch),
                                 kWait);
    }

    // Gives copies in the order the chat holds them, and an empty list for an unknown chat. System
    // lines are left out and the nick is matched without regard to case. The stable order lets a
    // caller take a count first and later read only the new lines with `mid(count)`.
    QList<ChatMessage> linesOf(IRCService &s, const QString &chat, const QString &nick) const
    {
        QList<ChatMessage> out;
        if (const ChatChannel *c = s.chat(chat)) {
            for (const ChatMessage &m : c->messages) {
                if (!m.isSystem && m.nick.compare(nick, Qt::CaseInsensitive) == 0)
                    out.append(m);
            }
        }
        return out;
    }

    // The text must match exactly and the earliest match wins, so a text sent twice would yield
    // the older message. The result is a copy, unaffected by messages that arrive later.
    std::optional<ChatMessage> find(IRCService &s, const QString &chat, const QString &nick,
                                    const QString &text) const
    {
        for (const ChatMessage &m : linesOf(s, chat, nick)) {
            if (m.message == text)
                return m;
        }
        return std::nullopt;
    }

    // Unlike `find`, this looks at every line of the chat, whoever wrote it. Since it returns a
    // snapshot, tests call it again on each poll to see a reaction, edit or pin arrive.
    std::optional<ChatMessage> byId(IRCService &s, const QString &chat, const QString &id) const
    {
        if (const ChatChannel *c = s.chat(chat)) {
            for (const ChatMessage &m : c->messages) {
                if (m.messageId == id)
                    return m;
            }
        }
        return std::nullopt;
    }

    // `from` says the text in the channel; both ends end up holding it under the server's id.
    QString say(IRCService &from, const QString &fromNick, IRCService &to, const QString &text,
                const std::optional<QString> &replyTo = std::nullopt)
    {
        // Failures come back as text starting with "<", which callers test for before using the
        // result as an id.
        if (!from.sendMessage(key, text, replyTo))
            return QStringLiteral("<not sent>");
        // Declared outside the lambda so that the copies from the last poll are still there for
        // the check after the wait.
        std::optional<ChatMessage> mine;
        std::optional<ChatMessage> theirs;
        (void)QTest::qWaitFor(
            [&] {
                mine = find(from, key, fromNick, text);
                theirs = find(to, key, fromNick, text);
                return mine && theirs && !isLocalId(mine->messageId);
            },
            kWait);
        // The wait's own result is discarded because this covers a timeout too: a copy may be
        // absent, or the two ids may still differ.
        if (!mine || !theirs || mine->messageId != theirs->messageId)
            return QStringLiteral("<no shared id>");
        return *mine->messageId;
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        // `toInt` gives 0 for an unset or non-numeric variable, so the single comparison with 0
        // below catches both.
        tlsPort = env("TERTULIX_IRC_TLS_PORT").toInt();
        if (host.isEmpty() || tlsPort == 0 || env("TERTULIX_TEST_CA").isEmpty() ||
            env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        nickA = uniqueNick("ta");
        nickB = uniqueNick("tb");
        a = connected(nickA);
        b = connected(nickB);
        QVERIFY2(a && b, "both clients register with message-tags and echo-message");
        channel = QStringLiteral("#Tags") + uniqueNick("c");
        key = channel.toLower();
        // The order matters: the first to join creates the channel and gets "@", which the pin
        // test relies on.
        join(*a, channel);
        join(*b, channel);
        // Each knows the other's place in the channel.
        QTRY_VERIFY_WITH_TIMEOUT(b->chat(key) && b->chat(key)->userRole(nickA) == u"@", kWait);
        QTRY_VERIFY_WITH_TIMEOUT(a->chat(key) && a->chat(key)->listedNick(nickB), kWait);
    }

    void cleanupTestCase()
    {
        // The hook is static and so shared by all clients; `reactionsAddedAndRemoved` sets it.
        IRCService::reactionWord = nullptr;
        // The pointers may be null here, since Qt Test runs this cleanup even when `initTestCase`
        // failed. An empty string from `disconnect` means no error.
        if (a)
            QCOMPARE(run(a->disconnect()), QString());
        if (b)
            QCOMPARE(run(b->disconnect()), QString());
    }

    void reactionsAddedAndRemoved()
    {
        const QString id = say(*b, nickB, *a, QStringLiteral("reacciona a esto"));
        QVERIFY2(!id.startsWith(u'<'), qPrintable(id));
        QVERIFY(a->reactToMessage(key, id, QStringLiteral("👍")));
        // The blank `ChatMessage` stands in while the id is not found, so the comparison sees an
        // empty list and polling goes on.
        QTRY_COMPARE_WITH_TIMEOUT(byId(*b, key, id)
                                      .value_or(ChatMessage({}, {}, {}, {}))
                                      .reactionUsers.value(QStringLiteral("👍")),
                                  QStringList{nickA}, kWait);
        // The second time takes it back.
        QVERIFY(a->reactToMessage(key, id, QStringLiteral("👍")));
        // Taking the reaction back must remove the emoji's entry altogether, not leave it with a
        // count of 0.
        QTRY_VERIFY_WITH_TIMEOUT(byId(*b, key, id) && byId(*b, key, id)->reactions.isEmpty(),
                                 kWait);
        // A short name goes out as its emoji.
        IRCService::reactionWord = EmojiTables::shortNameForBareWord;
        QVERIFY(a->reactToMessage(key, id, QStringLiteral("fire")));
        QTRY_COMPARE_WITH_TIMEOUT(byId(*b, key, id)
                                      .value_or(ChatMessage({}, {}, {}, {}))
                                      .reactions.value(QStringLiteral("🔥")),
                                  1, kWait);
        // The sender's copy must show one as well: the echo of its own reaction may not raise the
        // count to 2.
        QCOMPARE(byId(*a, key, id)->reactions.value(QStringLiteral("🔥")), 1);
    }

    void editsAndReplies()
    {
        const QString id = say(*b, nickB, *a, QStringLiteral("con una erata"));
        QVERIFY2(!id.startsWith(u'<'), qPrintable(id));
        // The new text holds a semicolon and a line break, neither of which can appear raw in an
        // IRC tag value. The message keeps its id, so the other side is checked under the same
        // one.
        QVERIFY(b->editMessage(key, id, QStringLiteral("con una errata; ya\ncorregida")));
        QTRY_COMPARE_WITH_TIMEOUT(byId(*a, key, id).value_or(ChatMessage({}, {}, {}, {})).message,
                                  QStringLiteral("con una errata; ya\ncorregida"), kWait);
        QVERIFY(byId(*a, key, id)->isEdited);
        // Someone else's message cannot be edited, and nothing goes out.
        QVERIFY(!a->editMessage(key, id, QStringLiteral("no es mío")));

        const QString reply = say(*a, nickA, *b, QStringLiteral("respondo"), id);
        QVERIFY2(!reply.startsWith(u'<'), qPrintable(reply));
        QCOMPARE(byId(*b, key, reply)->replyToMessageId, id);
        // The receiving side must also index the reply under the message it answers.
        QCOMPARE(b->repliesTo(key, id).size(), 1);
    }

    void pinsByAuthorOrOperator()
    {
        const QString ofB = say(*b, nickB, *a, QStringLiteral("para fijar"));
        const QString ofA = say(*a, nickA, *b, QStringLiteral("del operador"));
        QVERIFY2(!ofB.startsWith(u'<') && !ofA.startsWith(u'<'), qPrintable(ofB + ofA));

        // The operator pins someone else's message, and unpins it.
        QVERIFY(a->pinMessage(key, ofB));
        QTRY_VERIFY_WITH_TIMEOUT(byId(*b, key, ofB)->isPinned, kWait);
        QCOMPARE(byId(*b, key, ofB)->pinnedBy, nickA);
        QVERIFY(a->unpinMessage(key, ofB));
        QTRY_VERIFY_WITH_TIMEOUT(!byId(*b, key, ofB)->isPinned, kWait);

        // A plain member's pin of another's message is not taken; the author's own is.
        QVERIFY(b->pinMessage(key, ofA));
        // Both pins are sent, and both calls return true; the refusal happens where they are
        // received. The permitted pin goes second on the same connection, so once `a` shows it,
        // the earlier one has been handled too and the check that `ofA` is unpinned means
        // something.
        QVERIFY(b->pinMessage(key, ofB));
        QTRY_VERIFY_WITH_TIMEOUT(byId(*a, key, ofB)->isPinned, kWait);
        QVERIFY(!byId(*a, key, ofA)->isPinned);
    }

    void typingNotices()
    {
        QList<std::tuple<QString, QString, bool>> seen;
        const ListenerHandle h =
            b->typingListeners.add([&](const QString &c, const QString &n, bool on) {
                seen.append({c, n, on});
            });
        a->sendTypingActive(channel);
        a->sendTypingDone(channel);
        // Addressed to a nick, the notice reaches `b` under the sender's lower-cased nick, as a
        // private chat does, hence the third expected entry.
        a->sendTypingActive(nickB);
        // Waits for the count alone; the full comparison below then checks order and content.
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, kWait);
        b->typingListeners.remove(h);
        QCOMPARE(seen,
                 (QList<std::tuple<QString, QString, bool>>{
                     {key, nickA, true}, {key, nickA, false}, {nickA.toLower(), nickA, true}}));
    }

    void gameAndSongData()
    {
        QList<std::tuple<QString, QString, QHash<QString, QString>>> games;
        QList<std::pair<QString, QString>> ttt;
        QList<QHash<QString, QString>> songs;
        b->gameDataListeners.add(
            b.get(), [&](const QString &c, const QString &n, const QHash<QString, QString> &t) {
                games.append({c, n, t});
            });
        b->tttDataListeners.add(b.get(), [&](const QString &n, const QString &v) {
            ttt.append({n, v});
        });
        b->songTagsListeners.add(b.get(),
                                 [&](const QString &, const QString &,
                                     const QHash<QString, QString> &t) { songs.append(t); });
        // The payload carries spaces and a semicolon, which travel escaped.
        const QString state =
            QStringLiteral(R"({"h":"x","id":"g1","k":"hang","st":{"last":"a; b c"}})");
        QVERIFY(a->sendGameData(channel, QStringLiteral("+parlanet/game"), state));
        QVERIFY(a->sendGameData(channel, QStringLiteral("+parlanet/gact"),
                                QStringLiteral(R"({"id":"g1","l":"e"})")));
        QVERIFY(a->sendTttData(nickB, QStringLiteral("invite:g1")));
        QVERIFY(a->sendSongTags(channel,
                                {{QStringLiteral("+parlanet/song"), QStringLiteral("react 🔥")}}));
        QTRY_VERIFY_WITH_TIMEOUT(games.size() == 2 && ttt.size() == 1 && songs.size() == 1, kWait);
        QCOMPARE(std::get<0>(games[0]), key);
        QCOMPARE(std::get<1>(games[0]), nickA);
        // Comparing the whole hash also proves that the listener gets no other tags along with the
        // game's.
        QCOMPARE(std::get<2>(games[0]),
                 (QHash<QString, QString>{{QStringLiteral("+parlanet/game"), state}}));
        QCOMPARE(std::get<2>(games[1]),
                 (QHash<QString, QString>{{QStringLiteral("+parlanet/gact"),
                                           QStringLiteral(R"({"id":"g1","l":"e"})")}}));
        QCOMPARE(ttt[0], (std::pair<QString, QString>{nickA, QStringLiteral("invite:g1")}));
        QCOMPARE(songs[0].value(QStringLiteral("+parlanet/song")), QStringLiteral("react 🔥"));
    }

    void longMultiLineMessageArrivesInOrder()
    {
        QString text;
        for (int i = 0; i < 30; ++i)
            text +=
                QStringLiteral("Línea %1: un texto largo con acentos, eñes y emoji 🎉.\n").arg(i);
        text += QStringLiteral("Y un párrafo final sin saltos de línea:");
        for (int i = 0; i < 150; ++i)
            text += QStringLiteral(" palabra%1").arg(i);
        // Earlier tests left lines from `nickA` in both histories; these counts mark where the new
        // ones start.
        const qsizetype before = linesOf(*b, key, nickA).size();
        const qsizetype ownBefore = linesOf(*a, key, nickA).size();
        QVERIFY(a->sendMessage(key, text));
        // The other side gets it as several lines; rebuilt, they are the text, nothing cut off.
        QString rebuilt;
        (void)QTest::qWaitFor(
            [&] {
                // Built afresh on each poll, since more lines may have come in. The loop stops
                // once the result is long enough or no longer a prefix of `text`, which also keeps
                // the index below within range.
                rebuilt.clear();
                for (const ChatMessage &m : linesOf(*b, key, nickA).mid(before)) {
                    // Each cut swallows one character, so it is read from `text` at the position
                    // reached: after a piece of n characters, `text[n]` is the break or space that
                    // was dropped. Anything else lost or repeated makes the prefix test fail.
                    if (!rebuilt.isEmpty())
                        rebuilt += text[rebuilt.size()]; // the line break or space cut there
                    rebuilt += m.message;
                    if (rebuilt.size() >= text.size() || !text.startsWith(rebuilt))
                        break;
                }
                return rebuilt.size() >= text.size();
            },
            kWait);
        QCOMPARE(rebuilt, text);
        // The last paragraph alone is 1579 characters, far over the 512 bytes of a classic IRC
        // line, so the text cannot arrive in one piece.
        QVERIFY(linesOf(*b, key, nickA).size() - before >= 6);
        // The sender shows each typed line once, as the other side got it.
        auto ownTexts = [&] {
            QStringList texts;
            for (const ChatMessage &m : linesOf(*a, key, nickA).mid(ownBefore))
                texts.append(m.message);
            return texts;
        };
        // Splitting gives 31 entries, the 30 numbered lines and the last paragraph, which the
        // sender must show whole although it was cut up for sending.
        QTRY_COMPARE_WITH_TIMEOUT(ownTexts(), text.split(u'\n'), kWait);
    }

    void actionsWhispersPokesAndKisses()
    {
        // A second shared channel lets the test see that `sendActionAll` reaches more than one.
        const QString second = QStringLiteral("#Otro") + uniqueNick("c");
        join(*a, second);
        join(*b, second);
        QList<std::pair<QString, QString>> effects;
        QStringList kisses;
        b->effectListeners.add(b.get(), [&](const QString &k, const QString &n) {
            effects.append({k, n});
        });
        b->kissListeners.add(b.get(), [&](const QString &n) { kisses.append(n); });

        QVERIFY(a->sendAction(channel, QStringLiteral("baila")));
        QVERIFY(a->sendActionAll(QStringLiteral("saluda a todos")));
        // The line break must arrive as a space, as the expected texts below show.
        QVERIFY(a->sendWhisper(channel, nickB, QStringLiteral("esto\nes secreto")));
        QVERIFY(a->sendPoke(nickB, channel));
        // Cleared first so that the next poke, given no channel, has no current one to use; it
        // must still raise an effect on `b`.
        a->setCurrentChannel(std::nullopt);
        QVERIFY(a->sendPoke(nickB));
        QVERIFY(a->sendKiss(nickB));
        QVERIFY(a->sendChannelKiss(channel));

        // The kisses are sent last, so once both are in, the checks on `b` below read its chats
        // without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(kisses.size() == 2 && effects.size() == 2, kWait);
        QCOMPARE(kisses, (QStringList{nickA, nickA}));
        QCOMPARE(effects, (QList<std::pair<QString, QString>>{{"poke", nickA}, {"poke", nickA}}));
        auto action = [&](const QString &chat, const QString &text) {
            const std::optional<ChatMessage> m = find(*b, chat, nickA, text);
            return m && m->isAction;
        };
        QVERIFY(action(key, QStringLiteral("baila")));
        QVERIFY(action(key, QStringLiteral("saluda a todos")));
        QVERIFY(action(second.toLower(), QStringLiteral("saluda a todos")));
        QVERIFY(action(key, QStringLiteral("👊 ") + nickB));
        QVERIFY(find(*b, key, nickA,
                     QStringLiteral("🤫 (susurro de %1) esto es secreto").arg(nickA)));
        // With echo-message the sender's own copy comes from the server.
        QTRY_VERIFY_WITH_TIMEOUT(
            find(*a, key, nickA, QStringLiteral("🤫 (susurro a %1) esto es secreto").arg(nickB)),
            kWait);
        // The kiss line is kept as a chat line on both sides.
        const QString kiss = QString(QChar(0x200B)) + QStringLiteral("ACCION kiss") + QChar(0x200B);
        // Each side files the private line under the other's nick, while the author is `nickA` in
        // both.
        QVERIFY(find(*b, nickA.toLower(), nickA, kiss));
        QVERIFY(find(*a, nickB.toLower(), nickA, kiss));
    }

    void confirmedSends()
    {
        const QString fresh = QStringLiteral("#Conf") + uniqueNick("c");
        std::optional<bool> channelDone;
        // `a` has not joined this channel beforehand, yet the send is expected to be confirmed.
        QCoro::Task<> t1 = storeConfirmed(
            a->sendMessageConfirmed(fresh, QStringLiteral("enlace confirmado")), &channelDone);
        QTRY_VERIFY_WITH_TIMEOUT(channelDone.has_value(), 2 * kWait);
        QVERIFY(*channelDone);
        const std::optional<ChatMessage> mine =
            find(*a, fresh.toLower(), nickA, QStringLiteral("enlace confirmado"));
        // Confirmation must leave the sender's copy no longer pending and carrying a server id.
        QVERIFY(mine && !mine->isPending && !isLocalId(mine->messageId));

        std::optional<bool> privateDone;
        QCoro::Task<> t2 = storeConfirmed(
            a->sendPrivateMessageConfirmed(nickB, QStringLiteral("privado confirmado")),
            &privateDone);
        QTRY_VERIFY_WITH_TIMEOUT(privateDone.has_value(), 2 * kWait);
        QVERIFY(*privateDone);
        // Needs its own wait: the confirmation reaches `a` and the message reaches `b` over
        // separate connections.
        QTRY_VERIFY_WITH_TIMEOUT(
            find(*b, nickA.toLower(), nickA, QStringLiteral("privado confirmado")), kWait);
    }
};

// Runs the tests under a `QCoreApplication`, which gives the event loop the network code needs
// without a display. The moc include below is required because the `Q_OBJECT` class is defined in
// a .cpp file.
QTEST_GUILESS_MAIN(TestIRCTagsIntegration)
#include "tst_irc_tags_integration.moc"
