#include "state/chat/chat_screen_messages.h"

#include <algorithm>

QString messageIdentityKey(const ChatMessage &m)
{
    if (m.messageId && !m.messageId->isEmpty())
        return *m.messageId;
    return m.channel + u'_' + m.nick + u'_' + m.message + u'_' +
           QString::number(m.timestamp.millis());
}

namespace {

// A bouncer replays what it kept without the server's id, stamped with its own clock: a line
// without one that repeats the sender and text of a line with one, close in time, is that line
// again. Lines without ids are never compared with each other: a replay may hold a repeat.
constexpr qint64 kReplayWindowMs = 60'000;

bool repeatsShownLine(const ChatMessage &a, const ChatMessage &b)
{
    // The id test reads both ids: it goes last, after the tests that turn most pairs away.
    return a.message == b.message && a.isSystem == b.isSystem &&
           qAbs(a.timestamp.millis() - b.timestamp.millis()) <= kReplayWindowMs &&
           a.nick.compare(b.nick, Qt::CaseInsensitive) == 0 &&
           isLocalMessageId(a.messageId) != isLocalMessageId(b.messageId);
}

// A busy channel's whole minute falls in one window: lines are looked up by their text there.
using ReplayKey = std::pair<qint64, size_t>;

ReplayKey replayKey(qint64 bucket, const ChatMessage &m)
{
    return {bucket, qHash(m.message)};
}

qint64 replayBucket(const ChatMessage &m)
{
    return m.timestamp.millis() / kReplayWindowMs;
}

} // namespace

bool isLeftOut(const ShownMessagesInput &in, const ChatMessage &m)
{
    if (!in.blocked.isEmpty() && in.blocked.contains(m.nick.toLower()))
        return true;
    if (!m.isSystem || (in.showJoinPart && in.showNickChanges))
        return false;
    // The texts the IRC service gives these lines.
    const QString &t = m.message;
    if (!in.showJoinPart &&
        (t == u"→ se unió al canal" || t == u"← dejó el canal" ||
         t.startsWith(u"✕ salió del canal")))
        return true;
    return !in.showNickChanges && t.startsWith(QLatin1String("ahora es "));
}

QList<ChatMessage> assembleShownMessages(const ShownMessagesInput &in)
{
    if (!in.open)
        return {};
    const QString key = in.open->trimmed().toLower();
    if (key.isEmpty())
        return {};
    // Run on every change of a busy conversation: no text is built per message here.
    auto isBlocked = [&in](const ChatMessage &m) { return isLeftOut(in, m); };
    QList<ChatMessage> kept;
    if (in.messages) {
        for (const ChatMessage &m : *in.messages) {
            if (QStringView(m.channel).trimmed().compare(key, Qt::CaseInsensitive) == 0 &&
                !isBlocked(m))
                kept.append(m);
        }
    }
    QList<ChatMessage> preloaded;
    if (in.preloaded) {
        for (const ChatMessage &m : *in.preloaded) {
            if (!isBlocked(m))
                preloaded.append(m);
        }
    }
    // The last live message with a key wins, placed where its key first appears.
    QHash<QString, qsizetype> lastKept;
    lastKept.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        lastKept.insert(messageIdentityKey(kept.at(i)), i);
    QList<ChatMessage> shown;
    shown.reserve(kept.size() + preloaded.size());
    QSet<QString> seen;
    seen.reserve(kept.size() + preloaded.size());
    QMultiHash<ReplayKey, qsizetype> byBucket;
    byBucket.reserve(kept.size() + preloaded.size());
    // The copy with the server's id stands for both, where the first of them was placed.
    auto repeated = [&](const ChatMessage &m) -> std::optional<qsizetype> {
        const qint64 bucket = replayBucket(m);
        for (qint64 b = bucket - 1; b <= bucket + 1; ++b) {
            const ReplayKey k = replayKey(b, m);
            for (auto it = byBucket.constFind(k); it != byBucket.cend() && it.key() == k; ++it) {
                if (repeatsShownLine(m, shown.at(*it)))
                    return *it;
            }
        }
        return std::nullopt;
    };
    auto place = [&](const ChatMessage &m) {
        const QString k = messageIdentityKey(m);
        if (seen.contains(k))
            return;
        seen.insert(k);
        const auto it = lastKept.constFind(k);
        const ChatMessage &chosen = it != lastKept.cend() ? kept.at(*it) : m;
        if (const std::optional<qsizetype> at = repeated(chosen)) {
            if (!isLocalMessageId(chosen.messageId))
                shown[*at] = chosen;
            return;
        }
        byBucket.insert(replayKey(replayBucket(chosen), chosen), shown.size());
        shown.append(chosen);
    };
    for (const ChatMessage &m : preloaded)
        place(m);
    for (const ChatMessage &m : kept)
        place(m);
    // Stored lines may be newer than live ones kept from an earlier session, and live lines
    // arrive in the order the server sends them, not always in time order.
    if (!std::is_sorted(shown.cbegin(), shown.cend(), ChatMessage::earlierThan))
        sortByTime(shown);
    return shown;
}

std::optional<qsizetype> mergeAppendedShownMessages(const ShownMessagesInput &in,
                                                    qsizetype from, QList<ChatMessage> &shown,
                                                    QSet<QString> &shownKeys)
{
    if (!in.open || !in.messages || from < 0 || from > in.messages->size())
        return std::nullopt;
    const QString key = in.open->trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    QList<ChatMessage> added;
    QSet<QString> addedKeys;
    qsizetype first = shown.size();
    // A line repeats only a row of the other kind (with the server's id or without): the rows
    // of each kind by their text, made once the first wide window needs them.
    std::optional<QMultiHash<size_t, qsizetype>> byText[2];
    auto repeatsAny = [&](const ChatMessage &m, qsizetype low, qsizetype high) {
        constexpr qsizetype kScanned = 16;
        if (high - low <= kScanned) {
            for (qsizetype i = low; i < high; ++i) {
                if (repeatsShownLine(m, shown.at(i)))
                    return true;
            }
            return false;
        }
        const bool otherLocal = !isLocalMessageId(m.messageId);
        std::optional<QMultiHash<size_t, qsizetype>> &rows = byText[otherLocal ? 1 : 0];
        if (!rows) {
            rows.emplace();
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (isLocalMessageId(shown.at(i).messageId) == otherLocal)
                    rows->insert(qHash(shown.at(i).message), i);
            }
        }
        if (rows->isEmpty())
            return false;
        const size_t h = qHash(m.message);
        for (auto it = rows->constFind(h); it != rows->cend() && it.key() == h; ++it) {
            if (*it >= low && *it < high && repeatsShownLine(m, shown.at(*it)))
                return true;
        }
        return false;
    };
    for (qsizetype i = from; i < in.messages->size(); ++i) {
        const ChatMessage &m = in.messages->at(i);
        if (QStringView(m.channel).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (isLeftOut(in, m))
            continue;
        const QString k = messageIdentityKey(m);
        if (shownKeys.contains(k) || addedKeys.contains(k))
            return std::nullopt;
        // A replayed line goes through the whole assembly, which leaves it out.
        {
            const qint64 t = m.timestamp.millis();
            const auto low = std::partition_point(shown.cbegin(), shown.cend(),
                                                  [t](const ChatMessage &s) {
                                                      return s.timestamp.millis() <
                                                             t - kReplayWindowMs;
                                                  });
            const auto high = std::partition_point(low, shown.cend(), [t](const ChatMessage &s) {
                return s.timestamp.millis() <= t + kReplayWindowMs;
            });
            if (repeatsAny(m, low - shown.cbegin(), high - shown.cbegin()))
                return std::nullopt;
        }
        // Where a stable sort of the whole list puts it: after every row not later than it.
        const auto at = std::upper_bound(shown.cbegin(), shown.cend(), m, ChatMessage::earlierThan);
        first = std::min(first, qsizetype(at - shown.cbegin()));
        if (shown.size() - first > kMergeDepth)
            return std::nullopt;
        addedKeys.insert(k);
        added.append(m);
    }
    if (added.isEmpty())
        return shown.size();
    // The rows below `first` and the new lines, in the order the assembly's stable sort gives:
    // rows shown before lines that came after them.
    QList<ChatMessage> tail = shown.mid(first) + added;
    std::stable_sort(tail.begin(), tail.end(), ChatMessage::earlierThan);
    shown.remove(first, shown.size() - first);
    shown.append(tail);
    shownKeys.unite(addedKeys);
    return first;
}

std::optional<DroppedShownRows>
dropTrimmedShownMessages(const ShownMessagesInput &in, const QList<ChatMessage> &trimmed,
                         const std::function<bool(const QString &)> &stillHeld,
                         QList<ChatMessage> &shown, QSet<QString> &shownKeys)
{
    if (!in.open)
        return std::nullopt;
    const QString key = in.open->trimmed().toLower();
    QSet<QString> gone;
    for (const ChatMessage &m : trimmed) {
        if (QStringView(m.channel).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (isLeftOut(in, m))
            continue;
        // Without an id a copy may still be in the store; with one still held, so is its row.
        if (!m.messageId || m.messageId->isEmpty() || stillHeld(*m.messageId))
            return std::nullopt;
        if (!shownKeys.contains(*m.messageId))
            return std::nullopt;
        gone.insert(*m.messageId);
    }
    if (gone.isEmpty())
        return DroppedShownRows{shown.size(), {}};
    if (in.preloaded) {
        for (const ChatMessage &m : *in.preloaded) {
            if (gone.contains(messageIdentityKey(m)))
                return std::nullopt;
        }
    }
    qsizetype at = 0;
    while (at < shown.size() && !gone.contains(messageIdentityKey(shown.at(at))))
        ++at;
    const qsizetype count = gone.size();
    if (at + count > shown.size())
        return std::nullopt;
    for (qsizetype i = at + 1; i < at + count; ++i) {
        if (!gone.contains(messageIdentityKey(shown.at(i))))
            return std::nullopt;
    }
    DroppedShownRows dropped{at, shown.mid(at, count)};
    shown.remove(at, count);
    for (const QString &k : std::as_const(gone))
        shownKeys.remove(k);
    return dropped;
}

void NewMessageTracker::update(const QString &openKey, const QList<ChatMessage> &shown)
{
    if (openKey != lastShownTarget) {
        lastShownTarget = openKey;
        scrolledAway = false;
        newWhileAway = 0;
        m_newest.reset();
    }
    if (shown.isEmpty())
        return;
    if (scrolledAway) {
        // From the newest end back to the row that was newest before. When that row is gone or
        // changed its id (an echo confirmed it), the rows older than it stop the walk instead.
        int fresh = 0;
        for (qsizetype i = shown.size() - 1; i >= 0; --i) {
            const ChatMessage &m = shown.at(i);
            if (m_newest) {
                if (messageIdentityKey(m) == m_newest->key)
                    break;
                if (m.timestamp < m_newest->when ||
                    (m.timestamp == m_newest->when && m.nick == m_newest->nick &&
                     m.message == m_newest->text))
                    break;
            }
            ++fresh;
        }
        newWhileAway += fresh;
    }
    const ChatMessage &last = shown.constLast();
    m_newest = Newest{messageIdentityKey(last), last.nick, last.message, last.timestamp};
}

bool NewMessageTracker::onScroll(double offset)
{
    if (offset > kAwayOffset) {
        if (scrolledAway)
            return false;
        scrolledAway = true;
        return true;
    }
    if (scrolledAway || newWhileAway > 0) {
        scrolledAway = false;
        newWhileAway = 0;
        return true;
    }
    return false;
}

bool NewMessageTracker::wantsOlderHistory(double offset, double range,
                                          const std::optional<QString> &open)
{
    return range > 0 && offset >= range - kOlderHistoryMargin && open && open->startsWith(u'#');
}
