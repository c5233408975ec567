#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QStringList>
#include <functional>

class MessagesNotifier;

// Filters that take private conversations out of the message history.
namespace PrivatePruning {

// Keeps channel messages; drops a private message whose conversation or sender is one of the
// nicks (ignoring case).
std::function<bool(const ChatMessage &)> keepUnlessPrivateWith(const QStringList &nicks);

// The nick service's private traffic (any conversation it wrote in or that is named after it)
// leaves the history, which is saved; returns how many messages went.
qsizetype pruneNickService(MessagesNotifier &messages, const QString &configuredNick);

} // namespace PrivatePruning
