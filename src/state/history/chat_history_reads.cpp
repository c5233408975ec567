// The per-chat files: reading a chat, listing a server's chats, searching, and deletions.
#include "state/history/chat_history.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <stdexcept>
#include <qcoro/qcorofuture.h>
#include <vector>

// Runs on the worker thread, so it uses no member state and reports everything through FileRead. A
// missing or blank file gives an empty read without damage, a file that is not a JSON array sets
// damage, and a bad item costs only that item.
ChatHistory::FileRead ChatHistory::readFile(const QString &path, const QString &damagedFolder)
{
    FileRead read;
    const AtomicFile::ReadResult file = AtomicFile::read(path);
    if (!file.exists)
        return read;
    // A file that could not be read stays where it is; only content that was read and failed to
    // parse is moved aside below.
    if (!file.error.isEmpty()) {
        read.damage = file.error;
        return read;
    }
    // Without this check a blank file would fail to parse and be treated as damaged.
    if (file.data.trimmed().isEmpty())
        return read;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        read.damage = error.error != QJsonParseError::NoError
                          ? error.errorString()
                          : QStringLiteral("no es una lista JSON");
        read.movedTo = AtomicFile::moveAside(path, damagedFolder);
        return read;
    }
    const QJsonArray items = doc.array();
    read.messages.reserve(items.size());
    for (const QJsonValue &item : items) {
        QString why;
        std::optional<ChatMessage> m =
            item.isObject() ? ChatMessage::fromJson(item.toObject(), &why) : std::nullopt;
        if (!m) {
            // Only the first reason is kept as a sample for the log. Ten items with three bad ones
            // give seven messages, skipped 3 and the reason of the first bad one.
            if (read.skipped++ == 0)
                read.firstSkipError = item.isObject() ? why : QStringLiteral("no es un objeto");
            continue;
        }
        read.messages.append(std::move(*m));
    }
    return read;
}

// Callers that ask for a key while its read is under way share one PendingLoad, and so one future
// and one list of waiting changes.
std::shared_ptr<ChatHistory::PendingLoad> ChatHistory::startLoad(const QString &key)
{
    if (const auto it = m_loading.constFind(key); it != m_loading.cend())
        return *it;
    auto load = std::make_shared<PendingLoad>();
    load->future = load->promise.future();
    load->promise.start();
    // Registered before the read is queued, because without a directory finishLoad() runs at once
    // and has to find this entry to remove it.
    m_loading.insert(key, load);

    const QString dir = directory();
    // With no directory the load ends here as an empty chat, and the returned future is already
    // finished.
    if (dir.isEmpty()) {
        finishLoad(key, load, {});
        return load;
    }
    ++m_fileReads;
    // The paths are worked out here and captured by value, so the worker never reaches into this
    // object.
    load->read = m_worker.future(
        [path = dir + QLatin1Char('/') + fileNameFor(key),
         damaged = dir + QStringLiteral("/damaged")] { return readFile(path, damaged); });
    m_worker.watch(load->read, [this, key, load](FileRead read) {
        // forget() may have finished this load already. Finishing it again would put the forgotten
        // chat back in the cache.
        if (!load->finished)
            finishLoad(key, load, std::move(read));
    });
    return load;
}

// Turns a finished read into the cached list: logs the damage, replays the changes that waited for
// the read, fills the cache and only then wakes those waiting on the future.
void ChatHistory::finishLoad(const QString &key, const std::shared_ptr<PendingLoad> &load,
                             FileRead read)
{
    load->finished = true;
    const QString name = fileNameFor(key);
    if (!read.damage.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [ChatHistory] Historial dañado en %1 (%2): se lee vacío%3")
                 .arg(name, read.damage,
                      read.movedTo.isEmpty()
                          ? QString()
                          : QStringLiteral("; copia guardada en ") + read.movedTo));
    }
    if (read.skipped > 0) {
        TLOG(QStringLiteral("⚠️ [ChatHistory] %1 mensajes no válidos omitidos en %2: %3")
                 .arg(read.skipped)
                 .arg(name, read.firstSkipError));
    }
    // After a forget() another load may stand under the same key, so only this load's own entry is
    // removed.
    if (m_loading.value(key) == load)
        m_loading.remove(key);
    // A cached list is newer than the file.
    QList<ChatMessage> list = m_cache.value(key, read.messages);
    bool dirty = false;
    // The call stands to the left of || so that each change runs. Written the other way round, the
    // first change that returned true would stop the later ones from being applied.
    for (const Change &change : std::as_const(load->changes))
        dirty = change(list) || dirty;
    load->changes.clear();
    // A list that no change touched is cached as it was read, without trimming or being reported
    // as changed.
    if (dirty)
        keepNewest(list);
    m_cache.insert(key, list);
    // The counts belonged to the previous list for this key.
    m_idCounts.remove(key);
    if (dirty)
        changed(key);
    // The cache is filled before this, so code resumed by the future finds the chat there and
    // starts no second read.
    load->promise.addResult(list);
    load->promise.finish();
}

// The key is taken by value because the coroutine can outlive the caller's string. No member is
// used after the wait, so there is no check that this object still exists.
QCoro::Task<QList<ChatMessage>> ChatHistory::loadChat(QString key)
{
    if (const auto it = m_cache.constFind(key); it != m_cache.cend())
        co_return *it;
    const QFuture<QList<ChatMessage>> future = startLoad(key)->future;
    co_return co_await future;
}

// Joins three sources: the files on disk, the cached chats and the loads with waiting changes. A
// chat may be in several of them, hence the set.
QCoro::Task<QSet<QString>> ChatHistory::listChatKeys(QString serverHost)
{
    // The separator is part of the prefix, so the host "irc.example" does not match the key
    // "irc.example.org|#room".
    const QString prefix = serverHost + QLatin1Char('|');
    QSet<QString> keys;
    const QString dir = directory();
    if (!dir.isEmpty()) {
        const QPointer<ChatHistory> self(this);
        // Listed behind the queued writes and deletions, so it sees the files they leave.
        // Named, not a temporary of the co_await expression: GCC 12 may destroy such
        // temporaries twice.
        const QFuture<QStringList> listing = m_worker.future([dir] {
            return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        });
        const QStringList names = co_await listing;
        // This object may be destroyed during the wait, so it is checked before any member is used
        // again.
        if (!self)
            co_return keys;
        QStringList shortened;
        const QString encodedPrefix =
            QString::fromLatin1(QUrl::toPercentEncoding(prefix, QByteArrayLiteral("!*'()")));
        for (const QString &name : names) {
            const std::optional<QString> key = keyFromFileName(name);
            if (key && key->startsWith(prefix))
                keys.insert(*key);
            else if (!key && isShortenedFileName(name) &&
                     (name.startsWith(encodedPrefix) ||
                      encodedPrefix.startsWith(name.section(QLatin1Char(kShortenedMark), 0, 0))))
                shortened.append(name);
        }
        if (!shortened.isEmpty()) {
            // A shortened name holds only the start of its key: the chat it belongs to is the
            // one its messages name, when that key gives this very file name.
            const QFuture<QStringList> found = m_worker.future([dir, shortened, serverHost] {
                QStringList out;
                for (const QString &name : shortened) {
                    const FileRead read =
                        readFile(dir + QLatin1Char('/') + name, dir + QStringLiteral("/damaged"));
                    // With no readable message there is no channel to rebuild the key from, so the
                    // file is left out.
                    if (read.messages.isEmpty())
                        continue;
                    const QString key = chatKey(serverHost, read.messages.first().channel);
                    if (fileNameFor(key) == name)
                        out.append(key);
                }
                return out;
            });
            const QStringList resolved = co_await found;
            if (!self)
                co_return keys;
            for (const QString &key : resolved)
                keys.insert(key);
        }
    }
    // Read after the waits, so chats cached in the meantime are included.
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        if (it.key().startsWith(prefix))
            keys.insert(it.key());
    }
    // A chat whose first lines wait for its read is a chat too.
    for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it) {
        if (it.key().startsWith(prefix) && !(*it)->changes.isEmpty())
            keys.insert(it.key());
    }
    co_return keys;
}

// Gathers the lists of the chats concerned, filters them, sorts the matches by time and copies out
// the first ones. The limit applies to all chats together, not to each.
QCoro::Task<QList<ChatMessage>> ChatHistory::search(ChatHistorySearch query)
{
    if (query.limit < 1)
        co_return {};
    const QPointer<ChatHistory> self(this);
    QStringList keys;
    if (query.target) {
        keys.append(chatKey(query.serverHost, *query.target));
    } else {
        QCoro::Task<QSet<QString>> listing = listChatKeys(query.serverHost);
        const QSet<QString> found = co_await std::move(listing);
        if (!self)
            co_return {};
        keys = QStringList(found.cbegin(), found.cend());
        // A set has no fixed order. Sorted keys, together with the stable sort below, give
        // messages with equal times the same order on each run.
        keys.sort();
    }

    // Every read is queued before the first wait, so they run back to back.
    QList<QList<ChatMessage>> lists(keys.size());
    // The index remembers each list's slot, so the lists stay in key order although cached ones
    // are filled in first.
    QList<std::pair<qsizetype, QFuture<QList<ChatMessage>>>> reading;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (const auto it = m_cache.constFind(keys[i]); it != m_cache.cend())
            lists[i] = *it;
        else
            reading.append({i, startLoad(keys[i])->future});
    }
    for (const auto &[i, future] : reading)
        lists[i] = co_await future;

    IRCService::MessageFilter filter;
    filter.nickPart = query.nick.value_or(QString()).toLower();
    filter.textPart = query.text.value_or(QString()).toLower();
    filter.from = query.from;
    filter.to = query.to;
    // Points into lists, so that only the messages returned are copied. The lists must not change
    // until out is filled.
    std::vector<const ChatMessage *> kept;
    for (const QList<ChatMessage> &list : std::as_const(lists)) {
        for (const ChatMessage &m : list) {
            if (IRCService::messageMatchesFilter(m, filter))
                kept.push_back(&m);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ChatMessage *a, const ChatMessage *b) {
        // Newest first: times 10:00, 10:05 and 10:03 with a limit of 2 give 10:05 and 10:03.
        return b->timestamp < a->timestamp;
    });
    QList<ChatMessage> out;
    const qsizetype n = std::min<qsizetype>(qsizetype(kept.size()), query.limit);
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(*kept[i]);
    co_return out;
}

void ChatHistory::forgetAll()
{
    // The keys are copied first because forget() removes entries from both maps. A key found in
    // both is forgotten twice, and the second call finds nothing to do.
    const QStringList keys = QStringList(m_cache.keyBegin(), m_cache.keyEnd()) + m_loading.keys();
    for (const QString &key : keys)
        forget(key);
    m_dirty.clear();
}

// Drops what memory holds for the chat and leaves its file alone; deleteChat() queues the file's
// removal afterwards.
void ChatHistory::forget(const QString &key)
{
    m_cache.remove(key);
    m_idCounts.remove(key);
    m_dirty.remove(key);
    // A read under way for it ends now, empty; its result is ignored when it comes.
    if (const std::shared_ptr<PendingLoad> load = m_loading.take(key)) {
        // This flag makes the watcher in startLoad() skip the late result. Finishing the promise
        // lets callers already waiting go on with an empty list instead of waiting forever.
        load->finished = true;
        load->changes.clear();
        load->promise.addResult(QList<ChatMessage>());
        load->promise.finish();
    }
}

// Memory is cleared before the removal is queued, so the chat is no longer marked dirty by then.
// Throws when the file could not be removed.
QCoro::Task<> ChatHistory::deleteChat(QString target, QString serverHost)
{
    const QString key = chatKey(serverHost, target);
    forget(key);
    const QString path = pathFor(key);
    // Without a path there is no file to remove, and forgetting the chat was enough.
    if (path.isEmpty())
        co_return;
    // Behind any write of this chat already queued, so none can bring the file back.
    const QFuture<bool> removal =
        m_worker.future([path] { return AtomicFile::remove(path); });
    if (!co_await removal)
        throw std::runtime_error("no se pudo borrar el archivo del historial");
}

QCoro::Task<> ChatHistory::deletePrivateHistories(QString serverHost)
{
    const QPointer<ChatHistory> self(this);
    QCoro::Task<QSet<QString>> listing = listChatKeys(serverHost);
    const QSet<QString> keys = co_await std::move(listing);
    if (!self)
        co_return;
    const QString prefix = serverHost + QLatin1Char('|');
    QStringList paths;
    for (const QString &key : keys) {
        // What follows the host decides: "irc.example|#room" is a channel and is kept, while
        // "irc.example|ana" is deleted.
        if (key.mid(prefix.size()).startsWith(QLatin1Char('#')))
            continue;
        forget(key);
        const QString path = pathFor(key);
        if (!path.isEmpty())
            paths.append(path);
    }
    if (paths.isEmpty())
        co_return;
    // A file that cannot be removed does not stop the others.
    const QFuture<void> removal = m_worker.future([paths] {
        for (const QString &path : paths)
            AtomicFile::remove(path);
    });
    co_await removal;
}
