#include "state/messages/message_visibility.h"

namespace MessageVisibility {

namespace {
bool isNickService(const QString &name)
{
    return name.compare(u"nickserv", Qt::CaseInsensitive) == 0 ||
           name.compare(u"nick", Qt::CaseInsensitive) == 0;
}
} // namespace

bool isMessageVisible(const ChatMessage &message, const QSet<QString> &ignoredLower)
{
    if (!ignoredLower.isEmpty() && ignoredLower.contains(message.nick.toLower()))
        return false;
    return message.channel.startsWith(u'#') ||
           !(isNickService(message.nick) || isNickService(message.channel));
}

QList<ChatMessage> visibleOnly(const QList<ChatMessage> &messages,
                               const QSet<QString> &ignoredLower)
{
    // The usual case, a channel with nobody ignored, keeps the shared list.
    if (ignoredLower.isEmpty() &&
        std::all_of(messages.cbegin(), messages.cend(),
                    [](const ChatMessage &m) { return m.channel.startsWith(u'#'); }))
        return messages;
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const ChatMessage &m : messages) {
        if (isMessageVisible(m, ignoredLower))
            out.append(m);
    }
    return out;
}

} // namespace MessageVisibility
