#pragma once

#include "models/chat_message.h"

#include <QString>
#include <optional>

// How a message is changed on its way into the stored history.
namespace StoredMessage {

// The message with a password command in its text masked ("identify ***", "PASS ***",
// "/msg NickServ register ***", ...), so no password reaches the history; others unchanged.
ChatMessage masked(const ChatMessage &message);
QString maskedText(const QString &text);

// The message with the nick's reaction added (or removed), `reactions` rebuilt from the nick
// lists; none when nothing changes (already there, or not there to remove).
std::optional<ChatMessage> withReaction(const ChatMessage &message, const QString &emoji,
                                        const QString &nick, bool added);
// The same in place, without copying the message's reaction lists; false when nothing changes.
bool applyReaction(ChatMessage &message, const QString &emoji, const QString &nick, bool added);

} // namespace StoredMessage
