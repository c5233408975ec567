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

// The nick's reaction added (or removed) in place, `reactions` rebuilt from the nick lists;
// false when nothing changes (already there, or not there to remove).
bool applyReaction(ChatMessage &message, const QString &emoji, const QString &nick, bool added);
// The author's new text, marked edited at `at`; false when the nick is not the author (case
// ignored) or the text is already that.
bool applyEdit(ChatMessage &message, const QString &nick, const QString &text, const Timestamp &at);

} // namespace StoredMessage
