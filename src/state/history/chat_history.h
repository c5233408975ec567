#pragma once

#include "models/chat_message.h"
#include "state/app/debounce.h"
#include "state/app/serial_worker.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class MessageJsonCache;

struct ChatHistoryTimings
{
    int writeDelayMs = 800;
    // A chat that never goes quiet is still written this long after its first unsaved line.
    int maxWriteDelayMs = 5000;
};

// What a search over the stored messages of one server asks for. Unset (or empty) filters
// match everything; from and to are inclusive.
struct ChatHistorySearch
{
    int limit = 300;
    QString serverHost;
    std::optional<QString> target; // none: every chat of the server
    std::optional<QString> text;   // in the message text only, ignoring case
    std::optional<QString> nick;   // in the sender's nick, ignoring case
    std::optional<Timestamp> from;
    std::optional<Timestamp> to;
};

// The per-chat message files: <folder>/<percent-encoded "host|target">.json, each a JSON array
// of at most 500 messages, oldest first, in ChatMessage's JSON form. Chats are cached in
// memory once read; changes mark a chat dirty and are written 800 ms after the last one.
//
// Threading: reads, writes and deletions of files run one after another, in the order asked,
// on one background thread (SerialWorker). A write hands that thread the chat's list as it
// is at that moment: an implicitly shared copy, so the event loop pays nothing per message;
// encoding (ChatMessage's JSON form, reusing what the chat's last write encoded) and the atomic write (QSaveFile: temporary file, flush,
// rename) happen there. Parsing a file read also happens there. Because the order is kept, a
// read queued after a write sees what was written, and a deletion queued after a write is
// not undone by it.
//
// Damage: a file that is not a JSON array (truncated, garbage) reads as an empty chat and is
// moved to <folder>/damaged/ so the next write does not destroy it; an element that is not a
// valid message is skipped and the rest of the chat is kept. Both are logged.
//
// Loads of one chat are shared: an append, a search and a per-chat read that all need the
// same file wait for the one read. Changes asked while the read is under way are applied, in
// order, when it ends.
class ChatHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxMessagesPerChat = 500;

    // <AppDataLocation>/chat_history
    static QString defaultDirectory();

    explicit ChatHistory(QString directory = defaultDirectory(), ChatHistoryTimings timings = {},
                         QObject *parent = nullptr);
    // Finishes the reads under way and writes what is dirty.
    ~ChatHistory() override;

    // serverHost + "|" + target, both as given.
    static QString chatKey(const QString &serverHost, const QString &target);
    // Longest file name the file systems we run on take, in bytes.
    static constexpr qsizetype kMaxFileNameBytes = 255;
    static constexpr char kShortenedMark = '=';
    // The key percent-encoded as a URI component, plus ".json" ("|" -> %7C, "#" -> %23). A
    // name over kMaxFileNameBytes keeps its start and ends in "=<hash of the key>.json".
    static QString fileNameFor(const QString &key);
    // The key of a file name made by fileNameFor; none for other names, bad encodings and
    // shortened names (their key is read from the file).
    static std::optional<QString> keyFromFileName(const QString &fileName);
    static bool isShortenedFileName(const QString &fileName);

    // The folder, created with its parents on first use; empty when it cannot be made (then
    // nothing is read from or written to disk).
    QString directory();

    // ---- Changes ----
    // Nothing for an empty host or a pending message. Keeps the newest 500.
    void appendMessage(const ChatMessage &message, const QString &serverHost);
    // Replaces the stored message with the same messageId; when there is none and
    // appendWhenMissing, the message is added in time order.
    // Takes the message with that id out of the chat's file (a temporary message that ended).
    void removeMessage(const QString &serverHost, const QString &chat, const QString &messageId);
    void updateMessage(const ChatMessage &message, const QString &serverHost,
                       bool appendWhenMissing);
    // Adds or removes a nick's reaction on a stored message.
    void applyReaction(const QString &serverHost, const QString &target, const QString &messageId,
                       const QString &emoji, const QString &nick, bool added);
    // The stored message with that id changed by `change` (false: nothing changed).
    void changeMessage(const QString &serverHost, const QString &target, const QString &messageId,
                       std::function<bool(ChatMessage &)> change);

    // ---- Reads ----
    QCoro::Task<QList<ChatMessage>> loadChat(QString key);
    // Keys of the server's chats, cached or on disk.
    QCoro::Task<QSet<QString>> listChatKeys(QString serverHost);
    // Matches newest first, at most limit of them.
    QCoro::Task<QList<ChatMessage>> search(ChatHistorySearch query);

    // ---- Deletions (run in order with the writes) ----
    // Returns once the file is gone.
    QCoro::Task<> deleteChat(QString target, QString serverHost);
    // Every chat of the server whose target does not start with "#".
    QCoro::Task<> deletePrivateHistories(QString serverHost);

    // Finishes the reads under way (applying the changes waiting for them), writes every
    // dirty chat and waits until the files are on disk. Needs no event loop.
    void flush();
    // Starts the writes of dirty chats now, without waiting (what the timer does).
    void writeDirty();
    // Drops every chat held in memory (after the files were replaced from outside).
    void forgetAll();

    // Changes not yet on disk: dirty chats or writes still running.
    bool isWritePending() const { return !m_dirty.isEmpty() || m_writesInFlight->load() > 0; }
    bool isCached(const QString &key) const { return m_cache.contains(key); }
    // Files read so far (shared loads count once).
    int fileReads() const { return m_fileReads; }

private:
    using Change = std::function<bool(QList<ChatMessage> &)>;
    struct FileRead
    {
        QList<ChatMessage> messages;
        QString damage;  // why the file could not be used at all
        QString movedTo; // where a damaged file was put
        int skipped = 0; // elements that were not valid messages
        QString firstSkipError;
    };
    struct PendingLoad
    {
        QPromise<QList<ChatMessage>> promise;
        QFuture<QList<ChatMessage>> future;
        QFuture<FileRead> read; // the background read; flush() may finish the load from it
        QList<Change> changes;
        bool finished = false; // also set when the chat was deleted meanwhile
    };

    static FileRead readFile(const QString &path, const QString &damagedFolder);
    QString pathFor(const QString &key);
    // Applies the change now when the chat is cached, else when its read ends.
    void change(const QString &key, Change change);
    void changed(const QString &key);
    std::shared_ptr<PendingLoad> startLoad(const QString &key);
    void finishLoad(const QString &key, const std::shared_ptr<PendingLoad> &load, FileRead read);
    void forget(const QString &key);
    static void keepNewest(QList<ChatMessage> &messages);
    // How often each message id occurs in a cached chat, counted on first need.
    QHash<QString, int> &idsOf(const QString &key, const QList<ChatMessage> &list);

    QString m_directoryPath;
    bool m_directoryReady = false;
    QHash<QString, QList<ChatMessage>> m_cache;
    // Only for cached chats changed by nothing but new lines since the count.
    QHash<QString, QHash<QString, int>> m_idCounts;
    QHash<QString, std::shared_ptr<PendingLoad>> m_loading;
    // The key of the chat the last appended line went to.
    QString m_lastHost;
    QString m_lastTarget;
    QString m_lastKey;
    QSet<QString> m_dirty;
    int m_fileReads = 0;
    // Counted down by the background thread as each write ends.
    std::shared_ptr<std::atomic<int>> m_writesInFlight = std::make_shared<std::atomic<int>>(0);
    Debounce m_writeTimer;
    // The writes' encodings, kept from one write of a chat to the next; only their jobs use it.
    std::shared_ptr<MessageJsonCache> m_writeCache;
    SerialWorker m_worker;
};
