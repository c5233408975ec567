/*
 * Edits a message's reactions in place, builds changed copies of a message, and makes and
 * recognises the ids given to lines that have no server id. Both reaction methods work on
 * `reactionUsers` first and then set the count in `reactions` from the list's size, so the lists
 * lead and the counts follow. The id maker shares one atomic counter over the whole process, and
 * the id check accepts exactly the shape it prints.
 */
#include "chat_message.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

ChatMessage::ChatMessage(QString nick, QString channel, QString message, Timestamp timestamp)
    : nick(std::move(nick))
    , channel(std::move(channel))
    , message(std::move(message))
    , timestamp(timestamp)
{}

bool ChatMessage::addReaction(const QString &emoji, const QString &nick, Qt::CaseSensitivity cs)
{
    if (emoji.isEmpty() || nick.isEmpty())
        return false;
    auto it = reactionUsers.find(emoji);
    if (it == reactionUsers.end()) {
        // The emoji cap stops only a new emoji; with 24 held, one already there can still gain
        // nicks.
        if (reactionUsers.size() >= kMaxReactionEmoji)
            return false;
    } else if (it->contains(nick, cs)) {
        return false;
    }
    // The lists stay short under the cap, so the look-up above is bounded too.
    if (reactionTotal() >= kMaxReactionUsers)
        return false;
    // The entry is made only after both caps have passed, so a refused reaction leaves no emoji
    // with an empty list.
    if (it == reactionUsers.end())
        it = reactionUsers.insert(emoji, {});
    it->append(nick);
    reactions.insert(emoji, int(it->size()));
    return true;
}

bool ChatMessage::removeReaction(const QString &emoji, const QString &nick, Qt::CaseSensitivity cs)
{
    const auto it = reactionUsers.find(emoji);
    if (it == reactionUsers.end())
        return false;
    // Ignoring case, this can drop several entries at once: "Ana" and "ana" both go for "ANA".
    const qsizetype removed =
        it->removeIf([&](const QString &n) { return n.compare(nick, cs) == 0; });
    if (removed == 0)
        return false;
    // An emoji without nicks leaves both maps, so no count of 0 remains.
    if (it->isEmpty()) {
        reactionUsers.erase(it);
        reactions.remove(emoji);
    } else {
        reactions.insert(emoji, int(it->size()));
    }
    return true;
}

qsizetype ChatMessage::reactionTotal() const
{
    qsizetype total = 0;
    for (const QStringList &nicks : reactionUsers)
        total += nicks.size();
    return total;
}

ChatMessage ChatMessage::copyWith(const Changes &changes) const
{
    ChatMessage copy = *this;
    if (changes.message)
        copy.message = *changes.message;
    if (changes.isPending)
        copy.isPending = *changes.isPending;
    if (changes.delaySeconds)
        copy.delaySeconds = changes.delaySeconds;
    if (changes.messageId)
        copy.messageId = changes.messageId;
    if (changes.isEdited)
        copy.isEdited = *changes.isEdited;
    if (changes.editedAt)
        copy.editedAt = changes.editedAt;
    if (changes.reactions)
        copy.reactions = *changes.reactions;
    if (changes.reactionUsers) {
        // Callers build these maps by hand; keep each nick list a set.
        copy.reactionUsers = *changes.reactionUsers;
        for (QStringList &nicks : copy.reactionUsers)
            nicks.removeDuplicates();
    }
    if (changes.isPinned)
        copy.isPinned = *changes.isPinned;
    if (changes.pinnedAt)
        copy.pinnedAt = changes.pinnedAt;
    if (changes.pinnedBy)
        copy.pinnedBy = changes.pinnedBy;
    if (changes.expiresAt)
        copy.expiresAt = changes.expiresAt;
    if (changes.readBy)
        copy.readBy = *changes.readBy;
    return copy;
}

void sortByTime(QList<ChatMessage> &messages)
{
    std::stable_sort(messages.begin(), messages.end(), ChatMessage::earlierThan);
}

QString generateMessageId()
{
    // One clock reading and one allocation: every incoming line without a server id takes one.
    // Two ids made within one microsecond would be one, and a chat keeps one message per id:
    // the later one takes the next free microsecond.
    static std::atomic<qint64> last{0};
    qint64 us = Timestamp::now().micros();
    qint64 previous = last.load(std::memory_order_relaxed);
    do {
        // With `last` at 1000 and the clock at 1000 or behind, the id takes 1001. A failed
        // exchange reloads `previous`, and the maximum is taken again.
        us = std::max(us, previous + 1);
    } while (!last.compare_exchange_weak(previous, us, std::memory_order_relaxed));
    const Timestamp now = Timestamp::fromMicros(us);
    // The longest text is 4 + 20 + 1 + 20 characters and the terminator, 46 bytes.
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "msg_%lld_%lld",
                                static_cast<long long>(now.millis()),
                                static_cast<long long>(now.micros()));
    return QString::fromLatin1(buffer, n);
}

bool isLocalMessageId(const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return true;
    // "msg_<digits>_<digits>", checked on every incoming line: a scan, not a pattern.
    const QStringView v(*id);
    if (!v.startsWith(u"msg_"))
        return false;
    // "msg_12_34" gives cut 6 and the parts "12" and "34". Without a second underscore cut is -1,
    // and the test below stops before slicing.
    const qsizetype cut = v.indexOf(u'_', 4);
    auto digits = [](QStringView d) {
        return !d.isEmpty() &&
               std::all_of(d.begin(), d.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    return cut > 0 && digits(v.sliced(4, cut - 4)) && digits(v.sliced(cut + 1));
}
