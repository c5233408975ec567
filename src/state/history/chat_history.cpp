// The per-chat files: keys and names, changes and the write-behind.
#include "state/history/chat_history.h"

#include "base/log.h"
#include "models/message_json_cache.h"
#include "state/app/atomic_file.h"
#include "state/history/stored_message.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace {

// Characters encodeURIComponent leaves alone besides letters, digits and "-._~".
constexpr char kUriComponentSafe[] = "!*'()";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QString ChatHistory::defaultDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/chat_history");
}

ChatHistory::ChatHistory(QString directory, ChatHistoryTimings timings, QObject *parent)
    : QObject(parent)
    , m_directoryPath(std::move(directory))
    , m_writeTimer(timings.writeDelayMs, timings.maxWriteDelayMs, [this] { writeDirty(); })
    , m_writeCache(std::make_shared<MessageJsonCache>())
{}

ChatHistory::~ChatHistory()
{
    flush();
    // Nothing should be left; a waiting coroutine must still get a result, never a
    // cancelled future.
    for (const std::shared_ptr<PendingLoad> &load : std::as_const(m_loading)) {
        load->promise.addResult(QList<ChatMessage>());
        load->promise.finish();
    }
    m_loading.clear();
}

QString ChatHistory::chatKey(const QString &serverHost, const QString &target)
{
    return serverHost + QLatin1Char('|') + target;
}

QString ChatHistory::fileNameFor(const QString &key)
{
    const QByteArray encoded = QUrl::toPercentEncoding(key, kUriComponentSafe);
    const QLatin1String suffix(".json");
    if (encoded.size() + suffix.size() <= kMaxFileNameBytes)
        return QString::fromLatin1(encoded) + suffix;
    // Too long for the file system: the start of the name, then a hash of the whole key, so
    // the same key always finds the same file. "=" is always escaped in the long form, so a
    // shortened name can never be taken for another key's full one.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    qsizetype keep = kMaxFileNameBytes - suffix.size() - 1 - hash.size();
    if (encoded[keep - 1] == '%')
        keep -= 1;
    else if (encoded[keep - 2] == '%')
        keep -= 2;
    return QString::fromLatin1(encoded.left(keep)) + QLatin1Char(kShortenedMark) +
           QString::fromLatin1(hash) + suffix;
}

bool ChatHistory::isShortenedFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".json")) &&
           fileName.contains(QLatin1Char(kShortenedMark));
}

std::optional<QString> ChatHistory::keyFromFileName(const QString &fileName)
{
    static const QLatin1String kSuffix(".json");
    if (!fileName.endsWith(kSuffix) || fileName.size() == kSuffix.size() ||
        isShortenedFileName(fileName))
        return std::nullopt;
    const QByteArray encoded = fileName.chopped(kSuffix.size()).toUtf8();
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%')
            continue;
        if (i + 2 >= encoded.size() || !isHexDigit(encoded[i + 1]) || !isHexDigit(encoded[i + 2]))
            return std::nullopt;
        i += 2;
    }
    // Stateless: a sequence cut at the end is an error, not something to wait for.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString key = utf8(QByteArray::fromPercentEncoding(encoded));
    if (utf8.hasError())
        return std::nullopt;
    return key;
}

QString ChatHistory::directory()
{
    if (m_directoryReady)
        return m_directoryPath;
    if (m_directoryPath.isEmpty() || !QDir().mkpath(m_directoryPath))
        return {};
    m_directoryReady = true;
    return m_directoryPath;
}

QString ChatHistory::pathFor(const QString &key)
{
    const QString dir = directory();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fileNameFor(key);
}

void ChatHistory::keepNewest(QList<ChatMessage> &messages)
{
    if (messages.size() > kMaxMessagesPerChat)
        messages.remove(0, messages.size() - kMaxMessagesPerChat);
}

void ChatHistory::appendMessage(const ChatMessage &message, const QString &serverHost)
{
    if (serverHost.isEmpty() || message.isPending)
        return;
    // Lines of one chat follow one another: its key is made once for the run.
    if (message.channel != m_lastTarget || serverHost != m_lastHost) {
        m_lastHost = serverHost;
        m_lastTarget = message.channel;
        m_lastKey = chatKey(serverHost, message.channel);
    }
    const QString key = m_lastKey;
    // An id the cached chat does not hold yet (nearly every line) is appended without a walk
    // over the whole list; the count of each id is kept in step, trimmed lines included.
    if (message.messageId && !message.messageId->isEmpty()) {
        if (const auto cached = m_cache.find(key); cached != m_cache.end()) {
            QHash<QString, int> &ids = idsOf(key, *cached);
            // Counted at once: an id not held yet comes in at 0.
            if (int &count = ids[*message.messageId]; count == 0) {
                count = 1;
                cached->append(message);
                const qsizetype excess = cached->size() - kMaxMessagesPerChat;
                for (qsizetype i = 0; i < excess; ++i) {
                    const std::optional<QString> &id = cached->at(i).messageId;
                    if (!id || id->isEmpty())
                        continue;
                    const auto it = ids.find(*id);
                    if (it != ids.end() && --*it == 0)
                        ids.erase(it);
                }
                keepNewest(*cached);
                changed(key);
                return;
            }
        }
    }
    change(key, [message](QList<ChatMessage> &list) {
        // A message the server sends again (same id) replaces its stored copy.
        if (message.messageId && !message.messageId->isEmpty()) {
            for (ChatMessage &m : list) {
                if (m.messageId == message.messageId) {
                    if (m == message)
                        return false;
                    m = message;
                    return true;
                }
            }
        }
        list.append(message);
        return true;
    });
}

void ChatHistory::updateMessage(const ChatMessage &message, const QString &serverHost,
                                bool appendWhenMissing)
{
    if (serverHost.isEmpty() || !message.messageId || message.messageId->isEmpty())
        return;
    change(chatKey(serverHost, message.channel),
           [message, appendWhenMissing](QList<ChatMessage> &list) {
               for (ChatMessage &m : list) {
                   if (m.messageId == message.messageId) {
                       if (m == message)
                           return false;
                       m = message;
                       return true;
                   }
               }
               if (!appendWhenMissing)
                   return false;
               const auto at =
                   std::upper_bound(list.begin(), list.end(), message, ChatMessage::earlierThan);
               list.insert(at, message);
               return true;
           });
}

void ChatHistory::removeMessage(const QString &serverHost, const QString &chat,
                                const QString &messageId)
{
    if (serverHost.isEmpty() || messageId.isEmpty())
        return;
    change(chatKey(serverHost, chat), [messageId](QList<ChatMessage> &list) {
        return list.removeIf([&](const ChatMessage &m) { return m.messageId == messageId; }) > 0;
    });
}

void ChatHistory::applyReaction(const QString &serverHost, const QString &target,
                                const QString &messageId, const QString &emoji, const QString &nick,
                                bool added)
{
    changeMessage(serverHost, target, messageId, [=](ChatMessage &m) {
        return StoredMessage::applyReaction(m, emoji, nick, added);
    });
}

void ChatHistory::changeMessage(const QString &serverHost, const QString &target,
                                const QString &messageId,
                                std::function<bool(ChatMessage &)> changeOne)
{
    if (serverHost.isEmpty() || messageId.isEmpty())
        return;
    change(chatKey(serverHost, target), [=](QList<ChatMessage> &list) {
        for (ChatMessage &m : list) {
            if (m.messageId == messageId)
                return changeOne(m);
        }
        return false;
    });
}

QHash<QString, int> &ChatHistory::idsOf(const QString &key, const QList<ChatMessage> &list)
{
    auto it = m_idCounts.find(key);
    if (it == m_idCounts.end()) {
        it = m_idCounts.insert(key, {});
        it->reserve(list.size());
        for (const ChatMessage &m : list) {
            if (m.messageId && !m.messageId->isEmpty())
                ++(*it)[*m.messageId];
        }
    }
    return *it;
}

void ChatHistory::change(const QString &key, Change change)
{
    // Any other change may add, drop or rename ids: counted again when next needed.
    m_idCounts.remove(key);
    if (!m_cache.contains(key)) {
        const std::shared_ptr<PendingLoad> load = startLoad(key);
        // Without a folder the "read" ends at once and the chat is already cached.
        if (!m_cache.contains(key)) {
            load->changes.append(std::move(change));
            return;
        }
    }
    QList<ChatMessage> &list = m_cache[key];
    if (change(list)) {
        keepNewest(list);
        changed(key);
    }
}

void ChatHistory::changed(const QString &key)
{
    m_dirty.insert(key);
    m_writeTimer.poke();
}

void ChatHistory::writeDirty()
{
    m_writeTimer.cancel();
    // Taken out first: a write that fails leaves nothing dirty.
    const QSet<QString> keys = std::exchange(m_dirty, {});
    const QString dir = directory();
    if (dir.isEmpty())
        return;
    for (const QString &key : keys) {
        const auto it = m_cache.constFind(key);
        if (it == m_cache.cend())
            continue;
        const QString name = fileNameFor(key);
        ++*m_writesInFlight;
        // The list is implicitly shared: handing it over costs a reference count.
        m_worker.run(
            [path = dir + QLatin1Char('/') + name, key, snapshot = *it, count = m_writesInFlight,
             cache = m_writeCache] {
                QString error = AtomicFile::write(path, cache->array(key, snapshot));
                --*count;
                return error;
            },
            [name](const QString &error) {
                if (!error.isEmpty())
                    TLOG(QStringLiteral("⚠️ [ChatHistory] No se pudo escribir %1: %2")
                             .arg(name, error));
            });
    }
}

void ChatHistory::flush()
{
    m_worker.waitForIdle();
    // Their results are ready; finish them here rather than wait for the loop.
    const auto loading = m_loading;
    for (auto it = loading.cbegin(); it != loading.cend(); ++it) {
        if (!(*it)->finished && (*it)->read.isFinished())
            finishLoad(it.key(), *it, (*it)->read.result());
    }
    writeDirty();
    m_worker.waitForIdle();
}
