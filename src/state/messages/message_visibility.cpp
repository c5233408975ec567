/*
 * Filters messages by their sender against a set of ignored nicks. Only the message's nick is
 * lower-cased here, so the caller must supply the set in lower case, or an entry such as "Ana"
 * would never match.
 */
#include "state/messages/message_visibility.h"

namespace MessageVisibility {

bool isMessageVisible(const ChatMessage &message, const QSet<QString> &ignoredLower)
{
    return ignoredLower.isEmpty() || !ignoredLower.contains(message.nick.toLower());
}

QList<ChatMessage> visibleOnly(const QList<ChatMessage> &messages,
                               const QSet<QString> &ignoredLower)
{
    // The usual case, nobody ignored, keeps the shared list.
    if (ignoredLower.isEmpty())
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
