// The message history: the saved list and the per-chat files across restarts, their caps,
// damaged files and entries, interrupted and killed saves, search, reactions, pins, masking
// of passwords, the history switch and deletions.
#include "models/message_json_cache.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "state/history/message_history_store.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <qcoro/qcorotask.h>

// QCOMPARE prints values through toString(), found by argument-dependent lookup beside
// ChatMessage. Inside the anonymous namespace below it would not be found and failures would show
// no content. Qt Test frees the result with delete[], which is what qstrdup() allocates for.
char *toString(const ChatMessage &m)
{
    return qstrdup(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact).constData());
}

namespace {

const QString kHost = QStringLiteral("irc.example.org");
// Milliseconds since the epoch. Tests add small offsets to this fixed base, so the order of
// messages does not depend on the clock.
constexpr qint64 kBaseMs = 1'700'000'000'000;

// Without an id the message stands for a line the server gave none, and the store then has to
// recognise it by its content and time.
ChatMessage message(const QString &chat, const QString &nick, const QString &text, qint64 ms,
                    const std::optional<QString> &id = std::nullopt)
{
    ChatMessage m(nick, chat, text, Timestamp::fromMillis(ms));
    m.messageId = id;
    return m;
}

// A file that is missing or cannot be opened gives the same empty result as an empty file. Tests
// that care about the difference ask QFile::exists().
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way, since some tests plant files before any store has run. A failed
// open aborts the whole program, because a QVERIFY in a helper would leave just the helper and let
// the test go on. The data is on disk when the function returns, as the QFile closes itself there.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

// Uses the store's own naming, so these paths follow any change to it. The names themselves are
// pinned by fileNamesAreEncodedAsUriComponents(). The folder is looked up at each call, and a
// TempHome has to be alive for it to lie in the test's own home.
QString chatFile(const QString &host, const QString &target)
{
    return ChatHistory::defaultDirectory() + u'/' +
           ChatHistory::fileNameFor(ChatHistory::chatKey(host, target));
}

// Every element of a stored array, decoded; fails the test on anything invalid.
QList<ChatMessage> decodeAll(const QByteArray &json)
{
    QList<ChatMessage> out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Bad input yields a warning and an empty list, and the failure then comes from the caller's
    // check of size or content. One bad element is enough to lose the whole result, so a list that
    // comes back full also proves that no broken entry was stored.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qWarning() << "not a JSON array:" << error.errorString();
        return {};
    }
    for (const QJsonValue &v : doc.array()) {
        std::optional<ChatMessage> m = ChatMessage::fromJson(v.toObject());
        if (!m) {
            qWarning() << "invalid element";
            return {};
        }
        out.append(*m);
    }
    return out;
}

// The saved list as the stored form defines it, written out independently of the store:
// grouped by lower-cased chat in order of first appearance, time order, newest 500 each.
QList<ChatMessage> savedForm(const QList<ChatMessage> &messages)
{
    // A QHash has no order of its own, so the order in which chats first appear is kept in a
    // separate list.
    QStringList order;
    QHash<QString, QList<ChatMessage>> groups;
    for (const ChatMessage &m : messages) {
        const QString key = m.channel.toLower();
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(m);
    }
    QList<ChatMessage> out;
    for (const QString &key : order) {
        QList<ChatMessage> g = groups.value(key);
        // The sort has to be stable: messages with the same time keep the order they arrived in.
        std::stable_sort(g.begin(), g.end(), ChatMessage::earlierThan);
        // Drops from the front, where the oldest are. With 600 messages the cut starts at 100 and
        // leaves 500; with 20 the difference is -480, and the maximum with 0 keeps them all.
        out.append(g.mid(std::max<qsizetype>(0, g.size() - 500)));
    }
    return out;
}

// Runs an event loop until the task is done and hands back its result, so a test can use the
// asynchronous calls in a straight line. It needs the QCoreApplication that main() creates.
template<typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One app instance over the same home: preferences, then the history on top.
struct Instance
{
    // The preferences are loaded before the history is built on them, since start() reads the
    // saved list and the history switch from there. Creating a second Instance under the same
    // TempHome plays the part of a restart.
    explicit Instance(MessageHistoryOptions options = {})
        : preferences(std::make_unique<PreferenceStore>())
    {
        preferences->load();
        store = std::make_unique<MessageHistoryStore>(*preferences, std::move(options));
        store->start();
    }
    // The history holds a reference to the preferences, so it has to go first. With the order
    // reversed, anything it does while closing would reach a destroyed object.
    ~Instance()
    {
        store.reset();
        preferences.reset();
    }
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<MessageHistoryStore> store;
};

// Kept by the child process below: chats written over and over until it is killed.
int runKilledWriter()
{
    // main() branches here before creating its own application object, so the child makes one
    // itself, with a made-up argument list.
    int argc = 1;
    char name[] = "writer";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ChatHistory files(qEnvironmentVariable("TST_HISTORY_DIR"));
    // Long lines make the files large: 60 lines of about 1500 characters add some 90 kB to a chat
    // per round. Saves then take long enough for a kill to land in the middle of one.
    const QString filler = QString(1500, QLatin1Char('x'));
    qint64 ms = kBaseMs;
    // There is no way out of this loop. The process ends when the parent kills it.
    for (int round = 0;; ++round) {
        for (int i = 0; i < 60; ++i) {
            for (int c = 0; c < 4; ++c) {
                files.appendMessage(message(QStringLiteral("#sala%1").arg(c), QStringLiteral("ana"),
                                            QStringLiteral("%1 %2").arg(round).arg(filler), ++ms),
                                    kHost);
            }
        }
        files.flush();
        // The number is printed after flush() has returned, so a line read by the parent means
        // that this round has been saved.
        std::printf("%d\n", round);
        // Standard output is a pipe here and therefore fully buffered. Without the flush the
        // parent would wait for lines that sit in this process.
        std::fflush(stdout);
    }
}

} // namespace

class TestMessageHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- File names ----

    void fileNamesAreEncodedAsUriComponents_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fileName");
        // The key is host, "|" and target. The bar becomes %7C and the hash %23, so neither
        // reaches the file system as itself.
        QTest::newRow("channel") << "irc.example.org|#sala"
                                 << "irc.example.org%7C%23sala.json";
        QTest::newRow("private") << "host|ana"
                                 << "host%7Cana.json";
        // An escaped slash is what keeps a chat name from reaching into another folder.
        QTest::newRow("slash and space") << "host|#a b/c"
                                         << "host%7C%23a%20b%2Fc.json";
        // These marks are the ones JavaScript's encodeURIComponent leaves alone besides letters
        // and digits. Escaping one of them would give existing chats a different file name.
        QTest::newRow("unreserved kept") << "h|x-_.!~*'()"
                                         << "h%7Cx-_.!~*'().json";
        // Escapes are made from the UTF-8 bytes and not from the characters, so "ó" turns into the
        // two escapes %C3%B3.
        QTest::newRow("utf-8") << "host|#canción"
                               << "host%7C%23canci%C3%B3n.json";
        // Dots are kept, but the escaped bar between the two halves means the name can never be
        // just "." or "..".
        QTest::newRow("dots only") << "..|.."
                                   << "..%7C...json";
    }
    void fileNamesAreEncodedAsUriComponents()
    {
        QFETCH(QString, key);
        QFETCH(QString, fileName);
        QCOMPARE(ChatHistory::fileNameFor(key), fileName);
        // Decoding has to give back the exact key, because listing the chats on disk starts from
        // the file names.
        QCOMPARE(ChatHistory::keyFromFileName(fileName), std::optional<QString>(key));
    }

    void otherFileNamesAreNotChats_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("other ending") << "host%7Cana.txt";
        // The ending is checked at the very end of the name. A temporary file carries its random
        // suffix after ".json" and so falls out.
        QTest::newRow("temporary file") << "host%7Cana.json.a1B2c3";
        QTest::newRow("bad escape") << "host%7C%ZZ.json";
        // One hex digit is followed by the dot of the ending, so the escape is incomplete.
        QTest::newRow("cut escape") << "host%7C%2.json";
        // %C3 opens a two-byte UTF-8 character whose second byte is absent. Accepting it with a
        // replacement character would produce a key that does not lead back to this file.
        QTest::newRow("invalid utf-8") << "host%7C%C3.json";
        // Stripping the ending leaves an empty key, which is no chat.
        QTest::newRow("only the ending") << ".json";
    }
    void otherFileNamesAreNotChats()
    {
        QFETCH(QString, fileName);
        QCOMPARE(ChatHistory::keyFromFileName(fileName), std::nullopt);
    }

    // ---- Restart ----

    void aRestartReadsBackEveryChat_data()
    {
        QTest::addColumn<int>("chats");
        QTest::addColumn<int>("perChat");
        // Three sizes, each meeting a different cap: 3 x 20 = 60 stays under both; 3 x 600 = 1800
        // passes the 500 of a chat file but not the 2000 of the list; 5 x 450 = 2250 passes the
        // list's cap while every chat stays below 500.
        QTest::newRow("a few") << 3 << 20;
        QTest::newRow("over the file cap") << 3 << 600;
        QTest::newRow("over the list cap") << 5 << 450;
    }
    void aRestartReadsBackEveryChat()
    {
        QFETCH(int, chats);
        QFETCH(int, perChat);
        TempHome home;
        // Checked before anything is written. If the default folder did not lie in the temporary
        // home, the test would work on the real history of whoever runs it.
        QVERIFY(ChatHistory::defaultDirectory().startsWith(home.dataPath() + u'/'));

        QList<ChatMessage> expectedList;
        QHash<QString, QList<ChatMessage>> expectedFiles;
        {
            Instance app;
            qint64 ms = kBaseMs;
            for (int i = 0; i < perChat; ++i) {
                for (int c = 0; c < chats; ++c) {
                    const QString chat =
                        c == 0 ? QStringLiteral("ana") : QStringLiteral("#sala%1").arg(c);
                    // Quotes, a backslash and characters outside ASCII go through two layers of
                    // JSON escaping on their way into the preference file, so the text is chosen
                    // to need both.
                    const ChatMessage m =
                        message(chat, QStringLiteral("bea"),
                                QStringLiteral("línea %1 \"😀\" \\").arg(i),
                                ++ms, QStringLiteral("id-%1-%2").arg(c).arg(i));
                    // The chat files and the saved list are fed by separate calls, and a message
                    // has to be given to both to appear in both.
                    app.store->saveMessage(kHost, m);
                    app.store->messages().onMessage(m);
                    // Models the list's trimming. When 2000 are held and one more comes, 2000 + 1
                    // - 1500 = 501 go from the front, and the new one makes it 1500. For 2250
                    // messages that is one trim, then 249 more lines, 1749 in all.
                    if (expectedList.size() >= 2000)
                        expectedList.remove(0, expectedList.size() + 1 - 1500);
                    expectedList.append(m);
                    expectedFiles[chat].append(m);
                }
            }
            QCOMPARE(app.store->messages().messages(), expectedList);
            // Saves are delayed, so the pending ones are forced out before the files are examined.
            app.store->flush();
        }
        {
            // The preference file holds the list as the JSON writer itself writes it.
            QFile f(PreferenceStore::defaultPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray saved = f.readAll();
            const QJsonObject values = QJsonDocument::fromJson(saved).object();
            // Parsing the file and writing it again must give the same bytes. That pins the
            // hand-built output to what QJsonDocument produces, key order and escapes included.
            QCOMPARE(saved, QJsonDocument(values).toJson(QJsonDocument::Compact));
            // The history is stored as a string value that itself holds JSON, not as a nested
            // array, hence the step through toString().
            QCOMPARE(values.value(QStringLiteral("all_messages_history")).toString().toUtf8(),
                     MessagesNotifier::encodeForStorage(expectedList));
            // The literal put together from escaped pieces, also from a cache's pieces.
            MessageJsonCache cache(16);
            // The second list is the first without its 7 oldest messages. It is encoded with the
            // same cache, already filled, so pieces left from the first pass must not change the
            // result.
            for (const QList<ChatMessage> &list : {expectedList, expectedList.mid(7)}) {
                // The cast gives both elements one pointer type, without which the loop's
                // initializer list could not be deduced.
                for (MessageJsonCache *with : {&cache, static_cast<MessageJsonCache *>(nullptr)}) {
                    QByteArray literal;
                    const QByteArray json =
                        MessagesNotifier::encodeForStorage(list, with, &literal);
                    // Encoding with a cache, without one, and asking for the literal alone must
                    // agree to the byte. The cache may save work but not alter the output.
                    QCOMPARE(json, MessagesNotifier::encodeForStorage(list));
                    QCOMPARE(literal, PreferenceStore::stringLiteral(json));
                    QCOMPARE(MessagesNotifier::storedLiteral(list, with), literal);
                }
            }
        }
        QStringList files = QDir(ChatHistory::defaultDirectory()).entryList(QDir::Files);
        // Both lists are sorted the same way, as the order a folder listing uses need not match
        // QStringList's plain comparison.
        files.sort();
        QStringList expectedNames{QStringLiteral("irc.example.org%7Cana.json")};
        for (int c = 1; c < chats; ++c)
            expectedNames.append(QStringLiteral("irc.example.org%7C%23sala%1.json").arg(c));
        expectedNames.sort();
        QCOMPARE(files, expectedNames);

        Instance app;
        // After a restart the list is grouped by chat and no longer in the order of arrival, so it
        // is compared with the stored form and not with expectedList.
        QCOMPARE(app.store->messages().messages(), savedForm(expectedList));
        QSet<QString> expectedKeys;
        for (auto it = expectedFiles.cbegin(); it != expectedFiles.cend(); ++it) {
            const QList<ChatMessage> newest = it->mid(std::max<qsizetype>(0, it->size() - 500));
            // A load returns the newest messages up to the limit, oldest of them first. Of 600
            // messages, indexes 100 to 599 come back.
            QCOMPARE(wait(app.store->loadMessages(kHost, it.key(), 500)), newest);
            // A smaller limit takes the end of the same list: of 500 messages, indexes 493 to 499.
            QCOMPARE(wait(app.store->loadMessages(kHost, it.key(), 7)),
                     newest.mid(newest.size() - std::min<qsizetype>(7, newest.size())));
            expectedKeys.insert(ChatHistory::chatKey(kHost, it.key()));
        }
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(kHost)), expectedKeys);
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(QStringLiteral("otro"))),
                 QSet<QString>());
    }

    void theServiceFeedsTheStore()
    {
        TempHome home;
        Instance app;
        IRCService service;
        // From here on the service hands its messages to the store by itself. The test makes no
        // saveMessage() or onMessage() call of its own.
        app.store->attach(&service);
        QCOMPARE(service.historyBackend(), app.store.get());
        // Raw lines are handed straight to the parser, so no connection is needed. The tags supply
        // the id and the time that the stored copies are checked against.
        service.handleLine(QStringLiteral(
            "@msgid=m1;time=2026-01-02T10:00:00.000Z :Ana!a@h PRIVMSG #parlanet :hola a todos"));
        service.handleLine(QStringLiteral(
            "@msgid=m2;time=2026-01-02T10:00:01.000Z :Bea!b@h PRIVMSG #parlanet :qué tal"));
        QCOMPARE(app.store->messages().messages().size(), 2);
        app.store->flush();
        // Without a server yet the service files them under "unknown".
        const QList<ChatMessage> stored =
            decodeAll(readAll(chatFile(QStringLiteral("unknown"), QStringLiteral("#parlanet"))));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].messageId, std::optional<QString>(QStringLiteral("m1")));
        QCOMPARE(stored[1].message, QStringLiteral("qué tal"));

        // A reaction for a message the service no longer holds reaches the stored copies.
        service.leaveChannelLocally(QStringLiteral("#parlanet"));
        service.handleLine(QStringLiteral(
            "@msgid=m3;time=2026-01-02T10:00:02.000Z :Ana!a@h PRIVMSG #parlanet :otra"));
        // m1 left the service's memory when the channel was left, and only m3 has come since. The
        // reaction therefore has to travel through the history backend to find its message.
        service.applyReaction(QStringLiteral("#parlanet"), QStringLiteral("m1"),
                              QStringLiteral("👍"), QStringLiteral("Carla"));
        app.store->flush();
        const QList<ChatMessage> after =
            decodeAll(readAll(chatFile(QStringLiteral("unknown"), QStringLiteral("#parlanet"))));
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0].reactions, (QMap<QString, int>{{QStringLiteral("👍"), 1}}));
        QCOMPARE(after[0].reactionUsers.value(QStringLiteral("👍")),
                 QStringList{QStringLiteral("Carla")});
        // The saved list got the reaction as well as the chat file, so the two stored copies do
        // not drift apart.
        QCOMPARE(app.store->messages().messages().at(0).reactions.value(QStringLiteral("👍")), 1);
    }

    // ---- The saved list ----

    void chatsDifferingInCaseAreSavedAsOneGroup()
    {
        const QList<ChatMessage> list{
            message(QStringLiteral("#Canal"), QStringLiteral("a"), QStringLiteral("1"),
                    kBaseMs + 3),
            message(QStringLiteral("#otro"), QStringLiteral("a"), QStringLiteral("2"), kBaseMs + 1),
            message(QStringLiteral("#canal"), QStringLiteral("a"), QStringLiteral("3"),
                    kBaseMs + 2),
            message(QStringLiteral("#CANAL"), QStringLiteral("a"), QStringLiteral("4"),
                    kBaseMs + 4),
        };
        const QList<ChatMessage> saved = decodeAll(MessagesNotifier::encodeForStorage(list));
        QStringList texts;
        for (const ChatMessage &m : saved)
            texts.append(m.message);
        // One group, in time order, before the chat that appeared second.
        QCOMPARE(texts, (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("4"),
                                     QStringLiteral("2")}));
    }

    void duplicatesWithoutIdsLoadOnce()
    {
        TempHome home;
        const ChatMessage a =
            message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("hola"), kBaseMs);
        const ChatMessage other = message(QStringLiteral("#s"), QStringLiteral("ana"),
                                          QStringLiteral("hola"), kBaseMs + 1);
        {
            PreferenceStore prefs;
            // The duplicate is written directly into the preferences, as a file from an earlier
            // run could hold it. The third message has the same words but is 1 ms later, and must
            // survive as a line of its own.
            prefs.setString(QStringLiteral("all_messages_history"),
                            QString::fromUtf8(ChatMessage::toJsonArray({a, a, other})));
        }
        Instance app;
        QCOMPARE(app.store->messages().messages(), (QList<ChatMessage>{a, other}));
    }

    void aResentIdReplacesItsCopyAcrossTrimsAndOtherChanges()
    {
        TempHome home;
        const QString chat = QStringLiteral("#s");
        const QString key = ChatHistory::chatKey(kHost, chat);
        // Time and id both come from the number, so a line's expected place can be worked out from
        // it.
        auto line = [&](int i, const QString &text) {
            return message(chat, QStringLiteral("ana"), text, kBaseMs + i,
                           QStringLiteral("id-%1").arg(i));
        };
        // A full file whose first and last lines share an id, as an older client could leave.
        QList<ChatMessage> file;
        for (int i = 0; i < ChatHistory::kMaxMessagesPerChat; ++i)
            file.append(line(i, QStringLiteral("x")));
        // The file now holds "id-0" twice, at index 0 and at index 499. An index from id to
        // position has to cope when one of the two is cut away.
        file.last().messageId = QStringLiteral("id-0");
        writeAll(chatFile(kHost, chat), ChatMessage::toJsonArray(file));
        ChatHistory files(ChatHistory::defaultDirectory());
        QCOMPARE(wait(files.loadChat(key)).size(), 500);

        // New lines push the oldest out, the first "id-0" among them; the other one is still
        // there and takes the line sent again.
        for (int i = 500; i < 510; ++i)
            files.appendMessage(line(i, QStringLiteral("nuevo")), kHost);
        // The ten new lines pushed out numbers 0 to 9, so the file starts at id-10 and the former
        // last line has moved from 499 to 489. The line sent again must land there. A position
        // remembered from before the trim would hit the wrong message.
        files.appendMessage(line(0, QStringLiteral("otra vez")), kHost);
        QList<ChatMessage> list = wait(files.loadChat(key));
        QCOMPARE(list.size(), 500);
        QCOMPARE(list[489].message, QStringLiteral("otra vez"));
        QCOMPARE(list.first().messageId, std::optional<QString>(QStringLiteral("id-10")));

        // An id pushed out comes back as a new line.
        files.appendMessage(line(3, QStringLiteral("vuelve")), kHost);
        // id-3 went with the trim, so there is nothing to replace. The line goes to the end
        // although its time is old, and pushes id-10 out, which leaves id-11 in front.
        list = wait(files.loadChat(key));
        QCOMPARE(list.size(), 500);
        QCOMPARE(list.last().message, QStringLiteral("vuelve"));
        QCOMPARE(list.first().messageId, std::optional<QString>(QStringLiteral("id-11")));

        // The same line again changes nothing; a changed one is replaced where it stands.
        files.appendMessage(line(20, QStringLiteral("x")), kHost);
        files.appendMessage(line(20, QStringLiteral("otro texto")), kHost);
        // The file starts at id-11, so id-20 sits at index 20 - 11 = 9. Sending it unchanged and
        // then changed keeps the size at 500 and the line in its place.
        list = wait(files.loadChat(key));
        QCOMPARE(list.size(), 500);
        QCOMPARE(list[9].message, QStringLiteral("otro texto"));

        // After another kind of change, lines still find their copies.
        files.applyReaction(kHost, chat, QStringLiteral("id-30"), QStringLiteral("👍"),
                            QStringLiteral("bea"), true);
        // id-30 is at index 19 while id-11 is still first.
        QCOMPARE(wait(files.loadChat(key))[19].reactions.value(QStringLiteral("👍")), 1);
        // Sending the line again replaces the stored copy as a whole. The new copy carries no
        // reactions, so the one just added is gone afterwards.
        files.appendMessage(line(30, QStringLiteral("tras la reacción")), kHost);
        // One more new line pushes id-11 out, which moves id-30 from index 19 to 18.
        files.appendMessage(line(600, QStringLiteral("último")), kHost);
        list = wait(files.loadChat(key));
        QCOMPARE(list.size(), 500);
        QCOMPARE(list[18].message, QStringLiteral("tras la reacción"));
        QVERIFY(list[18].reactions.isEmpty());
        QCOMPARE(list.last().message, QStringLiteral("último"));
        // A line another change put in (a pin of one the file lacked) is found as well.
        const ChatMessage pin = message(chat, QStringLiteral("bea"), QStringLiteral("fijado"),
                                        kBaseMs + 250, QStringLiteral("pin-1"));
        files.updateMessage(pin.copyWith({.isPinned = true}), kHost, true);
        // The pin entered the file through updateMessage() and not as a new line. Sending its id
        // again must still find it, or the file would hold two copies of one message.
        files.appendMessage(pin.copyWith({.message = QStringLiteral("editado")}), kHost);
        list = wait(files.loadChat(key));
        QCOMPARE(list.size(), 500);
        for (const QString id : {QStringLiteral("id-30"), QStringLiteral("pin-1")}) {
            const qsizetype copies =
                std::count_if(list.cbegin(), list.cend(), [&](const ChatMessage &m) {
                    return m.messageId == std::optional<QString>(id);
                });
            QCOMPARE(copies, 1);
        }
    }

    void serverEchoReplacesTheLocalLine_data()
    {
        QTest::addColumn<qint64>("echoAfterMs");
        QTest::addColumn<bool>("replaces");
        // The rows fix how far apart in time an echo may be from the waiting line: 4.9 seconds
        // later still matches, 6 seconds does not. The earlier row is there because the server's
        // clock may run behind ours.
        QTest::newRow("4 s later") << qint64(4000) << true;
        QTest::newRow("4.9 s later") << qint64(4900) << true;
        QTest::newRow("4 s earlier") << qint64(-4000) << true;
        QTest::newRow("6 s later") << qint64(6000) << false;
    }
    void serverEchoReplacesTheLocalLine()
    {
        QFETCH(qint64, echoAfterMs);
        QFETCH(bool, replaces);
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        // The local copy differs from the echo in the case of the chat name and in the spaces
        // around the text. Both have to be ignored for the match.
        ChatMessage local = message(QStringLiteral("#Sala"), QStringLiteral("ana"),
                                    QStringLiteral(" hola "), kBaseMs);
        // The waiting line has no server id yet. It is tied to the echo by nick, chat, text and a
        // near time.
        local.isPending = true;
        local.pendingId = QStringLiteral("p1");
        n.onMessage(local);
        const ChatMessage echo =
            message(QStringLiteral("#sala"), QStringLiteral("ana"), QStringLiteral("hola"),
                    kBaseMs + echoAfterMs, QStringLiteral("srv1"));
        n.onMessage(echo);
        QCOMPARE(n.messages().size(), replaces ? 1 : 2);
        // The echo is last in either case: it has taken the waiting line's place, or it stands
        // behind it as a second line. The comparison also shows that it is stored as received,
        // with the server's id and time.
        QCOMPARE(n.messages().last(), echo);
    }

    void ownLineConfirmedWithTheServersIdStaysOne()
    {
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        // Shown at once under our own id; the echo lends it the server's.
        const ChatMessage shown = message(QStringLiteral("#sala"), QStringLiteral("ana"),
                                          QStringLiteral("hola"), kBaseMs, generateMessageId());
        n.onMessage(shown);
        // Everything but the id is equal, the time included, and that makes it the same line.
        ChatMessage confirmed = shown;
        confirmed.messageId = QStringLiteral("srv-1");
        n.onMessage(confirmed);
        QCOMPARE(n.messages(), QList<ChatMessage>{confirmed});
        // The same words again later are a new line.
        const ChatMessage again =
            message(QStringLiteral("#sala"), QStringLiteral("ana"), QStringLiteral("hola"),
                    kBaseMs + 1, QStringLiteral("srv-2"));
        n.onMessage(again);
        QCOMPARE(n.messages().size(), 2);
    }

    // Lines are matched by id, pending id and echo wherever they sit, also after the list was
    // trimmed to its cap and after other lines were replaced.
    void laterLinesFindTheirMatchAfterTrimsAndReplacements()
    {
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        auto line = [](int i, const QString &text = QStringLiteral("línea")) {
            return message(QStringLiteral("#s"), QStringLiteral("ana"), text, kBaseMs + i,
                           QStringLiteral("srv-%1").arg(i));
        };
        for (int i = 0; i < MessagesNotifier::kMaxMessages + 10; ++i)
            n.onMessage(line(i));
        const qsizetype size = n.messages().size();
        QVERIFY(size < MessagesNotifier::kMaxMessages);
        const ChatMessage oldestKept = n.messages().first();
        ChatMessage changed = oldestKept;
        changed.message = QStringLiteral("editada");
        // The oldest line kept was at index 501 and is now at 0. The match must follow that shift.
        n.onMessage(changed);
        QCOMPARE(n.messages().size(), size);
        QCOMPARE(n.messages().first().message, QStringLiteral("editada"));

        // The waiting line takes index "size" and the next one "size" + 1. Those two places are
        // checked at the end.
        ChatMessage own = message(QStringLiteral("#s"), QStringLiteral("yo"), QStringLiteral("ok"),
                                  kBaseMs + 5000);
        own.isPending = true;
        own.pendingId = QStringLiteral("p1");
        n.onMessage(own);
        n.onMessage(line(5001));
        n.onMessage(changed); // the same again: nothing new
        const ChatMessage echo = message(QStringLiteral("#s"), QStringLiteral("yo"),
                                         QStringLiteral("ok"), kBaseMs + 5002,
                                         QStringLiteral("srv-own"));
        // The echo arrives after another line has already followed the waiting one. It must go
        // into the earlier slot and not to the end.
        n.onMessage(echo);
        QCOMPARE(n.messages().size(), size + 2);
        QCOMPARE(n.messages().at(size), echo);
        QCOMPARE(n.messages().last().messageId, std::optional<QString>(QStringLiteral("srv-5001")));
        // The echo was the latest change to the list. The line after it must still be found by id,
        // so a replacement may not disturb the positions of its neighbours.
        n.onMessage(line(5001, QStringLiteral("otra vez")));
        QCOMPARE(n.messages().size(), size + 2);
        QCOMPARE(n.messages().last().message, QStringLiteral("otra vez"));
    }

    // New lines only, over several trims: a waiting line of ours is still confirmed by its
    // echo, a line still held by its id, and an id that was cut away is a new line again.
    void matchesHoldOverSeveralTrims()
    {
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        auto line = [](int i) {
            return message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("línea"),
                           kBaseMs + i, QStringLiteral("srv-%1").arg(i));
        };
        // 1800 lines stay below the cap, so the waiting line that follows enters an untrimmed
        // list, and both trims happen while it is waiting.
        for (int i = 0; i < 1800; ++i)
            n.onMessage(line(i));
        ChatMessage own = message(QStringLiteral("#s"), QStringLiteral("yo"), QStringLiteral("ok"),
                                  kBaseMs + 1800);
        own.isPending = true;
        own.pendingId = QStringLiteral("p1");
        n.onMessage(own);
        for (int i = 1801; i < 3000; ++i)
            n.onMessage(line(i));
        // Every line kept, none taken for another.
        QCOMPARE(n.trimCount(), quint64(2));
        const qsizetype size = n.messages().size();
        // 3000 lines went in and each trim removes 2000 + 1 - 1500 = 501, so 1998 remain. Had one
        // line been taken for another, the count would be lower.
        QCOMPARE(size, 3000 - 2 * (MessagesNotifier::kMaxMessages + 1 - MessagesNotifier::kTrimmedSize));
        // The line went in at index 1800, and two trims of 501 bring it to 798.
        const qsizetype ownAt = n.messages().indexOf(own);
        QVERIFY(ownAt > 0);
        QCOMPARE(n.messages().at(ownAt + 1), line(1801));
        QCOMPARE(n.messages().last(), line(2999));
        QVERIFY(n.holdsLine(line(2500)));
        QVERIFY(!n.holdsLine(line(3)));

        const ChatMessage echo = message(QStringLiteral("#s"), QStringLiteral("yo"),
                                         QStringLiteral("ok"), kBaseMs + 1801,
                                         QStringLiteral("srv-own"));
        n.onMessage(echo);
        QCOMPARE(n.messages().size(), size);
        QCOMPARE(n.messages().at(ownAt), echo);

        ChatMessage held = line(2500);
        held.message = QStringLiteral("editada");
        n.onMessage(held);
        QCOMPARE(n.messages().size(), size);
        QCOMPARE(n.messages().at(n.messages().indexOf(held)).message, QStringLiteral("editada"));

        // With 1998 lines held there is room for this one without a third trim, so the size grows
        // by exactly one.
        n.onMessage(line(3));
        QCOMPARE(n.messages().size(), size + 1);
        QCOMPARE(n.messages().last(), line(3));
    }

    void giftLinesAndPendingRemovals()
    {
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        QSignalSpy appended(&n, &MessagesNotifier::messageAppended);
        // A line framed in \x01 with the GIFT word is not chat text and leaves the list alone. It
        // emits no messageAppended either: the count of 1 further down belongs to the waiting
        // line.
        n.onMessage(message(QStringLiteral("#s"), QStringLiteral("ana"),
                            QStringLiteral("\x01GIFT rosa|bea|1|x\x01"), kBaseMs));
        QCOMPARE(n.messages().size(), 0);
        ChatMessage pending =
            message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("luego"), kBaseMs);
        pending.isPending = true;
        pending.pendingId = QStringLiteral("p7");
        n.onMessage(pending);
        QCOMPARE(appended.count(), 1);
        // Both the chat and the pending id have to fit. An unknown id must not take away the
        // waiting line of the same chat.
        n.removePending(QStringLiteral("#s"), QStringLiteral("otro"));
        QCOMPARE(n.messages().size(), 1);
        n.removePending(QStringLiteral("#s"), QStringLiteral("p7"));
        QCOMPARE(n.messages().size(), 0);
    }

    void historyBatchesGoBeforeTheList()
    {
        TempHome home;
        Instance app;
        MessagesNotifier &n = app.store->messages();
        QSignalSpy done(&n, &MessagesNotifier::historyBatchDone);
        const ChatMessage live =
            message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("ahora"),
                    kBaseMs + 100, QStringLiteral("m9"));
        n.onMessage(live);
        // The request is marked under "#S" and asked about under "#s", since chat names are
        // compared without regard to case.
        n.markHistoryRequested(QStringLiteral("#S"));
        QVERIFY(n.isHistoryRequestUnderWay(QStringLiteral("#s")));
        const ChatMessage old2 =
            message(QStringLiteral("#s"), QStringLiteral("bea"), QStringLiteral("antes"),
                    kBaseMs + 2, QStringLiteral("m2"));
        const ChatMessage old1 = message(QStringLiteral("#s"), QStringLiteral("bea"),
                                         QStringLiteral("mucho antes"), kBaseMs + 1);
        // The batch arrives out of order and contains a line that is already held. The result must
        // be sorted by time, have that line once, and put the older ones before it.
        n.mergeHistoryBatch(QStringLiteral("#s"), {old2, live, old1});
        QCOMPARE(n.messages(), (QList<ChatMessage>{old1, old2, live}));
        QCOMPARE(done.count(), 1);
        QVERIFY(!n.isHistoryRequestUnderWay(QStringLiteral("#s")));
        // The batch brought something new, so there may be more to fetch and the chat is not
        // marked as exhausted.
        QVERIFY(!n.isHistoryExhausted(QStringLiteral("#s")));
        // Nothing new: the server has no more.
        n.mergeHistoryBatch(QStringLiteral("#s"), {live});
        QVERIFY(n.isHistoryExhausted(QStringLiteral("#S")));
    }

    void olderHistoryIsAskedOnceBeforeTheOldestMessage()
    {
        TempHome home;
        MessageHistoryOptions options;
        // A short timeout lets the test reach the unanswered case quickly. The server side here
        // does not reply to the history request.
        options.messages.olderHistoryTimeoutMs = 300;
        Instance app(options);
        MessagesNotifier &n = app.store->messages();
        TextSetNotifier loading;
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister(QStringLiteral("peer.test"), true,
                          {QStringLiteral("batch"), QStringLiteral("draft/chathistory")});
        IRCService::Options o;
        o.network = peerNetwork(peer.port());
        IRCService service(o);
        service.autoJoinDefaultChannel = false;
        app.store->attach(&service);
        // The newer line is added first, and the older one uses another spelling of the chat. The
        // request must be anchored on the oldest time, m1, and not on the first position in the
        // list.
        n.onMessage(message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("nuevo"),
                            kBaseMs + 50, QStringLiteral("m5")));
        n.onMessage(message(QStringLiteral("#S"), QStringLiteral("bea"), QStringLiteral("viejo"),
                            kBaseMs + 10, QStringLiteral("m1")));
        n.onMessage(message(QStringLiteral("#sinid"), QStringLiteral("bea"), QStringLiteral("x"),
                            kBaseMs + 10));

        // Without a server that keeps history nothing is asked.
        n.requestOlderHistory(QStringLiteral("#s"), &loading);
        QVERIFY(!loading.contains(QStringLiteral("#s")));

        QCOMPARE(run(service.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                     peer.port(), false)),
                 QString());
        QCOMPARE(run(service.waitForRegistration()), QString());
        // Registration alone is not enough: the request depends on the negotiated capability, so
        // the test waits until the service reports it.
        QTRY_VERIFY(service.hasCapability(QStringLiteral("draft/chathistory")));
        peer.takeNewLines();

        n.requestOlderHistory(QStringLiteral("#S"), &loading);
        QCOMPARE(peer.waitForLine(QStringLiteral("CHATHISTORY")),
                 std::optional<QString>(QStringLiteral("CHATHISTORY BEFORE #s msgid=m1 100")));
        QVERIFY(loading.contains(QStringLiteral("#s")));
        // Under way: asked once however often the user scrolls there.
        n.requestOlderHistory(QStringLiteral("#s"), &loading);
        // No answer: the mark goes and the request can be made again.
        QTRY_VERIFY(!loading.contains(QStringLiteral("#s")));
        // Running out of time ends the request but does not count as the end of the history.
        // Otherwise the next call would be dropped and the loading mark would not come back.
        QVERIFY(!n.isHistoryRequestUnderWay(QStringLiteral("#s")));
        n.requestOlderHistory(QStringLiteral("#s"), &loading);
        QVERIFY(loading.contains(QStringLiteral("#s")));
        // An empty batch is an answer, unlike the timeout. It clears the mark and tells that
        // nothing older exists.
        n.mergeHistoryBatch(QStringLiteral("#s"), {});
        QVERIFY(!loading.contains(QStringLiteral("#s")));
        QVERIFY(n.isHistoryExhausted(QStringLiteral("#s")));

        // An oldest message without an id leaves nothing to anchor on: the channel has no more.
        n.requestOlderHistory(QStringLiteral("#sinid"), &loading);
        QVERIFY(n.isHistoryExhausted(QStringLiteral("#sinid")));
        QVERIFY(!loading.contains(QStringLiteral("#sinid")));

        // A marker line. Lines on one connection arrive in order, so once this one is there, a
        // second history request sent before it would have been received too and the count below
        // is final.
        QVERIFY(service.sendRaw(QStringLiteral("PING fin")));
        QVERIFY(peer.waitForLine(QStringLiteral("PING fin")));
        // The retry came while the service still waited for its first answer: one line only.
        QCOMPARE(linesStartingWith(peer.received(), QStringLiteral("CHATHISTORY")),
                 QStringList{QStringLiteral("CHATHISTORY BEFORE #s msgid=m1 100")});
        run(service.disconnect(QStringLiteral("fin")));
    }

    // ---- Damage ----

    void aDamagedFileEmptiesOnlyItsChat_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("garbage") << QByteArray("esto no es json") << true;
        QTest::newRow("truncated") << QByteArray() << true; // filled in below
        QTest::newRow("object") << QByteArray("{\"nick\":\"ana\"}") << true;
        // The length is given explicitly because the content starts with a zero byte, at which a
        // plain C string would end.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff[", 4) << true;
        // An empty or blank file is read as a chat without messages. It counts as no damage, so
        // nothing is moved aside.
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("blank") << QByteArray(" \n") << false;
    }
    void aDamagedFileEmptiesOnlyItsChat()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, movedAside);
        TempHome home;
        const ChatMessage a =
            message(QStringLiteral("#a"), QStringLiteral("ana"), QStringLiteral("uno"), kBaseMs);
        const ChatMessage b = message(QStringLiteral("#b"), QStringLiteral("bea"),
                                      QStringLiteral("dos"), kBaseMs + 1);
        {
            Instance app;
            app.store->saveMessage(kHost, a);
            app.store->saveMessage(kHost, b);
            app.store->flush();
        }
        const QString fileA = chatFile(kHost, QStringLiteral("#a"));
        const QString fileB = chatFile(kHost, QStringLiteral("#b"));
        // Kept as bytes to show at the end that chat a's file was not even rewritten.
        const QByteArray goodA = readAll(fileA);
        // This row needs the real file, which exists only after the first run, so its content is
        // cut in half here. The result is the start of a valid array that breaks off inside it.
        if (QByteArray(QTest::currentDataTag()) == "truncated")
            content = readAll(fileB).left(readAll(fileB).size() / 2);
        writeAll(fileB, content);

        Instance app;
        QCOMPARE(wait(app.store->loadMessages(kHost, QStringLiteral("#a"), 500)),
                 QList<ChatMessage>{a});
        QCOMPARE(wait(app.store->loadMessages(kHost, QStringLiteral("#b"), 500)),
                 QList<ChatMessage>());
        // The damaged file goes into a subfolder and gets another ending. That keeps it out of the
        // chat listing and frees its old name for the new file.
        const QString damaged = ChatHistory::defaultDirectory() + QStringLiteral("/damaged/") +
                                QFileInfo(fileB).fileName() + QStringLiteral(".damaged");
        QCOMPARE(QFile::exists(damaged), movedAside);
        if (movedAside)
            QCOMPARE(readAll(damaged), content);

        const ChatMessage b2 = message(QStringLiteral("#b"), QStringLiteral("bea"),
                                       QStringLiteral("tres"), kBaseMs + 2);
        app.store->saveMessage(kHost, b2);
        app.store->flush();
        // The new file starts afresh with the one new line. Nothing of the damaged content is
        // mixed in, and the copy set aside still has it.
        QCOMPARE(decodeAll(readAll(fileB)), QList<ChatMessage>{b2});
        QCOMPARE(readAll(fileA), goodA);
    }

    void aBadEntryIsSkippedAndTheRestKept_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no nick") << QByteArray(
            "{\"channel\":\"#a\",\"message\":\"x\",\"timestamp\":1}");
        QTest::newRow("text time") << QByteArray(
            "{\"nick\":\"a\",\"channel\":\"#a\",\"message\":\"x\",\"timestamp\":\"ayer\"}");
        // One field of the wrong type rejects the whole entry, although its nick, chat, text and
        // time are all valid.
        QTest::newRow("mistyped flag")
            << QByteArray("{\"nick\":\"a\",\"channel\":\"#a\",\"message\":\"x\",\"timestamp\":1,"
                          "\"isPinned\":\"sí\"}");
    }
    void aBadEntryIsSkippedAndTheRestKept()
    {
        QFETCH(QByteArray, bad);
        TempHome home;
        const ChatMessage one = message(QStringLiteral("#a"), QStringLiteral("ana"),
                                        QStringLiteral("uno"), kBaseMs, QStringLiteral("i1"));
        const ChatMessage two = message(QStringLiteral("#a"), QStringLiteral("bea"),
                                        QStringLiteral("dos"), kBaseMs + 1, QStringLiteral("i2"));
        QByteArray first;
        one.writeJson(first);
        QByteArray second;
        two.writeJson(second);
        // The good entries are put together by hand around the bad one, since the writer itself
        // has no way to produce such a file.
        const QByteArray content = '[' + first + ',' + bad + ',' + second + ']';
        writeAll(chatFile(kHost, QStringLiteral("#a")), content);
        {
            PreferenceStore prefs;
            prefs.setString(QStringLiteral("all_messages_history"), QString::fromUtf8(content));
        }

        Instance app;
        // The saved list and the chat file both keep the good entries.
        QCOMPARE(app.store->messages().messages(), (QList<ChatMessage>{one, two}));
        QCOMPARE(wait(app.store->loadMessages(kHost, QStringLiteral("#a"), 500)),
                 (QList<ChatMessage>{one, two}));
        const ChatMessage three = message(QStringLiteral("#a"), QStringLiteral("carla"),
                                          QStringLiteral("tres"), kBaseMs + 2);
        // The next save writes out what was decoded, so the bad entry disappears from both places.
        // decodeAll() would give an empty list if it were still there.
        app.store->saveMessage(kHost, three);
        app.store->messages().onMessage(three);
        app.store->flush();
        QCOMPARE(decodeAll(readAll(chatFile(kHost, QStringLiteral("#a")))),
                 (QList<ChatMessage>{one, two, three}));
        QCOMPARE(
            decodeAll(app.preferences->getString(QStringLiteral("all_messages_history")).toUtf8()),
            (QList<ChatMessage>{one, two, three}));
    }

    void aDamagedSavedListLeavesTheStateAlone()
    {
        TempHome home;
        {
            PreferenceStore prefs;
            // The value is a proper string to the preference file, but the JSON inside it breaks
            // off. The app has to start with an empty list.
            prefs.setString(QStringLiteral("all_messages_history"), QStringLiteral("[{\"nick\""));
        }
        Instance app;
        QCOMPARE(app.store->messages().messages().size(), 0);
    }

    // ---- Interrupted and killed saves ----

    void aLeftoverTemporaryFileIsNeitherReadNorListed()
    {
        TempHome home;
        const ChatMessage a =
            message(QStringLiteral("#a"), QStringLiteral("ana"), QStringLiteral("bueno"), kBaseMs);
        {
            Instance app;
            app.store->saveMessage(kHost, a);
            app.store->flush();
        }
        const QString file = chatFile(kHost, QStringLiteral("#a"));
        // What a save cut short leaves: QSaveFile's temporary file, half written.
        const QString leftover = file + QStringLiteral(".kQ3zPa");
        // Ten bytes of a real array are not valid JSON, so reading this file by mistake would be
        // noticed as damage.
        writeAll(leftover, readAll(file).left(10));

        Instance app;
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(kHost)),
                 QSet<QString>{ChatHistory::chatKey(kHost, QStringLiteral("#a"))});
        QCOMPARE(wait(app.store->loadMessages(kHost, QStringLiteral("#a"), 500)),
                 QList<ChatMessage>{a});
        const ChatMessage b = message(QStringLiteral("#a"), QStringLiteral("bea"),
                                      QStringLiteral("otro"), kBaseMs + 1);
        app.store->saveMessage(kHost, b);
        app.store->flush();
        QCOMPARE(decodeAll(readAll(file)), (QList<ChatMessage>{a, b}));
        // The next save of the same chat leaves the stray file as it was, neither finished nor
        // replaced.
        QCOMPARE(readAll(leftover).size(), 10);
    }

    // A writer killed at an arbitrary moment of its saves, three times over: each chat file is
    // always a whole, valid array, and each new run starts from what the last one wrote.
    void aKilledWriterNeverLeavesADamagedFile()
    {
        TempHome home;
        const QString dir = home.dataPath() + QStringLiteral("/writer/chat_history");
        for (int run = 0; run < 3; ++run) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Tells main() to run the writer instead of the tests. The variable is set in the
            // child's environment alone, so the parent keeps testing.
            env.insert(QStringLiteral("TST_HISTORY_WRITER"), QStringLiteral("1"));
            // The folder is the same in all three runs, so the second and third writer begin on
            // files that a killed one left.
            env.insert(QStringLiteral("TST_HISTORY_DIR"), dir);
            child.setProcessEnvironment(env);
            // The child is this same test program, started again without arguments.
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QByteArray out;
            // Three newlines stand for rounds 0, 1 and 2, each printed after its flush. That is 3
            // x 60 = 180 lines for every chat, the least the check below accepts.
            while (out.count('\n') < 3) {
                QVERIFY2(child.waitForReadyRead(30000), "the writer stopped writing");
                out += child.readAllStandardOutput();
            }
            // On Unix this is SIGKILL, which the child can neither catch nor delay. No destructor
            // and no final save runs, so the files are exactly as the last moment left them.
            child.kill();
            QVERIFY(child.waitForFinished());

            // Temporary files of the save that was cut short may lie in the folder. Their names do
            // not end in ".json", so the filter passes over them.
            const QStringList names = QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files);
            QCOMPARE(names.size(), 4);
            for (const QString &name : names) {
                const QList<ChatMessage> stored = decodeAll(readAll(dir + u'/' + name));
                // Three whole rounds reached the disk before the kill.
                QVERIFY2(stored.size() >= 180, qPrintable(name));
                QVERIFY(stored.size() <= ChatHistory::kMaxMessagesPerChat);
            }
            ChatHistory files(dir);
            QCOMPARE(wait(files.listChatKeys(kHost)).size(), 4);
        }
    }

    // ---- Search ----

    void searchGivesTheNewestMatchesWithinTheLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<qint64>("fromMs"); // 0: none
        QTest::addColumn<qint64>("toMs");   // 0: none
        // "Hola" occurs in the text when i divides by 3, which is 167 values of i in 6 chats, or
        // 1002 messages. The limit then has to pick the newest 300.
        QTest::newRow("text") << 300 << ""
                              << "hola"
                              << "" << qint64(0) << qint64(0);
        QTest::newRow("text in capitals") << 300 << ""
                                          << "HOLA"
                                          << "" << qint64(0) << qint64(0);
        QTest::newRow("nick") << 300 << ""
                              << ""
                              << "BEA" << qint64(0) << qint64(0);
        QTest::newRow("text and nick") << 50 << ""
                                       << "todos"
                                       << "carl" << qint64(0) << qint64(0);
        // There is one message per second, so 1200 to 1500 covers 301 of them with both bounds.
        // The limit of 300 then drops the oldest, the one at 1200.
        QTest::newRow("range, bounds kept") << 300 << ""
                                            << ""
                                            << "" << kBaseMs + 1200 * 1000 << kBaseMs + 1500 * 1000;
        QTest::newRow("one chat") << 300 << "#sala2"
                                  << ""
                                  << "" << qint64(0) << qint64(0);
        QTest::newRow("all, small limit") << 7 << ""
                                          << ""
                                          << "" << qint64(0) << qint64(0);
        // The text fits i = 49 and seven values from 490 to 499 (those that divide by 3 have the
        // other text). Eight values in 6 chats make 48 messages, well below the limit.
        QTest::newRow("fewer than the limit") << 300 << ""
                                              << "tal 49"
                                              << "" << qint64(0) << qint64(0);
        QTest::newRow("no match") << 300 << ""
                                  << "zzz"
                                  << "" << qint64(0) << qint64(0);
    }
    void searchGivesTheNewestMatchesWithinTheLimit()
    {
        QFETCH(int, limit);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, nick);
        QFETCH(qint64, fromMs);
        QFETCH(qint64, toMs);
        TempHome home;
        // One nick is "Hola", the same word the text rows look for. A text search that also looked
        // at nicks would bring extra messages and fail.
        const QStringList nicks{QStringLiteral("ana"), QStringLiteral("Bea"),
                                QStringLiteral("carla"), QStringLiteral("Hola")};
        QList<ChatMessage> all;
        {
            Instance app;
            // 6 chats x 500: 3000 stored messages, each second a new one.
            for (int i = 0; i < 500; ++i) {
                for (int c = 0; c < 6; ++c) {
                    // Counts straight on across the chats, so neighbouring seconds lie in
                    // different files. For i = 200 and c = 0 it gives second 1200, the lower bound
                    // of the range row. No two messages share a time, so the expected order is
                    // unambiguous.
                    const qint64 ms = kBaseMs + qint64(i * 6 + c) * 1000;
                    const QString body = i % 3 == 0 ? QStringLiteral("Hola a todos %1").arg(i)
                                                    : QStringLiteral("qué tal %1").arg(i);
                    const ChatMessage m =
                        message(QStringLiteral("#sala%1").arg(c), nicks[(i + c) % 4], body, ms);
                    app.store->saveMessage(kHost, m);
                    all.append(m);
                }
            }
            // Another server's chat never shows up.
            app.store->saveMessage(QStringLiteral("otro"),
                                   message(QStringLiteral("#sala1"), QStringLiteral("bea"),
                                           QStringLiteral("hola"), kBaseMs + 99'000'000));
            app.store->flush();
        }
        QList<ChatMessage> expected;
        // The expected result is worked out by a plain scan that shares no code with the store:
        // chat, text, nick and time range are tested one after another, and an empty string or a 0
        // switches a test off.
        for (const ChatMessage &m : all) {
            if (!target.isEmpty() && m.channel != target)
                continue;
            if (!text.isEmpty() && !m.message.toLower().contains(text.toLower()))
                continue;
            if (!nick.isEmpty() && !m.nick.toLower().contains(nick.toLower()))
                continue;
            if (fromMs && m.timestamp.millis() < fromMs)
                continue;
            if (toMs && m.timestamp.millis() > toMs)
                continue;
            // Putting each match in front turns the order round, so the newest comes first, as the
            // search returns them. The limit below then keeps the newest.
            expected.prepend(m); // all is oldest first
        }
        expected = expected.mid(0, limit);

        Instance app; // a fresh start: every chat comes from its file
        ChatHistorySearch q;
        q.limit = limit;
        q.serverHost = kHost;
        // Criteria that a row leaves out are not set at all, which is different from setting them
        // to an empty text or a zero time.
        if (!target.isEmpty())
            q.target = target;
        if (!text.isEmpty())
            q.text = text;
        if (!nick.isEmpty())
            q.nick = nick;
        if (fromMs)
            q.from = Timestamp::fromMillis(fromMs);
        if (toMs)
            q.to = Timestamp::fromMillis(toMs);
        const QList<ChatMessage> found = wait(app.store->search(q));
        QCOMPARE(found.size(), expected.size());
        QCOMPARE(found, expected);
        // One read for each chat file of this server, or just one when the chat is named. The file
        // of the other server is not opened, although its message is newer than all the rest.
        QCOMPARE(app.store->chatHistory().fileReads(), target.isEmpty() ? 6 : 1);
    }

    void searchEdges()
    {
        TempHome home;
        Instance app;
        ChatHistory &files = app.store->chatHistory();
        ChatHistorySearch q;
        q.serverHost = kHost;
        // With nothing to return, the search may end before it touches a file, which the read
        // count confirms.
        q.limit = 0;
        QCOMPARE(wait(app.store->search(q)), QList<ChatMessage>());
        QCOMPARE(files.fileReads(), 0);

        // Microsecond bounds on messages still in memory.
        const Timestamp t = Timestamp::fromMicros(kBaseMs * 1000 + 500);
        // The two messages are one microsecond apart, within the same millisecond. Comparing by
        // milliseconds would let both through.
        ChatMessage at(QStringLiteral("bea"), QStringLiteral("#s"), QStringLiteral("justo"), t);
        ChatMessage after(QStringLiteral("bea"), QStringLiteral("#s"), QStringLiteral("tarde"),
                          t.addMicros(1));
        app.store->saveMessage(kHost, at);
        app.store->saveMessage(kHost, after);
        QCOMPARE(wait(files.loadChat(ChatHistory::chatKey(kHost, QStringLiteral("#s")))).size(), 2);
        q.limit = 10;
        // Start and end are the same instant, and the message at that instant is found, so both
        // bounds are inclusive.
        q.from = t;
        q.to = t;
        QCOMPARE(wait(app.store->search(q)), QList<ChatMessage>{at});
    }

    void searchesStartedTogetherReadEachFileOnce()
    {
        TempHome home;
        {
            Instance app;
            for (int c = 0; c < 4; ++c) {
                app.store->saveMessage(kHost,
                                       message(QStringLiteral("#s%1").arg(c), QStringLiteral("ana"),
                                               QStringLiteral("hola"), kBaseMs + c));
            }
            app.store->flush();
        }
        // A damaged chat among the good ones. It must cost one read like the others and not stop
        // the search.
        writeAll(chatFile(kHost, QStringLiteral("#roto")), "[{");
        Instance app;
        ChatHistorySearch q;
        q.serverHost = kHost;
        q.text = QStringLiteral("hola");
        // A QCoro task starts running when it is called, so both searches are under way before
        // either is waited for. The second has to join the reads of the first.
        QCoro::Task<QList<ChatMessage>> first = app.store->search(q);
        QCoro::Task<QList<ChatMessage>> second = app.store->search(q);
        const QList<ChatMessage> a = wait(std::move(first));
        const QList<ChatMessage> b = wait(std::move(second));
        QCOMPARE(a.size(), 4);
        QCOMPARE(a, b);
        // Four good files and the damaged one make 5 reads. Two searches that did not share their
        // work could need up to 10.
        QCOMPARE(app.store->chatHistory().fileReads(), 5);
        // The damaged chat is cached as empty; no error reached the caller.
        QVERIFY(app.store->chatHistory().isCached(
            ChatHistory::chatKey(kHost, QStringLiteral("#roto"))));
    }

    // A name longer than the file system takes still gets its file, found again after a
    // restart, listed under its key, and never shared with another long name.
    void longChatNamesKeepTheirHistory_data()
    {
        QTest::addColumn<QString>("target");
        // File systems commonly allow 255 bytes for a name. The rows pass that limit with plain
        // letters, and with characters that grow when escaped: one "ñ" takes 6 characters and one
        // emoji 12, so a cut can fall inside an escape.
        QTest::newRow("channel of 300 bytes") << u'#' + QString(299, u'c');
        QTest::newRow("just over") << u'#' + QString(255, u'x');
        QTest::newRow("escapes at the cut") << u'#' + QString(200, u'ñ');
        QTest::newRow("emoji nick") << QString(120, u'a') + QString::fromUtf8("😀").repeated(60);
    }
    void longChatNamesKeepTheirHistory()
    {
        QFETCH(QString, target);
        // The same start, another end.
        const QString sibling = target + u'z';
        // The sibling is the same name with one letter more. If long names were merely cut off,
        // both would end up in one file, and the different texts would show it.
        const QHash<QString, QString> texts{{target, QStringLiteral("uno")},
                                            {sibling, QStringLiteral("dos")}};
        TempHome home;
        {
            Instance app;
            for (const QString &t : {target, sibling}) {
                const ChatMessage m =
                    message(t, QStringLiteral("bea"), texts[t], kBaseMs, texts[t]);
                app.store->saveMessage(kHost, m);
            }
            app.store->flush();
        }
        const QStringList files = QDir(ChatHistory::defaultDirectory()).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const QString &f : files)
            QVERIFY2(f.toUtf8().size() <= 255, qPrintable(f));
        QVERIFY(files.contains(ChatHistory::fileNameFor(ChatHistory::chatKey(kHost, target))));

        Instance app;
        for (const QString &t : {target, sibling}) {
            const QList<ChatMessage> read = wait(app.store->loadMessages(kHost, t, 10));
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.at(0).message, texts[t]);
        }
        // The listing returns the full keys, although an escaped key of this length does not fit
        // into a file name. The key has to be recovered from somewhere other than the name.
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(kHost)),
                 (QSet<QString>{ChatHistory::chatKey(kHost, target),
                                ChatHistory::chatKey(kHost, sibling)}));
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(QStringLiteral("otro"))),
                 QSet<QString>());
    }

    void listingSkipsOtherServersAndFolders()
    {
        TempHome home;
        const QString dir = ChatHistory::defaultDirectory();
        writeAll(dir + QStringLiteral("/host%7C%23sala.json"), "[]");
        writeAll(dir + QStringLiteral("/otro%7C%23sala.json"), "[]");
        // A folder with a perfectly valid chat file name. The listing has to check that an entry
        // is a file and not go by the name alone.
        QDir().mkpath(dir + QStringLiteral("/host%7C%23carpeta.json"));
        Instance app;
        // This message has not been flushed, so no file exists for it yet. The listing joins what
        // is in memory with what is on disk.
        app.store->saveMessage(QStringLiteral("host"),
                               message(QStringLiteral("ana"), QStringLiteral("ana"),
                                       QStringLiteral("en memoria"), kBaseMs));
        QCOMPARE(wait(app.store->chatHistory().listChatKeys(QStringLiteral("host"))),
                 (QSet<QString>{QStringLiteral("host|#sala"), QStringLiteral("host|ana")}));
    }

    // ---- Secrets ----

    void passwordsAreStoredMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("identify") << "identify s3cret"
                                  << "identify ***";
        // Everything after the command is masked, the account name too, and the command keeps the
        // case it was typed in.
        QTest::newRow("identify with account") << "IDENTIFY Ana s3cret"
                                               << "IDENTIFY ***";
        QTest::newRow("register") << "register s3cret ana@example.org"
                                  << "register ***";
        QTest::newRow("msg nickserv") << "/msg NickServ identify s3cret"
                                      << "/msg NickServ identify ***";
        // Here the account name stays readable and the last word alone is masked. How much is
        // hidden depends on the command.
        QTest::newRow("ns alias") << "/ns ghost Ana s3cret"
                                  << "/ns ghost Ana ***";
        QTest::newRow("pass") << "PASS ana/red:s3cret"
                              << "PASS ***";
        QTest::newRow("raw pass") << "/raw PASS s3cret"
                                  << "/raw PASS ***";
        QTest::newRow("oper") << "OPER admin s3cret"
                              << "OPER admin ***";
        QTest::newRow("set password") << "SET PASSWORD s3cret"
                                      << "SET PASSWORD ***";
        // The word appears in an ordinary sentence. Masking goes by the form of a command, so this
        // line is stored unchanged.
        QTest::newRow("chat line") << "hola, ¿s3cret?"
                                   << "hola, ¿s3cret?";
        // Several spaces, or tabs in the next row, must neither hide the command from the check
        // nor be tidied away in the stored text.
        QTest::newRow("spaced msg nickserv") << "/msg NickServ   identify   s3cret"
                                             << "/msg NickServ   identify   ***";
        QTest::newRow("tabs") << "/msg NickServ\tIDENTIFY\ts3cret"
                              << "/msg NickServ\tIDENTIFY\t***";
        QTest::newRow("chanserv identify") << "/msg ChanServ identify #sala s3cret"
                                           << "/msg ChanServ identify #sala ***";
        QTest::newRow("ns recover") << "/ns RECOVER Ana s3cret"
                                    << "/ns RECOVER Ana ***";
    }
    void passwordsAreStoredMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TempHome home;
        {
            Instance app;
            // The chat is the service's own, where a bare "identify ..." is a command even without
            // "/msg" in front.
            const ChatMessage m = message(QStringLiteral("nickserv"), QStringLiteral("ana"), text,
                                          kBaseMs, QStringLiteral("p1"));
            app.store->saveMessage(kHost, m);
            app.store->messages().onMessage(m);
            // The message takes all three ways into storage: the chat file, the saved list and an
            // update. Leaving one of them unmasked would put the password back.
            app.store->updateMessage(kHost, m);
            // The text is already masked in memory, before any save.
            QCOMPARE(app.store->messages().messages().at(0).message, stored);
            app.store->flush();
        }
        const QByteArray file = readAll(chatFile(kHost, QStringLiteral("nickserv")));
        const QByteArray prefs = readAll(PreferenceStore::defaultPath());
        QCOMPARE(decodeAll(file).at(0).message, stored);
        // For the row that is stored unchanged the word is meant to be there, so the raw search of
        // the files is skipped.
        if (stored != text) {
            QVERIFY(!file.contains("s3cret"));
            QVERIFY(!prefs.contains("s3cret"));
        }
        Instance app;
        QCOMPARE(app.store->messages().messages().at(0).message, stored);
    }

    // A channel line is chat even when its first word reads like a service command.
    void channelLinesAreChat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spanish id") << "Id a casa ya" << "Id a casa ya";
        // In the service's own chat the same first word has the rest of the line masked. In a
        // channel it is an ordinary word, so the sentence must survive.
        QTest::newRow("register word") << "register luego" << "register luego";
        // A full command addressed to the service is masked wherever it was typed, the channel
        // included.
        QTest::newRow("typed command") << "/msg NickServ identify s3cret"
                                       << "/msg NickServ identify ***";
    }
    void channelLinesAreChat()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TempHome home;
        Instance app;
        const ChatMessage m =
            message(QStringLiteral("#sala"), QStringLiteral("ana"), text, kBaseMs);
        app.store->saveMessage(kHost, m);
        app.store->flush();
        QCOMPARE(decodeAll(readAll(chatFile(kHost, QStringLiteral("#sala")))).at(0).message,
                 stored);
    }

    // ---- Pins and reactions on stored messages ----

    void pinsAndReactionsReachTheFiles()
    {
        TempHome home;
        // Reactions follow the service's server; with none they go where it files messages.
        const QString host = QStringLiteral("unknown");
        const ChatMessage m = message(QStringLiteral("#s"), QStringLiteral("ana"),
                                      QStringLiteral("fíjame"), kBaseMs, QStringLiteral("m1"));
        {
            Instance app;
            app.store->saveMessage(host, m);
            app.store->flush();
        }
        Instance app; // the message is only on disk now
        MessageHistoryStore &store = *app.store;
        ChatMessage pinned = m.copyWith({.isPinned = true,
                                         .pinnedAt = Timestamp::fromMillis(kBaseMs + 5),
                                         .pinnedBy = QStringLiteral("bea")});
        // The chat has not been loaded since the restart. The update must not be lost for that,
        // nor replace the file with this one message.
        store.updateMessage(host, pinned);
        // A pin of a message the file never had is added in time order.
        const ChatMessage earlier =
            message(QStringLiteral("#s"), QStringLiteral("bea"), QStringLiteral("antes"),
                    kBaseMs - 10, QStringLiteral("m0"))
                .copyWith({.isPinned = true});
        store.updateMessage(host, earlier);
        // The same nick sends the same reaction twice, and it counts once: the expected number is
        // 1 with "bea" listed a single time.
        store.applyHistoryReaction(QStringLiteral("#s"), QStringLiteral("m1"), QStringLiteral("👍"),
                                   QStringLiteral("bea"), true);
        store.applyHistoryReaction(QStringLiteral("#s"), QStringLiteral("m1"), QStringLiteral("👍"),
                                   QStringLiteral("bea"), true);
        store.applyHistoryReaction(QStringLiteral("#s"), QStringLiteral("m1"),
                                   QStringLiteral("❤️"), QStringLiteral("carla"), true);
        // Taking the last reaction back removes the emoji from both maps altogether. An entry left
        // with a count of 0 would fail the comparison below.
        store.applyHistoryReaction(QStringLiteral("#s"), QStringLiteral("m1"),
                                   QStringLiteral("❤️"), QStringLiteral("carla"), false);
        store.flush();

        // A second ChatHistory over the same folder has nothing cached, so it shows what reached
        // the disk and not what the store still holds.
        ChatHistory files(ChatHistory::defaultDirectory());
        const QList<ChatMessage> stored =
            wait(files.loadChat(ChatHistory::chatKey(host, QStringLiteral("#s"))));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0], earlier);
        QVERIFY(stored[1].isPinned);
        QCOMPARE(stored[1].pinnedBy, std::optional<QString>(QStringLiteral("bea")));
        QCOMPARE(stored[1].reactions, (QMap<QString, int>{{QStringLiteral("👍"), 1}}));
        QCOMPARE(stored[1].reactionUsers,
                 (QMap<QString, QStringList>{{QStringLiteral("👍"), {QStringLiteral("bea")}}}));
    }

    // ---- The history switch ----

    void historyOffStoresNothingNew()
    {
        TempHome home;
        const ChatMessage kept = message(QStringLiteral("#s"), QStringLiteral("ana"),
                                         QStringLiteral("guardado"), kBaseMs, QStringLiteral("k"));
        {
            Instance app;
            app.store->saveMessage(kHost, kept);
            app.store->messages().onMessage(kept);
            app.store->flush();
        }
        Instance app;
        MessageHistoryStore &store = *app.store;
        store.historyEnabled().set(false);
        // The switch is written to the preferences as soon as it is set, with no flush in between.
        QCOMPARE(app.preferences->getBool(QStringLiteral("chat_history_enabled"), true), false);
        const ChatMessage fresh =
            message(QStringLiteral("#s"), QStringLiteral("ana"), QStringLiteral("no se guarda"),
                    kBaseMs + 1, QStringLiteral("f"));
        store.saveMessage(kHost, fresh);
        store.messages().onMessage(fresh);
        // An update can add a message that the file lacks, as pinsAndReactionsReachTheFiles()
        // shows. With the history off it must not become a back door for new lines.
        store.updateMessage(kHost, fresh.copyWith({.isPinned = true}));
        store.flush();
        const QString file = chatFile(kHost, QStringLiteral("#s"));
        QCOMPARE(decodeAll(readAll(file)), QList<ChatMessage>{kept});
        QCOMPARE(
            decodeAll(app.preferences->getString(QStringLiteral("all_messages_history")).toUtf8()),
            QList<ChatMessage>{kept});
        // Updates of what is already stored still apply.
        store.updateMessage(kHost, kept.copyWith({.isPinned = true}));
        store.flush();
        QVERIFY(decodeAll(readAll(file)).at(0).isPinned);

        // Back on: the saved list is read again, once, and merged with what is held.
        QSignalSpy changed(&store.messages(), &MessagesNotifier::changed);
        // Setting the value it already has does nothing, so two calls give one change signal.
        store.historyEnabled().set(true);
        store.historyEnabled().set(true);
        QCOMPARE(changed.count(), 1);
        // The line "kept" is both in the saved list and in memory, and comes out once. The line
        // "fresh" was not stored but is still held, and the merge must not drop it.
        QCOMPARE(store.messages().messages(), (QList<ChatMessage>{kept, fresh}));
    }

    void historySwitchSurvivesARestart()
    {
        TempHome home;
        {
            Instance app;
            // In a home without any saved preference the history is on.
            QVERIFY(app.store->historyEnabled().value());
            app.store->historyEnabled().set(false);
        }
        Instance app;
        QVERIFY(!app.store->historyEnabled().value());
    }

    // ---- Deletions ----

    void privateHistoriesAreDeletedForOneServer()
    {
        TempHome home;
        Instance app;
        MessageHistoryStore &store = *app.store;
        for (const QString &chat :
             {QStringLiteral("#sala"), QStringLiteral("ana"), QStringLiteral("bea")})
            store.saveMessage(kHost,
                              message(chat, QStringLiteral("x"), QStringLiteral("t"), kBaseMs));
        // The same nick on another server. It has a key and a file of its own, and deleting for
        // the first server must leave them alone.
        store.saveMessage(
            QStringLiteral("otro"),
            message(QStringLiteral("ana"), QStringLiteral("x"), QStringLiteral("t"), kBaseMs));
        store.flush();
        // One more line still waiting for its write when the deletion comes.
        store.saveMessage(kHost, message(QStringLiteral("bea"), QStringLiteral("x"),
                                         QStringLiteral("t2"), kBaseMs + 1));
        QCoro::waitFor(store.deletePrivateHistories(kHost));
        // Had the waiting line survived the deletion, this flush would write the file for "bea"
        // again.
        store.flush();
        QVERIFY(QFile::exists(chatFile(kHost, QStringLiteral("#sala"))));
        QVERIFY(!QFile::exists(chatFile(kHost, QStringLiteral("ana"))));
        QVERIFY(!QFile::exists(chatFile(kHost, QStringLiteral("bea"))));
        QVERIFY(QFile::exists(chatFile(QStringLiteral("otro"), QStringLiteral("ana"))));
        QVERIFY(!store.chatHistory().isCached(ChatHistory::chatKey(kHost, QStringLiteral("bea"))));
    }

    void aDeletedChatIsNotBroughtBackByAQueuedWrite()
    {
        TempHome home;
        ChatHistoryTimings noDelay;
        // With no delay, a write leaves the queue at once, which puts the write and the deletion
        // as close together as they can get.
        noDelay.writeDelayMs = 0;
        noDelay.maxWriteDelayMs = 0;
        MessageHistoryOptions options;
        options.files = noDelay;
        Instance app(options);
        MessageHistoryStore &store = *app.store;
        QCOMPARE(wait(store.loadMessages(kHost, QStringLiteral("#s"), 500)), QList<ChatMessage>());
        store.saveMessage(kHost, message(QStringLiteral("#s"), QStringLiteral("x"),
                                         QStringLiteral("t"), kBaseMs));
        // The write is handed to the background thread, then the deletion queues behind it.
        store.chatHistory().writeDirty();
        // The deletion names the chat in capitals and must still hit the file of "#s". It has to
        // come after the write already handed over, or that write would recreate the file.
        QCoro::waitFor(store.deleteChannelHistory(QStringLiteral("#S"), kHost));
        store.flush();
        QVERIFY(!QFile::exists(chatFile(kHost, QStringLiteral("#s"))));
        // The in-memory copy is gone as well. Otherwise the deleted line would still be shown, and
        // the next save would store it again.
        QCOMPARE(wait(store.loadMessages(kHost, QStringLiteral("#s"), 500)), QList<ChatMessage>());
    }

    void clearingAChatSavesTheListAtOnce()
    {
        TempHome home;
        Instance app;
        MessageHistoryStore &store = *app.store;
        store.messages().onMessage(
            message(QStringLiteral("#Sala"), QStringLiteral("a"), QStringLiteral("1"), kBaseMs));
        store.messages().onMessage(
            message(QStringLiteral("ana"), QStringLiteral("a"), QStringLiteral("2"), kBaseMs + 1));
        // The list is cleared under another spelling of the chat name. No flush follows, so what
        // the preferences hold next was saved by this call itself.
        QCoro::waitFor(store.clearChannelHistory(QStringLiteral("#sala")));
        QCOMPARE(store.messages().messages().size(), 1);
        const QList<ChatMessage> saved =
            decodeAll(app.preferences->getString(QStringLiteral("all_messages_history")).toUtf8());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].channel, QStringLiteral("ana"));
    }
};

int main(int argc, char **argv)
{
    // This comes before the application object, as a process may have just one QCoreApplication
    // and the writer creates its own. The branch is also the reason for a main() written by hand
    // instead of a QTEST macro.
    if (qEnvironmentVariableIsSet("TST_HISTORY_WRITER"))
        return runKilledWriter();
    // The tests need an event loop for the coroutines, sockets and child processes, but no window
    // system.
    QCoreApplication app(argc, argv);
    TestMessageHistoryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_message_history_store.moc"
