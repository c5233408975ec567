/*
 * Holds one conversation as a flat list of rows and turns each change to its messages into the
 * narrowest row signals it can. m_messages and m_items run in parallel by position, and m_keys
 * mirrors the keys of the rows. A change groups the messages, builds rows through makeItem, then
 * lets updateThreads and updateCards fill in what depends on the whole list. Appending and
 * dropping take short paths that regroup only the rows near the change; an append that does not
 * fit falls back to the full comparison in setMessages. Row values are worked out while a
 * RecordScope is open, since m_context.record is otherwise null when a record source is set.
 */
#include "ui/message/message_model.h"

#include "state/chat/mention_match.h"
#include "state/messages/message_row_values.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <algorithm>

// Points m_context.record at the source's record for one change and sets it back to null at the
// end, so no pointer is kept between changes. Without a source it does nothing, and the context
// keeps pointing at the model's own copy. Scopes must not nest: the end of the inner one would
// leave the outer with a null record.
class MessageModel::RecordScope
{
public:
    explicit RecordScope(MessageModel &model)
        : m_model(model)
    {
        if (m_model.m_recordSource)
            m_model.m_context.record = m_model.m_recordSource();
    }
    ~RecordScope()
    {
        if (m_model.m_recordSource)
            m_model.m_context.record = nullptr;
    }

private:
    MessageModel &m_model;
};

MessageModel::MessageModel(QObject *parent)
    : QAbstractListModel(parent)
{}

// Drops the copy and the pointer into it together, so m_context.record cannot outlive what it
// points to. Rows already made keep their values.
void MessageModel::setRecordSource(std::function<const ChatChannel *()> source)
{
    m_recordSource = std::move(source);
    m_record.reset();
    m_context.record = nullptr;
}

// Compares the cached facts of each sender with the record as it is now and rebuilds only the rows
// of the senders that differ. The result can be false even after a change, as the cache may still
// hold senders whose rows are gone.
bool MessageModel::refreshSenders()
{
    if (!m_recordSource || m_senderFacts.isEmpty())
        return false;
    RecordScope scope(*this);
    QSet<QString> changed;
    for (auto it = m_senderFacts.begin(); it != m_senderFacts.end(); ++it) {
        SenderRecordFacts now = MessageRows::senderRecordFacts(it.key(), m_context);
        // The cache is brought up to date first, because makeItem below reads the sender's facts
        // from it and not from the record.
        if (now != *it) {
            *it = std::move(now);
            changed.insert(it.key());
        }
    }
    if (changed.isEmpty())
        return false;
    int first = -1;
    int last = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        MessageRowItem &it = m_items[i];
        if (!changed.contains(it.message.nick))
            continue;
        MessageRowItem fresh = makeItem(it.message, it.group, it.key);
        // makeItem leaves thread and card empty. Neither depends on the sender's facts, so they
        // are carried over; the layout is not, which makes the row be laid out again.
        fresh.thread = it.thread;
        fresh.card = it.card;
        it = std::move(fresh);
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    if (first >= 0) {
        // One span covers all the changed rows. With changes in rows 3 and 9 it reports 3 to 9,
        // including unchanged rows between them.
        Q_EMIT dataChanged(index(first), index(last));
        Q_EMIT rowsChangedSize();
    }
    return first >= 0;
}

int MessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MessageModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which item() gives null.
    const MessageRowItem *it = item(index.row());
    if (!it || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return it->message.message;
    case Qt::AccessibleTextRole: {
        // Sender, time and text, as a screen reader announces the row.
        const QString time =
            it->values.timeText.isEmpty()
                ? it->message.timestamp.toLocalDateTime().toString(QStringLiteral("HH:mm"))
                : it->values.timeText;
        QString text = it->message.nick + QStringLiteral(", ") + time + QStringLiteral(": ") +
                       it->message.message;
        if (!it->values.sendStatus.isEmpty())
            text += QStringLiteral(" (") + it->values.sendStatus + u')';
        if (it->mentionsUser)
            text.prepend(QStringLiteral("Te menciona ") + it->message.nick + QStringLiteral(". "));
        // This replaces the text built above, so a card's row is read without the mention prefix
        // or the send status.
        if (it->card) {
            // The card says more than the notice: its title, and its button (Intro presses it).
            text = it->message.nick + QStringLiteral(", ") + time +
                   QStringLiteral(", Registro de Nick: ") + it->card->title + QStringLiteral(". ") +
                   it->message.message;
            if (!it->card->buttonLabel.isEmpty())
                text +=
                    QStringLiteral(". Botón ") + it->card->buttonLabel + QStringLiteral(" (Intro)");
        }
        return text;
    }
    case KeyRole:
        return it->key;
    case HiddenRole:
        return it->group.hidden;
    default:
        return {};
    }
}

// The pointer goes into m_items and holds only until the rows next change.
const MessageRowItem *MessageModel::item(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

// Gives null for an index without a model or one that belongs to another kind of model, such as a
// proxy.
const MessageRowItem *MessageModel::itemAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const MessageModel *>(index.model());
    return model ? model->item(index.row()) : nullptr;
}

// The counter starts at 1 while a new row's layoutGeneration is 0, so the two differ from the
// start.
void MessageModel::bumpGeneration()
{
    ++m_generation;
}

// Works in two passes: the first indexes message ids and counts answers, the second gives each row
// its facts. They cannot be merged, as a row's reply count depends on rows further down. With
// notify false no signal is sent; resetMessages and setContext use that because their own signals
// cover the whole list.
void MessageModel::updateThreads(bool notify)
{
    QHash<QString, qsizetype> byId;
    QHash<QString, int> counts;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const ChatMessage &m = m_items[i].message;
        // If two rows carry the same message id, the later one is the one quoted.
        if (m.messageId && !m.messageId->isEmpty())
            byId.insert(*m.messageId, i);
        if (m.replyToMessageId && !m.replyToMessageId->isEmpty())
            ++counts[*m.replyToMessageId];
    }
    int first = -1;
    int last = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        MessageRowItem &it = m_items[i];
        const ChatMessage &m = it.message;
        // Starts empty, so a row where threads are not shown loses the facts it had when they
        // were.
        MessageThreadInfo info;
        const bool shown = !m.channel.startsWith(u'#') || m_context.settings.threadsInChannels;
        if (shown && !m.isSystem) {
            if (m.messageId && !m.messageId->isEmpty())
                info.replyCount = counts.value(*m.messageId);
            const auto answered =
                m.replyToMessageId ? byId.constFind(*m.replyToMessageId) : byId.constEnd();
            // A message that names itself as the one it answers gets no quote.
            if (answered != byId.constEnd() && *answered != i) {
                const ChatMessage &q = m_items[*answered].message;
                const QString text = q.message;
                info.quoteNick = q.nick;
                // Counted in UTF-16 units: a text of 80 stays whole, one of 81 becomes 80 plus the
                // three dots.
                info.quoteText = text.size() > 80 ? text.left(80) + QStringLiteral("...") : text;
                info.quoteEdited = q.isEdited;
                info.quotePinned = q.isPinned;
            }
        }
        if (info == it.thread)
            continue;
        it.thread = info;
        // The quote and the reply count are part of the layout, so the old one no longer fits.
        // Rows with equal facts were skipped above and keep theirs.
        it.layout.reset();
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    if (notify && first >= 0) {
        Q_EMIT dataChanged(index(first), index(last));
        Q_EMIT rowsChangedSize();
    }
}

void MessageModel::updateCards(bool notify)
{
    const QString service = m_context.nickServiceNick;
    // Only the nick service's own conversation holds cards: other lists pay one comparison.
    const bool serviceChat =
        !service.isEmpty() && !m_items.isEmpty() &&
        m_items.first().message.channel.compare(service, Qt::CaseInsensitive) == 0;
    // A list that held cards goes on once more even when it is no longer the service's
    // conversation: `cards` then stays empty and the loop clears the old ones.
    if (!serviceChat && !m_anyCard)
        return;
    QSet<qsizetype> cards;
    if (serviceChat) {
        QList<ChatMessage> messages;
        messages.reserve(m_items.size());
        for (const MessageRowItem &it : std::as_const(m_items))
            messages.append(it.message);
        // Which notices become cards is decided over the list as a whole, so all the messages are
        // handed over.
        cards = NickServiceReplies::cardIndexes(messages, service);
    }
    int first = -1;
    int last = -1;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        MessageRowItem &it = m_items[i];
        std::optional<NickServiceReplies::Card> card;
        if (cards.contains(i))
            card = NickServiceReplies::cardFor(it.message);
        // Compares presence, then title. Once both presences are known to be equal, a missing
        // `card` ends the test before either title is read. A row just rebuilt by makeItem has no
        // card, so it differs here and gets its card back.
        if (card.has_value() == it.card.has_value() && (!card || card->title == it.card->title))
            continue;
        it.card = std::move(card);
        it.layout.reset();
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    m_anyCard = !cards.isEmpty();
    if (notify && first >= 0) {
        Q_EMIT dataChanged(index(first), index(last));
        Q_EMIT rowsChangedSize();
    }
}

// Builds a row from its message, group and the context. Thread facts, card and layout stay empty,
// so a caller either runs updateThreads and updateCards afterwards or copies them from the old
// row. A null key means "work it out"; callers that already have the key pass it to save that
// work. With a record source the caller must hold a RecordScope.
MessageRowItem MessageModel::makeItem(const ChatMessage &message, const MessageGroupInfo &group,
                                      const QString &key) const
{
    MessageRowItem it(message, group, key.isNull() ? MessageGrouping::messageKey(message) : key);
    if (m_recordSource) {
        // Once per sender: the robot rules cost more than the rest of a row's values. Kept
        // true by refreshSenders after each change of the record.
        auto facts = m_senderFacts.constFind(message.nick);
        if (facts == m_senderFacts.cend())
            facts = m_senderFacts.insert(message.nick,
                                         MessageRows::senderRecordFacts(message.nick, m_context));
        it.values = MessageRows::computeValues(message, m_context, &*facts);
    } else {
        it.values = MessageRows::computeValues(message, m_context);
    }
    // Needs the values computed above. Only channel lines written by others can mention the user,
    // so own lines, system lines and private chats skip the text search.
    it.mentionsUser = !message.isSystem && !it.values.isOwn && it.values.isChannel &&
                      isMentioned(message.message, m_context.ownNick, m_context.highlights);
    return it;
}

// Gives one entry per message. The first entry is worked out as if nothing came before it, so
// callers that pass a slice start it one row early and ignore that entry unless the slice begins
// at row 0.
QList<MessageGroupInfo> MessageModel::groupInfo(const QList<ChatMessage> &messages) const
{
    QList<MessageGroupInfo> groups = MessageGrouping::computeGroupInfo(
        messages, m_context.settings.collapseJoinPart, m_context.settings.groupMessages);
    // A radio bot's card names no sender: the bot's next plain line must name it again.
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].continuesGroup
            && RadioBotLines::cardKind(messages[i - 1], m_context.radioBots)
                   != RadioBotLines::CardKind::none)
            groups[i].continuesGroup = false;
    }
    MessageGrouping::moveDayStartsOffHiddenRows(groups);
    return groups;
}

QList<MessageRowItem> MessageModel::buildItems(const QList<ChatMessage> &messages) const
{
    const QList<MessageGroupInfo> groups = groupInfo(messages);
    QList<MessageRowItem> items;
    items.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        items.append(makeItem(messages[i], groups[i]));
    return items;
}

void MessageModel::resetMessages(const QList<ChatMessage> &messages)
{
    RecordScope scope(*this);
    beginResetModel();
    // The cache is by nick alone, and the same nick can have other facts in the new conversation's
    // record.
    m_senderFacts.clear();
    m_messages = MessageGrouping::withoutDuplicateKeys(messages);
    // The old rows are moved, not destroyed, so their layouts are not torn down inside the reset.
    m_retired = std::move(m_items);
    m_items = buildItems(m_messages);
    // Threads and cards are filled in before the reset ends, so views first see finished rows.
    updateThreads(false);
    updateCards(false);
    rememberKeys();
    endResetModel();
    // The model is the timer's context object, so the call is dropped if the model is destroyed
    // first.
    if (!m_retired.isEmpty())
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    Q_EMIT rowsChangedSize();
}

// Compares by key and keeps the rows both lists share at the two ends, replacing what lies
// between. Holding [a b c d] and given [b c d e], it drops row a, finds a common prefix of 3 and
// no suffix, and inserts e at row 3; b, c and d keep their layouts.
void MessageModel::setMessages(const QList<ChatMessage> &incoming)
{
    RecordScope scope(*this);
    const QList<ChatMessage> messages = MessageGrouping::withoutDuplicateKeys(incoming);
    const QList<MessageGroupInfo> groups = groupInfo(messages);
    QList<QString> keys;
    keys.reserve(messages.size());
    for (const ChatMessage &m : messages)
        keys.append(MessageGrouping::messageKey(m));
    m_messages = messages;

    // The oldest rows dropped: the list is capped, so a full conversation loses its first rows
    // as new ones come.
    if (!m_items.isEmpty() && !keys.isEmpty() && m_items.first().key != keys.first()) {
        qsizetype drop = -1;
        // Looks for the new first key in rows 1 to 199 only. If it is not there, as when older
        // history is put in front, nothing is dropped and the comparison below handles the change.
        const qsizetype limit = std::min<qsizetype>(m_items.size(), 200);
        for (qsizetype k = 1; k < limit; ++k) {
            if (m_items[k].key == keys.first()) {
                drop = k;
                break;
            }
        }
        if (drop > 0) {
            beginRemoveRows({}, 0, int(drop) - 1);
            m_items.remove(0, drop);
            endRemoveRows();
        }
    }

    const qsizetype oldCount = m_items.size();
    const qsizetype newCount = messages.size();
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_items[prefix].key == keys[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Bounded by what the prefix left over, so no row is counted in both. From [a b] to [a x b],
    // prefix and suffix are 1 each and x alone is inserted at row 1.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_items[oldCount - 1 - suffix].key == keys[newCount - 1 - suffix])
        ++suffix;

    // Rows with the same key in both lists: changed in place when their content changed.
    int changedFirst = -1;
    int changedLast = -1;
    auto refresh = [&](qsizetype oldRow, qsizetype newRow) {
        MessageRowItem &it = m_items[oldRow];
        const bool sameMessage = it.message == messages[newRow];
        if (sameMessage && it.group == groups[newRow])
            return;
        // The same message in a new group keeps its values and only needs a new layout. A
        // different message under the same key is built anew, and loses its thread and card until
        // the updates near the end.
        if (sameMessage) {
            it.group = groups[newRow];
            it.layout.reset();
        } else {
            it = makeItem(messages[newRow], groups[newRow], keys[newRow]);
        }
        if (changedFirst < 0 || oldRow < changedFirst)
            changedFirst = int(oldRow);
        changedLast = std::max(changedLast, int(oldRow));
    };
    // Prefix rows have the same number in both lists and do not move below, so they can be
    // refreshed before the middle changes.
    for (qsizetype i = 0; i < prefix; ++i)
        refresh(i, i);

    // The middle: removed rows, then inserted rows.
    const qsizetype oldMiddle = oldCount - prefix - suffix;
    const qsizetype newMiddle = newCount - prefix - suffix;
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + oldMiddle - 1));
        m_items.remove(prefix, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(prefix), int(prefix + newMiddle - 1));
        if (prefix == m_items.size()) {
            for (qsizetype i = prefix; i < prefix + newMiddle; ++i)
                m_items.append(makeItem(messages[i], groups[i], keys[i]));
        } else {
            // Inserting above existing rows builds the list once instead of shifting the tail for
            // each new row. The copied rows share their layouts through the shared pointer.
            QList<MessageRowItem> rebuilt;
            rebuilt.reserve(m_items.size() + newMiddle);
            rebuilt.append(m_items.mid(0, prefix));
            for (qsizetype i = prefix; i < prefix + newMiddle; ++i)
                rebuilt.append(makeItem(messages[i], groups[i], keys[i]));
            rebuilt.append(m_items.mid(prefix));
            m_items = std::move(rebuilt);
        }
        endInsertRows();
    }
    // Done after the middle is replaced, when suffix rows stand at their final numbers and the
    // changed span is right for the signal.
    for (qsizetype s = 0; s < suffix; ++s)
        refresh(prefix + newMiddle + s, newCount - suffix + s);

    if (changedFirst >= 0)
        Q_EMIT dataChanged(index(changedFirst), index(changedLast));
    if (oldMiddle > 0 || newMiddle > 0 || changedFirst >= 0)
        Q_EMIT rowsChangedSize();
    // Any added, removed or edited message can change the quote or reply count of a row elsewhere,
    // so both updates look at the whole list.
    updateThreads(true);
    updateCards(true);
    rememberKeys();
    // Without a common suffix the inserted rows are the newest ones. Older history put in front
    // has a suffix and does not bring the newest end into view.
    if (newMiddle > 0 && suffix == 0) {
        const bool ownAdded = std::any_of(m_items.cend() - newMiddle, m_items.cend(),
                                          [](const MessageRowItem &it) { return it.values.isOwn; });
        if (ownAdded)
            Q_EMIT ownRowAppended();
    }
}

// Rebuilds from the rows what appendMessages and dropRows otherwise maintain piece by piece. Only
// here can m_anyReply go back to false; elsewhere it may stay true after the last answer is gone,
// which costs a pass but changes no result.
void MessageModel::rememberKeys()
{
    m_keys.clear();
    m_keys.reserve(m_items.size());
    m_anyReply = false;
    for (const MessageRowItem &it : std::as_const(m_items)) {
        m_keys.insert(it.key);
        m_anyReply =
            m_anyReply || (it.message.replyToMessageId && !it.message.replyToMessageId->isEmpty());
    }
}

// `row` may be one past the last row. For a plain line followed by two system lines, row 3 gives
// 1.
qsizetype MessageModel::systemRunStart(qsizetype row) const
{
    while (row > 0 && m_items[row - 1].message.isSystem)
        --row;
    return row;
}

// Entry i - context belongs to row i: with context 4, row 5 reads groups[1]. `from` must not be
// below `context`, and the caller starts both bounds at -1.
void MessageModel::applyGroups(const QList<MessageGroupInfo> &groups, qsizetype context,
                               qsizetype from, qsizetype to, int &changedFirst, int &changedLast)
{
    for (qsizetype i = from; i < to; ++i) {
        const MessageGroupInfo &g = groups[i - context];
        MessageRowItem &it = m_items[i];
        if (it.group == g)
            continue;
        it.group = g;
        it.layout.reset();
        if (changedFirst < 0)
            changedFirst = int(i);
        changedLast = int(i);
    }
}

// First checks, without touching a row, whether the tail fits at the end. `sound` turns false for
// repeated keys, messages out of time order, a held message outside the newest rows, or lists that
// do not match in size.
void MessageModel::appendMessages(const QList<ChatMessage> &tail)
{
    if (tail.isEmpty())
        return;
    QList<QString> keys;
    keys.reserve(tail.size());
    QSet<QString> tailKeys;
    bool sound = m_messages.size() == m_items.size();
    for (qsizetype i = 0; i < tail.size(); ++i) {
        keys.append(MessageGrouping::messageKey(tail[i]));
        if (tailKeys.contains(keys.last()))
            sound = false;
        tailKeys.insert(keys.last());
        if (i > 0 && ChatMessage::earlierThan(tail[i], tail[i - 1]))
            sound = false;
    }
    // The newest rows that come again in `tail` leave their places for their new ones.
    qsizetype keep = m_items.size();
    while (keep > 0 && tailKeys.contains(m_items[keep - 1].key))
        --keep;
    qsizetype held = 0;
    bool ownAdded = false;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        if (m_keys.contains(keys[i]))
            ++held;
        else
            ownAdded = ownAdded || MessageRows::isOwnMessage(tail[i], m_context);
    }
    // Each held message of the tail must be among the rows about to be removed. With rows [a b c],
    // the tail [c d] gives keep 2 and held 1, which matches 3 - 2; the tail [a d] gives keep 3 and
    // held 1 against 0, and goes to setMessages.
    if (held != m_items.size() - keep)
        sound = false;
    if (sound && keep > 0 && ChatMessage::earlierThan(tail.first(), m_messages[keep - 1]))
        sound = false;
    if (!sound) {
        QList<ChatMessage> all;
        all.reserve(m_messages.size() + tail.size());
        for (const ChatMessage &m : std::as_const(m_messages)) {
            if (!tailKeys.contains(MessageGrouping::messageKey(m)))
                all.append(m);
        }
        // Called before this method opens its own RecordScope, as setMessages opens one. It also
        // sends ownRowAppended where that applies.
        setMessages(all + tail);
        return;
    }
    RecordScope scope(*this);
    if (keep < m_items.size()) {
        beginRemoveRows({}, int(keep), int(m_items.size() - 1));
        // Keys, rows and messages are trimmed together, since rememberKeys does not run on this
        // path.
        for (qsizetype i = keep; i < m_items.size(); ++i)
            m_keys.remove(m_items[i].key);
        m_items.remove(keep, m_items.size() - keep);
        m_messages.remove(keep, m_messages.size() - keep);
        endRemoveRows();
    }
    // A row's grouping looks at the row before it, and a run of joins or departures at the
    // whole run: from the row before the trailing run of system lines on.
    const qsizetype oldCount = m_items.size();
    // With 10 rows of which the last 2 are system lines, start is 8 and context 7. Row 7 only
    // serves as the row before, and the first tail message takes groups[10 - 7], the fourth entry.
    const qsizetype start = systemRunStart(oldCount);
    const qsizetype context = std::max<qsizetype>(start - 1, 0);
    const QList<MessageGroupInfo> groups = groupInfo(m_messages.mid(context) + tail);
    int changedFirst = -1;
    int changedLast = -1;
    applyGroups(groups, context, start, oldCount, changedFirst, changedLast);
    m_messages.append(tail);
    beginInsertRows({}, int(oldCount), int(oldCount + tail.size() - 1));
    for (qsizetype i = 0; i < tail.size(); ++i) {
        m_items.append(makeItem(tail[i], groups[oldCount - context + i], keys[i]));
        m_keys.insert(keys[i]);
        m_anyReply = m_anyReply ||
                     (tail[i].replyToMessageId && !tail[i].replyToMessageId->isEmpty());
    }
    endInsertRows();
    if (changedFirst >= 0)
        Q_EMIT dataChanged(index(changedFirst), index(changedLast));
    Q_EMIT rowsChangedSize();
    // Without an answer in the list no row has a quote or a count, so the pass over all rows is
    // skipped.
    if (m_anyReply)
        updateThreads(true);
    updateCards(true);
    if (ownAdded)
        Q_EMIT ownRowAppended();
}

// All checks come before the first change, so false leaves the model as it was. True also covers
// the case where none of the messages is held.
bool MessageModel::dropRows(const QList<ChatMessage> &gone)
{
    if (m_messages.size() != m_items.size())
        return false;
    QSet<QString> keys;
    keys.reserve(gone.size());
    qsizetype held = 0;
    for (const ChatMessage &m : gone) {
        const QString key = MessageGrouping::messageKey(m);
        // Counts distinct held keys, so repeated or unknown messages in `gone` do not matter. With
        // rows [a b c d], [b c c] gives held 2 starting at row 1 and succeeds; [a c] gives held 2
        // at row 0, meets b and fails.
        if (!keys.contains(key) && m_keys.contains(key))
            ++held;
        keys.insert(key);
    }
    if (held == 0)
        return true;
    qsizetype at = 0;
    while (at < m_items.size() && !keys.contains(m_items[at].key))
        ++at;
    // Checked before the loop below, which reads rows up to at + held - 1.
    if (at + held > m_items.size())
        return false;
    for (qsizetype i = at + 1; i < at + held; ++i) {
        if (!keys.contains(m_items[i].key))
            return false;
    }
    RecordScope scope(*this);
    beginRemoveRows({}, int(at), int(at + held) - 1);
    for (qsizetype i = at; i < at + held; ++i)
        m_keys.remove(m_items[i].key);
    m_items.remove(at, held);
    m_messages.remove(at, held);
    endRemoveRows();
    // The row after them has a new row before it. A row's grouping looks at the row before it
    // and a run of system lines' at the whole run: regroup from the row before the run around
    // the gap up to the first plain line after it.
    const qsizetype start = systemRunStart(at);
    const qsizetype context = std::max<qsizetype>(start - 1, 0);
    // In [p s X s q r], with p, q and r plain and s system lines, dropping X gives at 2, start 1,
    // context 0 and end 4. Both system lines and q are regrouped and r is left alone.
    qsizetype end = at;
    while (end < m_messages.size() && m_messages[end].isSystem)
        ++end;
    end = std::min(end + 1, m_messages.size());
    int changedFirst = -1;
    int changedLast = -1;
    // The range is empty when the newest rows went and no system line stands just above the gap.
    if (start < end)
        applyGroups(groupInfo(m_messages.mid(context, end - context)), context, start, end,
                    changedFirst, changedLast);
    if (changedFirst >= 0)
        Q_EMIT dataChanged(index(changedFirst), index(changedLast));
    Q_EMIT rowsChangedSize();
    if (m_anyReply)
        updateThreads(true);
    updateCards(true);
    return true;
}

// Swaps the context, forgets the facts cached under the old one and makes existing layouts out of
// date. The generation changes even when there are no rows or they are left as they are.
void MessageModel::setContext(const MessageRowContext &context, bool rebuildRows)
{
    if (m_recordSource) {
        m_record.reset();
    } else if (context.record) {
        // The record may change under us: the rows keep their own copy.
        m_record = std::make_shared<ChatChannel>(context.record->copy());
    } else {
        m_record.reset();
    }
    m_context = context;
    // The assignment copied the caller's pointer. It is replaced by the model's own copy, or by
    // null with a record source, until a RecordScope opens.
    m_context.record = m_record.get();
    m_senderFacts.clear();
    bumpGeneration();
    if (m_items.isEmpty() || !rebuildRows)
        return;
    RecordScope scope(*this);
    const QList<MessageGroupInfo> groups = groupInfo(m_messages);
    // Keys are worked out again from the same messages and come out equal, so m_keys stays valid
    // without rememberKeys.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i] = makeItem(m_messages[i], groups[i]);
    updateThreads(false);
    updateCards(false);
    Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
    Q_EMIT rowsChangedSize();
}
