#include "state/history/message_search_filter.h"

void MessageSearchFilter::setFrom(std::optional<Timestamp> start)
{
    from = start;
    if (from && to && *to < *from)
        to.reset();
}

void MessageSearchFilter::setTo(std::optional<Timestamp> end)
{
    to = end;
    if (from && to && *to < *from)
        from.reset();
}

namespace {

// Lower-cases the filter texts once for a whole list.
struct PreparedFilter
{
    explicit PreparedFilter(const MessageSearchFilter &f)
        : text(f.text.toLower())
        , nick(f.nick.toLower())
        , from(f.from)
        , to(f.to)
    {}

    bool matches(const ChatMessage &m) const
    {
        if (from && m.timestamp < *from)
            return false;
        if (to && *to < m.timestamp)
            return false;
        if (!nick.isEmpty() && !m.nick.toLower().contains(nick))
            return false;
        if (!text.isEmpty() && !m.message.toLower().contains(text) &&
            !m.nick.toLower().contains(text) && !m.channel.toLower().contains(text))
            return false;
        return true;
    }

    QString text;
    QString nick;
    std::optional<Timestamp> from;
    std::optional<Timestamp> to;
};

} // namespace

QList<ChatMessage> filterMessages(const QList<ChatMessage> &messages,
                                  const MessageSearchFilter &filter)
{
    if (filter.isEmpty())
        return messages;
    const PreparedFilter prepared(filter);
    QList<ChatMessage> out;
    for (const ChatMessage &m : messages) {
        if (prepared.matches(m))
            out.append(m);
    }
    return out;
}
