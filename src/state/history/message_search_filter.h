#pragma once

#include "base/timestamp.h"
#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <optional>

// The filters of the message search screen: a search text, a nick and the range "Desde" /
// "Hasta". Empty texts and unset bounds do not filter; the bounds are inclusive.
struct MessageSearchFilter
{
    QString text; // in the message text, the nick or the chat name, ignoring case
    QString nick; // in the sender's nick, ignoring case
    std::optional<Timestamp> from;
    std::optional<Timestamp> to;

    bool isEmpty() const { return text.isEmpty() && nick.isEmpty() && !from && !to; }

    // Choosing a start after the current end clears the end, and an end before the current
    // start clears the start, so the range is never inverted.
    void setFrom(std::optional<Timestamp> start);
    void setTo(std::optional<Timestamp> end);
};

// The messages that match, in their order; the list itself when the filter is empty.
QList<ChatMessage> filterMessages(const QList<ChatMessage> &messages,
                                  const MessageSearchFilter &filter);
