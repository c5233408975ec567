#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>

// Which messages of a conversation are drawn at all.
namespace MessageVisibility {

// Hidden: a sender on the ignore list (nicks in lower case). The nick service's answers are
// shown like anyone's: they are often all the user learns of a REGISTER or an identify.
bool isMessageVisible(const ChatMessage &message, const QSet<QString> &ignoredLower);

// The messages that are drawn, in order.
QList<ChatMessage> visibleOnly(const QList<ChatMessage> &messages,
                               const QSet<QString> &ignoredLower);

} // namespace MessageVisibility
