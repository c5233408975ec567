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

// A bouncer replays what it kept with the server's time but without the server's id: a line
// without one that repeats the sender, text and instant of a shown one is that line again.
bool repeatsShownLine(const ChatMessage &line, const ChatMessage &shown)
{
    return line.timestamp == shown.timestamp && line.isSystem == shown.isSystem &&
           line.message == shown.message && line.nick.compare(shown.nick, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<ChatMessage> assembleShownMessages(const ShownMessagesInput &in)
{
    if (!in.open)
        return {};
    const QString key = in.open->trimmed().toLower();
    if (key.isEmpty())
        return {};
    // Run on every change of a busy conversation: no text is built per message here.
    auto isBlocked = [&in](const ChatMessage &m) {
        return !in.blocked.isEmpty() && in.blocked.contains(m.nick.toLower());
    };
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
    QMultiHash<qint64, qsizetype> atInstant;
    atInstant.reserve(kept.size() + preloaded.size());
    auto place = [&](const ChatMessage &m) {
        const QString k = messageIdentityKey(m);
        if (seen.contains(k))
            return;
        if (isLocalMessageId(m.messageId)) {
            for (auto it = atInstant.constFind(m.timestamp.millis());
                 it != atInstant.cend() && it.key() == m.timestamp.millis(); ++it) {
                if (repeatsShownLine(m, shown.at(*it)))
                    return;
            }
        }
        seen.insert(k);
        atInstant.insert(m.timestamp.millis(), shown.size());
        const auto it = lastKept.constFind(k);
        shown.append(it != lastKept.cend() ? kept.at(*it) : m);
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
    for (qsizetype i = from; i < in.messages->size(); ++i) {
        const ChatMessage &m = in.messages->at(i);
        if (QStringView(m.channel).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (!in.blocked.isEmpty() && in.blocked.contains(m.nick.toLower()))
            continue;
        const QString k = messageIdentityKey(m);
        if (shownKeys.contains(k) || addedKeys.contains(k))
            return std::nullopt;
        // A replayed line goes through the whole assembly, which leaves it out.
        if (isLocalMessageId(m.messageId)) {
            const auto [low, high] = std::equal_range(
                shown.cbegin(), shown.cend(), m, [](const ChatMessage &a, const ChatMessage &b) {
                    return a.timestamp < b.timestamp;
                });
            if (std::any_of(low, high,
                            [&m](const ChatMessage &s) { return repeatsShownLine(m, s); }))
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
        if (!in.blocked.isEmpty() && in.blocked.contains(m.nick.toLower()))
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

void NewMessageTracker::update(const QString &openKey, int shownCount)
{
    if (openKey != lastShownTarget) {
        lastShownTarget = openKey;
        scrolledAway = false;
        newWhileAway = 0;
    }
    if (scrolledAway) {
        if (seenCount < shownCount)
            newWhileAway = shownCount - seenCount;
    } else {
        seenCount = shownCount;
    }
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
