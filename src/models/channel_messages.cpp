#include "models/channel_messages.h"

qsizetype ChannelMessages::indexOfId(const QString &id) const
{
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list[i].messageId == id)
            return i;
    }
    return -1;
}

bool ChannelMessages::add(const ChatMessage &message, qsizetype cap)
{
    if (message.messageId && containsId(*message.messageId))
        return false;
    m_list.append(message);
    const qsizetype excess = m_list.size() - cap;
    if (excess > 0)
        m_list.remove(0, excess);
    return true;
}

void ChannelMessages::append(const ChatMessage &message)
{
    m_list.append(message);
}

void ChannelMessages::insert(qsizetype i, const ChatMessage &message)
{
    m_list.insert(i, message);
}

void ChannelMessages::replace(qsizetype i, const ChatMessage &message)
{
    m_list.replace(i, message);
}

void ChannelMessages::removeAt(qsizetype i)
{
    m_list.removeAt(i);
}

ChatMessage ChannelMessages::takeAt(qsizetype i)
{
    return m_list.takeAt(i);
}

void ChannelMessages::remove(qsizetype i, qsizetype n)
{
    m_list.remove(i, n);
}

void ChannelMessages::clear()
{
    m_list.clear();
}

ChannelMessages &ChannelMessages::operator=(List messages)
{
    m_list = std::move(messages);
    return *this;
}
