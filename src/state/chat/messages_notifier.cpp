/*
 * Keeps the message list current, decides whether an incoming line replaces a held one or is new,
 * and moves the list to and from its stored JSON. Service listeners feed onMessage, removePending
 * and mergeHistoryBatch; every change of the list ends in commit, which updates the revision,
 * drops the lookup index unless the caller kept it, and emits changed. Saving encodes a snapshot
 * on a worker, and m_saveSeq decides whether the result still counts when it comes back. Requests
 * for older history are tracked by lower-cased target until a batch or a time-out ends them.
 */
#include "state/chat/messages_notifier.h"

#include "base/log.h"
#include "models/json_escape.h"
#include "models/message_json_cache.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "state/history/history_enabled_notifier.h"
#include "state/history/stored_message.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace {

constexpr QChar kCtcp(0x01);
constexpr qint64 kEchoWindowSeconds = 5;

// The shortest match is the two 0x01 marks around "GIFT ", 1 + 5 + 1 = 7 characters. The size test
// must stay first: front() and back() need a non-empty string.
bool isGiftCtcp(const QString &text)
{
    return text.size() >= 7 && text.front() == kCtcp && text.back() == kCtcp &&
           QStringView(text).sliced(1).startsWith(u"GIFT ");
}

bool sameChannel(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Two messages without ids are the same when chat, sender, text and millisecond agree.
QString dedupKey(const ChatMessage &m)
{
    // An id alone decides when there is one, so a copy with an id and a copy without one count as
    // two different messages.
    if (m.messageId)
        return *m.messageId;
    return m.channel + QLatin1Char('_') + m.nick + QLatin1Char('_') + m.message + QLatin1Char('_') +
           QString::number(m.timestamp.millis());
}

} // namespace

// m_wasEnabled starts from the current value, so the handler below reacts only to a switch from
// off to on. Being told "on" twice loads the history once, and turning history off leaves the list
// in memory as it is.
MessagesNotifier::MessagesNotifier(PreferenceStore &preferences, HistoryEnabledNotifier &enabled,
                                   MessagesTimings timings, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_enabled(enabled)
    , m_wasEnabled(enabled.value())
    , m_saveTimer(timings.saveDelayMs, timings.maxSaveDelayMs, [this] { saveHistory(); })
    , m_saveCache(std::make_shared<MessageJsonCache>(16))
{
    m_olderHistoryTimeoutMs = timings.olderHistoryTimeoutMs;
    connect(&m_enabled, &HistoryEnabledNotifier::changed, this, [this](bool on) {
        const bool was = m_wasEnabled;
        m_wasEnabled = on;
        if (!was && on)
            loadHistory();
    });
}

// The listeners capture this, so they must leave the service before the object goes. m_service is
// a QPointer and reads as null when the service was destroyed first. savePending() also counts an
// encoding still on the worker, whose result has not reached the store, so the list is then
// encoded again here, on this thread.
MessagesNotifier::~MessagesNotifier()
{
    if (m_service) {
        m_service->messageListeners.removeAll(this);
        m_service->messageRemovedListeners.removeAll(this);
        m_service->historyBatchListeners.removeAll(this);
    }
    if (savePending())
        saveHistoryNow();
}

void MessagesNotifier::attach(IRCService *service)
{
    // Null is accepted: nothing is registered, and requestOlderHistory returns at once.
    m_service = service;
    if (!service)
        return;
    service->messageListeners.add(this, [this](const ChatMessage &m) { onMessage(m); });
    service->messageRemovedListeners.add(
        this, [this](const QString &target, const QString &id) { removePending(target, id); });
    service->historyBatchListeners.add(
        this, [this](const QString &target, const QList<ChatMessage> &messages) {
            mergeHistoryBatch(target, messages);
        });
}

void MessagesNotifier::start()
{
    if (m_enabled.value())
        loadHistory();
}

// Looks for a held line that this message confirms or repeats, from the surest sign to the weakest
// hint: the pending id, our own id with equal content, an echo close in time, then the message id.
// The first hit is replaced in place, so the line keeps its position and messageAppended is not
// emitted. Only a message with no hit is appended.
void MessagesNotifier::onMessage(const ChatMessage &incoming)
{
    if (isGiftCtcp(incoming.message))
        return;
    // Masking comes before the comparisons below because the held lines are masked too; a raw text
    // would not equal its stored form.
    const ChatMessage message = StoredMessage::masked(incoming);
    // Changed in place: the list only detaches while a save still holds its snapshot.
    auto replaceAt = [&](qsizetype i) {
        m_messages[i] = message;
        // The replacement may carry other ids, another time or another pending state, so the index
        // is left to be dropped and built again at the next lookup.
        commit(true);
    };

    const Index &idx = index();
    if (message.pendingId) {
        // Index positions include the shift; subtracting it gives the place in m_messages. After
        // 501 lines were cut, a stored 510 means position 9.
        if (const auto it = idx.byPendingId.constFind(*message.pendingId);
            it != idx.byPendingId.cend())
            return replaceAt(*it - idx.shift);
    }
    if (message.messageId && !isLocalMessageId(message.messageId)) {
        // Our line already shown under our own id, now confirmed with the server's.
        for (const qsizetype stored : idx.localIds) {
            const qsizetype i = stored - idx.shift;
            const ChatMessage &m = m_messages.at(i);
            if (m.nick == message.nick && m.timestamp == message.timestamp &&
                m.message == message.message && sameChannel(m.channel, message.channel))
                return replaceAt(i);
        }
    }
    // An echo need not carry the pending id, so nick, channel and trimmed text must agree and the
    // times must be close. Lines are tried in list order, so of two equal pending texts the
    // earlier one is confirmed first.
    if (!message.isPending && !idx.pending.isEmpty()) {
        // The server's echo confirms our local line.
        const QString text = message.message.trimmed();
        for (const qsizetype stored : idx.pending) {
            const qsizetype i = stored - idx.shift;
            const ChatMessage &m = m_messages.at(i);
            if (m.nick != message.nick || !sameChannel(m.channel, message.channel))
                continue;
            // The division drops the fraction, in either direction of time: 4.9 seconds apart
            // gives 4 and matches, 5.0 gives 5 and does not.
            const qint64 apart = m.timestamp.microsTo(message.timestamp) / 1'000'000;
            if (std::abs(apart) < kEchoWindowSeconds && m.message.trimmed() == text)
                return replaceAt(i);
        }
    }
    if (message.messageId) {
        if (const auto it = idx.byId.constFind(*message.messageId); it != idx.byId.cend())
            return replaceAt(*it - idx.shift);
    }
    bool indexKept = true;
    // Cutting many lines at once makes the cut rare. With 2000 held, cut is 2000 + 1 - 1500 = 501;
    // 1499 stay and the new one makes 1500. A list that a merge has grown beyond the limit comes
    // down to 1500 in the same way.
    if (m_messages.size() >= kMaxMessages) {
        const qsizetype cut = m_messages.size() + 1 - kTrimmedSize;
        // Copied before the removal, because unindexTrimmed needs the ids and times of the cut
        // lines and readers get them through lastTrimmed().
        m_lastTrimmed = m_messages.mid(0, cut);
        m_messages.remove(0, cut);
        indexKept = unindexTrimmed(m_lastTrimmed);
        ++m_trims;
    }
    m_messages.append(message);
    ++m_appended;
    // When the index could not follow the cut it will be rebuilt whole, so adding one entry to it
    // would be wasted.
    if (indexKept)
        indexAt(m_messages.size() - 1);
    // Passing appended leaves the revision alone; readers follow this change through
    // appendedCount() and trimCount(). The signal with the message comes after changed, when list
    // and counters already agree.
    commit(true, indexKept, true);
    Q_EMIT messageAppended(message);
}

bool MessagesNotifier::holdsMessageId(const QString &id)
{
    return index().byId.contains(id);
}

// Narrows the search to lines of the same millisecond and then compares the content. QMultiHash
// keeps equal keys next to each other, so the walk ends at the first other key. Nicks are compared
// ignoring case here, while onMessage wants them exact.
bool MessagesNotifier::holdsLine(const ChatMessage &incoming)
{
    const ChatMessage message = StoredMessage::masked(incoming);
    const Index &idx = index();
    const qint64 at = message.timestamp.millis();
    for (auto it = idx.byTime.constFind(at); it != idx.byTime.cend() && it.key() == at; ++it) {
        const ChatMessage &m = m_messages.at(*it - idx.shift);
        if (m.message == message.message && m.isSystem == message.isSystem &&
            m.nick.compare(message.nick, Qt::CaseInsensitive) == 0 &&
            sameChannel(m.channel, message.channel))
            return true;
    }
    return false;
}

// The reference is to m_index itself: it stays usable, but its positions are good only until the
// list changes in a way that drops the index. A rebuild starts from an empty Index, which also
// sets shift and repeats back to zero.
const MessagesNotifier::Index &MessagesNotifier::index()
{
    if (!m_index.valid) {
        m_index = Index();
        m_index.byId.reserve(m_messages.size());
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            indexAt(i);
        m_index.valid = true;
    }
    return m_index;
}

// Must be called in rising order of position, so that byId and byPendingId keep the first holder
// of an id. A further holder is only counted in repeats, which later stops unindexTrimmed from
// removing an entry that another line still needs.
void MessagesNotifier::indexAt(qsizetype i)
{
    const ChatMessage &m = m_messages.at(i);
    const qsizetype stored = i + m_index.shift;
    if (m.messageId) {
        if (const auto it = m_index.byId.constFind(*m.messageId); it == m_index.byId.cend())
            m_index.byId.insert(*m.messageId, stored);
        else
            ++m_index.repeats;
        if (isLocalMessageId(m.messageId))
            m_index.localIds.append(stored);
    }
    if (m.pendingId) {
        if (const auto it = m_index.byPendingId.constFind(*m.pendingId);
            it == m_index.byPendingId.cend())
            m_index.byPendingId.insert(*m.pendingId, stored);
        else
            ++m_index.repeats;
    }
    if (m.isPending)
        m_index.pending.append(stored);
    m_index.byTime.insert(m.timestamp.millis(), stored);
}

// Called after the lines have left m_messages, with the shift still at its old value, so that k +
// shift names the stored position of each cut line. Raising the shift afterwards makes the
// remaining entries right without touching them: with shift 0 and 501 cut, the line stored at 501
// is now at 501 - 501 = 0.
bool MessagesNotifier::unindexTrimmed(const QList<ChatMessage> &trimmed)
{
    // With an id held twice, the later holder would have to take the cut one's place.
    if (!m_index.valid || m_index.repeats > 0)
        return false;
    for (qsizetype k = 0; k < trimmed.size(); ++k) {
        const ChatMessage &m = trimmed.at(k);
        if (m.messageId)
            m_index.byId.remove(*m.messageId);
        if (m.pendingId)
            m_index.byPendingId.remove(*m.pendingId);
        m_index.byTime.remove(m.timestamp.millis(), k + m_index.shift);
    }
    m_index.shift += trimmed.size();
    // Stored positions below the new shift belong to cut lines.
    const auto cut = [this](qsizetype stored) { return stored < m_index.shift; };
    m_index.pending.removeIf(cut);
    m_index.localIds.removeIf(cut);
    return true;
}

// Removes the first matching line only. A pending line matches by its pending id whatever the
// target; a line found by message id must also be in the target chat, and an empty id never
// matches that way.
void MessagesNotifier::removePending(const QString &target, const QString &pendingId)
{
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const ChatMessage &m = m_messages.at(i);
        // A waiting copy by its pending id, or a sent message of the chat by its id (a
        // temporary one that ended).
        const bool removed =
            (m.isPending && m.pendingId == pendingId) ||
            (!pendingId.isEmpty() && m.messageId == pendingId &&
             m.channel.compare(target, Qt::CaseInsensitive) == 0);
        if (removed) {
            m_messages.removeAt(i);
            commit(true);
            return;
        }
    }
}

// Puts the lines not yet held, sorted by time, in front of the whole list, whichever chats that
// list starts with. Messages without an id cannot be checked against the held ones and count as
// new.
void MessagesNotifier::mergeHistoryBatch(const QString &target, const QList<ChatMessage> &batch)
{
    const QString lower = target.toLower();
    // The request ends before the batch is looked at, so an empty answer also clears the loading
    // mark.
    m_requestsUnderWay.remove(lower);
    if (m_loadingMarks)
        m_loadingMarks->remove(lower);
    Q_EMIT historyBatchDone(target);
    QSet<QString> held;
    for (const ChatMessage &m : std::as_const(m_messages)) {
        if (m.messageId)
            held.insert(*m.messageId);
    }
    QList<ChatMessage> fresh;
    for (const ChatMessage &m : batch) {
        if (!m.messageId || !held.contains(*m.messageId))
            fresh.append(StoredMessage::masked(m));
    }
    // Nothing new means the server has no older lines to give: the target goes into m_exhausted,
    // no method of this class takes it out, and requestOlderHistory then refuses it.
    if (fresh.isEmpty()) {
        m_exhausted.insert(lower);
        return;
    }
    sortByTime(fresh);
    fresh.append(m_messages);
    m_messages = std::move(fresh);
    // Neither the revision nor the index can survive lines put in front, so both defaults of
    // commit apply; the save timer is left alone.
    commit(false);
}

void MessagesNotifier::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    commit(true);
}

// Must run after the list is in its new state, since the slots of changed may read it at once.
// Passing indexKept while positions have moved would make later lookups replace the wrong line.
void MessagesNotifier::commit(bool scheduleSave, bool indexKept, bool appended)
{
    if (!appended)
        ++m_revision;
    if (!indexKept)
        m_index.valid = false;
    if (scheduleSave)
        m_saveTimer.poke();
    Q_EMIT changed();
}

qsizetype MessagesNotifier::removeChat(const QString &name)
{
    const qsizetype removed =
        m_messages.removeIf([&name](const ChatMessage &m) { return sameChannel(m.channel, name); });
    if (removed > 0)
        commit(false);
    return removed;
}

bool MessagesNotifier::applyReaction(const QString &chat, const QString &messageId,
                                     const QString &emoji, const QString &nick, bool added)
{
    return changeMessage(chat, messageId, [&](ChatMessage &m) {
        return StoredMessage::applyReaction(m, emoji, nick, added);
    });
}

// Walks from the end, so the newest holder of the id is the one changed. The callback must return
// false when it left the message as it was: then no revision is counted, no save is scheduled and
// no signal goes out.
bool MessagesNotifier::changeMessage(const QString &chat, const QString &messageId,
                                     const std::function<bool(ChatMessage &)> &change)
{
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        const ChatMessage &m = m_messages.at(i);
        if (m.messageId != messageId || !sameChannel(m.channel, chat))
            continue;
        if (!change(m_messages[i]))
            return false;
        commit(true);
        return true;
    }
    return false;
}

QByteArray MessagesNotifier::encodeForStorage(const QList<ChatMessage> &messages,
                                              MessageJsonCache *cache, QByteArray *literal)
{
    QByteArray out;
    encodeGroups(messages, cache, &out, literal);
    return out;
}

QByteArray MessagesNotifier::storedLiteral(const QList<ChatMessage> &messages,
                                           MessageJsonCache *cache)
{
    QByteArray literal;
    encodeGroups(messages, cache, nullptr, &literal);
    return literal;
}

// Only positions are grouped and sorted; the messages stay where they are. Works on its arguments
// alone, which lets the background save call it with a snapshot.
void MessagesNotifier::encodeGroups(const QList<ChatMessage> &messages, MessageJsonCache *cache,
                                    QByteArray *json, QByteArray *literal)
{
    // Indices per lower-cased channel, groups in order of first appearance.
    QHash<QString, qsizetype> groupOf;
    QList<QList<qsizetype>> groups;
    QStringList keys;
    // Runs of one channel are the rule: its name is lower-cased and looked up once per run.
    QString runChannel;
    qsizetype runGroup = -1;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString &channel = messages[i].channel;
        // The test for a negative group makes the first message open a group even when its channel
        // is empty and so equals the empty runChannel.
        if (runGroup < 0 || channel != runChannel) {
            const QString key = channel.toLower();
            auto it = groupOf.find(key);
            if (it == groupOf.end()) {
                it = groupOf.insert(key, groups.size());
                groups.emplaceBack();
                keys.append(key);
            }
            runChannel = channel;
            runGroup = *it;
        }
        groups[runGroup].append(i);
    }
    if (json) {
        json->reserve(2 + messages.size() * 320);
        json->append('[');
    }
    if (literal) {
        literal->clear();
        literal->reserve(2 + messages.size() * 360);
        // The quote and bracket open a JSON string whose content is the array. Brackets and commas
        // need no escaping inside a string; the messages do, and get it one by one.
        literal->append("\"[");
    }
    bool first = true;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QList<qsizetype> &group = groups[g];
        const auto earlier = [&messages](qsizetype a, qsizetype b) {
            return messages[a].timestamp < messages[b].timestamp;
        };
        // Lines arrive in time order: a check in one pass spares the sort nearly always.
        if (!std::is_sorted(group.begin(), group.end(), earlier))
            std::stable_sort(group.begin(), group.end(), earlier);
        // A group of 620 starts at 120, so its newest 500 are written; a group of 500 or fewer
        // starts at 0.
        const qsizetype from = std::max<qsizetype>(0, group.size() - kSavedPerChat);
        if (cache) {
            QList<ChatMessage> kept;
            kept.reserve(group.size() - from);
            for (qsizetype k = from; k < group.size(); ++k)
                kept.append(messages[group[k]]);
            // Shares `first` with the other groups, because the separating commas run through the
            // whole array and not per group.
            cache->write(keys[g], std::move(kept), json, first, literal);
            continue;
        }
        QByteArray one;
        for (qsizetype k = from; k < group.size(); ++k) {
            if (!first) {
                if (json)
                    json->append(',');
                if (literal)
                    literal->append(',');
            }
            first = false;
            // Emptied rather than replaced, so the buffer can be used again for the next message.
            one.resize(0);
            messages[group[k]].writeJson(one);
            if (json)
                json->append(one);
            if (literal)
                JsonEscape::appendEscaped(one, *literal);
        }
    }
    if (json)
        json->append(']');
    if (literal)
        literal->append("]\"");
}

void MessagesNotifier::saveHistory()
{
    m_saveTimer.cancel();
    if (!m_enabled.writesAllowed())
        return;
    // Taking the number here makes any result still under way older than this save.
    const quint64 seq = ++m_saveSeq;
    ++m_encodesInFlight;
    // The list is implicitly shared: the loop pays a reference count, the thread the rest.
    m_worker.run(
        [snapshot = m_messages, cache = m_saveCache]() -> std::optional<QByteArray> {
            try {
                // An exception must not leave the worker's job, so it becomes an empty result that
                // the loop logs. The cache is held by a shared pointer and lives at least as long
                // as the job.
                return storedLiteral(snapshot, cache.get());
            } catch (const std::exception &) {
                return std::nullopt;
            }
        },
        [this, seq](const std::optional<QByteArray> &literal) {
            // Counted down before the early returns, otherwise a failed or outdated save would
            // leave savePending() true for good.
            --m_encodesInFlight;
            if (!literal) {
                TLOG(QStringLiteral("⚠️ [MessagesNotifier] Error guardando historial: sin "
                                    "memoria para codificar"));
                return;
            }
            // A newer save (or a clear) has already written something more recent.
            if (seq != m_saveSeq || !m_enabled.writesAllowed())
                return;
            m_preferences.setEncodedString(QLatin1String(kKey), *literal);
        });
}

// Raises m_saveSeq so that a background encoding still running is dropped when it returns and
// cannot overwrite this newer text. The cache is not used here, as a job on the worker may be
// using it at the same moment.
void MessagesNotifier::saveHistoryNow()
{
    m_saveTimer.cancel();
    if (!m_enabled.writesAllowed())
        return;
    ++m_saveSeq;
    try {
        m_preferences.setEncodedString(QLatin1String(kKey), storedLiteral(m_messages, nullptr));
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [MessagesNotifier] Error guardando historial: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
}

// Merges the saved messages with those already in the list. An empty or unreadable text leaves the
// list untouched; a single bad entry is skipped, and only the first reason is logged with the
// count.
void MessagesNotifier::loadHistory()
{
    const QString text = m_preferences.getString(QLatin1String(kKey));
    if (text.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        TLOG(QStringLiteral("⚠️ [MessagesNotifier] Error cargando historial: %1")
                 .arg(error.error != QJsonParseError::NoError
                          ? error.errorString()
                          : QStringLiteral("no es una lista JSON")));
        return;
    }
    QList<ChatMessage> loaded;
    QSet<QString> seen;
    int skipped = 0;
    QString firstError;
    const QJsonArray items = doc.array();
    loaded.reserve(items.size() + m_messages.size());
    for (const QJsonValue &item : items) {
        QString why = QStringLiteral("no es un objeto");
        std::optional<ChatMessage> m =
            item.isObject() ? ChatMessage::fromJson(item.toObject(), &why) : std::nullopt;
        if (!m) {
            if (skipped++ == 0)
                firstError = why;
            continue;
        }
        if (!seen.contains(dedupKey(*m))) {
            seen.insert(dedupKey(*m));
            loaded.append(std::move(*m));
        }
    }
    if (skipped > 0) {
        TLOG(QStringLiteral("⚠️ [MessagesNotifier] %1 mensajes no válidos omitidos: %2")
                 .arg(skipped)
                 .arg(firstError));
    }
    // What arrived before the load stays, after the saved messages.
    for (const ChatMessage &m : std::as_const(m_messages)) {
        if (!seen.contains(dedupKey(m))) {
            seen.insert(dedupKey(m));
            loaded.append(m);
        }
    }
    m_messages = std::move(loaded);
    // Everything may have moved, so revision and index start anew. The load itself schedules no
    // save.
    commit(false);
    TLOG(QStringLiteral("✅ [MessagesNotifier] Historial cargado: %1 mensajes únicos")
             .arg(m_messages.size()));
}

void MessagesNotifier::markHistoryRequested(const QString &target)
{
    m_requestsUnderWay.insert(target.toLower());
}

bool MessagesNotifier::isHistoryRequestUnderWay(const QString &target) const
{
    return m_requestsUnderWay.contains(target.toLower());
}

bool MessagesNotifier::isHistoryExhausted(const QString &target) const
{
    return m_exhausted.contains(target.toLower());
}

// Refuses while a request for the channel is under way or its end is known. The oldest line is
// found by time and not by position, because merged batches stand in front of lines of other
// times.
void MessagesNotifier::requestOlderHistory(const QString &channel, TextSetNotifier *loading)
{
    const QString lower = channel.trimmed().toLower();
    if (!m_service || !m_service->hasCapability(QStringLiteral("draft/chathistory")) ||
        lower.isEmpty() || m_requestsUnderWay.contains(lower) || m_exhausted.contains(lower))
        return;
    const ChatMessage *oldest = nullptr;
    for (const ChatMessage &m : std::as_const(m_messages)) {
        if (sameChannel(m.channel, lower) && (!oldest || m.timestamp < oldest->timestamp))
            oldest = &m;
    }
    // The server is asked for what lies before a message id; without one there is nothing to ask
    // from, and the channel counts as exhausted.
    if (!oldest || !oldest->messageId || oldest->messageId->isEmpty()) {
        m_exhausted.insert(lower);
        return;
    }
    // Copied out, since `oldest` points into the list and the list may change once others are
    // told.
    const QString before = *oldest->messageId;
    m_requestsUnderWay.insert(lower);
    if (loading) {
        m_loadingMarks = loading;
        loading->add(lower);
    }
    const quint64 seq = ++m_lastHistoryRequest;
    m_historyRequestSeq.insert(lower, seq);
    // Without an answer the loading mark goes; the request may be made again.
    QTimer::singleShot(m_olderHistoryTimeoutMs, this, [this, lower, seq] {
        // Request 1 is answered and request 2 starts within the delay: the timer of 1 finds 2 in
        // the table and leaves it alone. If the answer came and nothing followed, remove() returns
        // false and there is nothing to end.
        if (m_historyRequestSeq.value(lower) != seq || !m_requestsUnderWay.remove(lower))
            return;
        if (m_loadingMarks)
            m_loadingMarks->remove(lower);
    });
    m_service->requestChatHistoryBefore(lower, before);
}
