/*
 * Holds the messages together with a lazily built hash from message id to the first position
 * holding it. A look-up builds the hash when it is missing; appends, removals at either end and
 * simple id changes update it, and other changes drop it so that the next look-up starts over.
 * Stored values are position plus m_shift, so trimming the front raises m_shift instead of
 * rewriting each remaining entry. Code that touches m_list has to update or drop the index in the
 * same call, or look-ups return wrong positions.
 */
#include "models/channel_messages.h"

#include <algorithm>

ChannelMessages &ChannelMessages::operator=(const ChannelMessages &other)
{
    if (this != &other) {
        m_list = other.m_list;
        dropIndex();
    }
    return *this;
}

void ChannelMessages::ensureIndex() const
{
    if (m_indexed)
        return;
    m_index.clear();
    m_index.reserve(m_list.size());
    m_shift = 0;
    m_repeats = 0;
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        const std::optional<QString> &id = m_list[i].messageId;
        if (!id)
            continue;
        // The first holder keeps the entry and later ones are only counted: ids a, b, a give a at
        // 0, b at 1 and m_repeats 1.
        if (m_index.contains(*id))
            ++m_repeats;
        else
            m_index.insert(*id, i);
    }
    m_indexed = true;
}

void ChannelMessages::dropIndex() const
{
    m_indexed = false;
    m_index.clear();
    m_shift = 0;
    m_repeats = 0;
}

qsizetype ChannelMessages::indexOfId(const QString &id, qsizetype from) const
{
    ensureIndex();
    const auto it = m_index.constFind(id);
    if (it == m_index.constEnd())
        return -1;
    // An entry stored as 7 while m_shift is 2 means position 5 now.
    const qsizetype first = qsizetype(it.value() - m_shift);
    if (first >= from)
        return first;
    // The one holder lies before `from`, so there is nothing to scan for.
    if (m_repeats == 0)
        return -1;
    for (qsizetype i = std::max(from, first + 1); i < m_list.size(); ++i) {
        if (m_list[i].messageId == id)
            return i;
    }
    return -1;
}

void ChannelMessages::indexAppended()
{
    if (!m_indexed)
        return;
    const std::optional<QString> &id = m_list.constLast().messageId;
    if (!id)
        return;
    if (m_index.contains(*id))
        ++m_repeats;
    else
        m_index.insert(*id, m_list.size() - 1 + m_shift);
}

// n must not exceed the list size. The index is adjusted before the list shrinks, because the ids
// and positions are still read from it.
void ChannelMessages::removeFront(qsizetype n)
{
    if (m_indexed) {
        for (qsizetype i = 0; i < n; ++i) {
            const std::optional<QString> &id = m_list[i].messageId;
            if (!id)
                continue;
            // Taken in order, so this is the first holder: a later one takes its place.
            const auto it = m_index.find(*id);
            qsizetype next = -1;
            for (qsizetype j = i + 1; m_repeats > 0 && j < m_list.size(); ++j) {
                if (m_list[j].messageId == id) {
                    next = j;
                    break;
                }
            }
            if (next < 0) {
                m_index.erase(it);
            } else {
                // m_shift has its old value here, matching the untrimmed list. If next is itself
                // below n, a later round of the loop moves the entry on again.
                it.value() = next + m_shift;
                --m_repeats;
            }
        }
        m_shift += n;
    }
    m_list.remove(0, n);
}

void ChannelMessages::removeBack()
{
    const qsizetype last = m_list.size() - 1;
    if (m_indexed) {
        if (const std::optional<QString> &id = m_list[last].messageId) {
            const auto it = m_index.find(*id);
            // An entry pointing at the last message means no earlier one holds the id; otherwise
            // only a repeat goes away.
            if (it.value() - m_shift == last)
                m_index.erase(it);
            else
                --m_repeats;
        }
    }
    m_list.removeLast();
}

void ChannelMessages::idChanged(qsizetype i, const std::optional<QString> &before)
{
    if (!m_indexed)
        return;
    const std::optional<QString> &after = m_list[i].messageId;
    if (before == after)
        return;
    // Without repeats the message held its old id alone; a new id nobody holds is simply
    // moved over. Anything else is rare enough to build the index again.
    if (m_repeats == 0 && (!after || !m_index.contains(*after))) {
        if (before)
            m_index.remove(*before);
        if (after)
            m_index.insert(*after, i + m_shift);
        return;
    }
    dropIndex();
}

bool ChannelMessages::add(const ChatMessage &message, qsizetype cap)
{
    if (message.messageId && containsId(*message.messageId))
        return false;
    append(message);
    // With a cap of 3 and 3 messages held, the append makes 4 and one leaves from the front.
    const qsizetype excess = m_list.size() - cap;
    if (excess > 0)
        removeFront(excess);
    return true;
}

void ChannelMessages::append(const ChatMessage &message)
{
    m_list.append(message);
    indexAppended();
}

void ChannelMessages::insert(qsizetype i, const ChatMessage &message)
{
    if (i == m_list.size()) {
        append(message);
        return;
    }
    m_list.insert(i, message);
    dropIndex();
}

void ChannelMessages::replace(qsizetype i, const ChatMessage &message)
{
    // Taken as a copy, since the old message is overwritten before idChanged() compares the two
    // ids.
    const std::optional<QString> before = m_list[i].messageId;
    m_list.replace(i, message);
    idChanged(i, before);
}

void ChannelMessages::removeAt(qsizetype i)
{
    remove(i, 1);
}

ChatMessage ChannelMessages::takeAt(qsizetype i)
{
    ChatMessage taken = m_list.at(i);
    remove(i, 1);
    return taken;
}

void ChannelMessages::remove(qsizetype i, qsizetype n)
{
    if (n <= 0)
        return;
    if (i == 0) {
        removeFront(n);
    } else if (i + n == m_list.size()) {
        for (qsizetype k = 0; k < n; ++k)
            removeBack();
    } else {
        // Positions behind the gap change by n while those before it stay, which a single m_shift
        // cannot express.
        m_list.remove(i, n);
        dropIndex();
    }
}

void ChannelMessages::clear()
{
    m_list.clear();
    m_index.clear();
    m_shift = 0;
    m_repeats = 0;
    // An empty hash is exact for an empty list, so the appends that follow keep it current without
    // a rebuild.
    m_indexed = true;
}

ChannelMessages &ChannelMessages::operator=(List messages)
{
    m_list = std::move(messages);
    dropIndex();
    return *this;
}
