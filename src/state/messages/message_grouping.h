#pragma once

#include "models/app_enums.h"
#include "models/chat_message.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// How each row of a conversation relates to its neighbours, worked out in one pass before the
// list is drawn: sender groups, folded runs of joins and departures, and day separators.
struct MessageGroupInfo
{
    bool continuesGroup = false;   // the sender header is left out
    bool hidden = false;           // folded into a later line of its run: no row at all
    int collapsedCount = 1;        // different users in the run this line belongs to
    std::optional<QDate> dayStart; // a separator for this date goes above the row

    bool operator==(const MessageGroupInfo &) const = default;
};

namespace MessageGrouping {

// From the lower-cased text, with or without accents: "se unió" is a join, "ya no está
// conectado" a departure, anything else other.
SystemCategory systemLineKind(const QString &text);

// One entry per message, by position. Messages in time order, duplicates already removed.
QList<MessageGroupInfo> computeGroupInfo(const QList<ChatMessage> &messages,
                                         bool foldJoinsAndDepartures, bool groupMessages);

// A day separator on a hidden row would never be drawn: it moves to the next row that is
// shown (the visible line of the run).
void moveDayStartsOffHiddenRows(QList<MessageGroupInfo> &info);

// The stable key of a message: its id, else channel, nick, text and the time in whole
// milliseconds joined by "_".
QString messageKey(const ChatMessage &message);

// The list with each messageKey once, at its first position.
QList<ChatMessage> withoutDuplicateKeys(const QList<ChatMessage> &messages);

} // namespace MessageGrouping
