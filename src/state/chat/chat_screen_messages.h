#pragma once

#include "base/timestamp.h"
#include "models/chat_message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Which messages the open conversation shows: its live messages merged with the stored lines
// preloaded for it, without blocked senders and without duplicates, in time order
// (ChatMessage::earlierThan).

// The message id, else "<conversation>_<nick>_<text>_<ms>".
QString messageIdentityKey(const ChatMessage &message);

struct ShownMessagesInput
{
    std::optional<QString> open;
    const QList<ChatMessage> *messages = nullptr;  // all, in stored order
    const QList<ChatMessage> *preloaded = nullptr; // the open conversation's stored lines
    QSet<QString> blocked;                         // lower-cased
    bool showJoinPart = true;    // the service's join, part and quit lines
    bool showNickChanges = true; // its nick change lines
};

// A line the list leaves out: from a blocked nick, or a membership line the user hid.
bool isLeftOut(const ShownMessagesInput &input, const ChatMessage &message);

QList<ChatMessage> assembleShownMessages(const ShownMessagesInput &input);

// Merges the messages of input.messages from `from` on into `shown` (the list
// assembleShownMessages gave for the input before they came, `shownKeys` its identity keys)
// as a new assembly would place them, so it need not run again for them. The position of the
// first row that changed (shown.size() when none did); none, and nothing changed, when the
// assembly must run: a line takes the place of one shown or goes more than kMergeDepth rows
// above the newest.
constexpr qsizetype kMergeDepth = 64;
std::optional<qsizetype> mergeAppendedShownMessages(const ShownMessagesInput &input,
                                                    qsizetype from, QList<ChatMessage> &shown,
                                                    QSet<QString> &shownKeys);

// Drops from `shown` (and `shownKeys`) the rows of messages the store cut from its oldest end
// (`trimmed`, taken from input.messages before it), when a new assembly would drop just those:
// where those rows were and the rows, oldest first; none, and nothing changed, when the
// assembly must run (a cut message without an id, one `stillHeld` by id or preloaded, or rows
// that went not being next to each other).
struct DroppedShownRows
{
    qsizetype at = 0;
    QList<ChatMessage> rows;
};
std::optional<DroppedShownRows>
dropTrimmedShownMessages(const ShownMessagesInput &input, const QList<ChatMessage> &trimmed,
                         const std::function<bool(const QString &)> &stillHeld,
                         QList<ChatMessage> &shown, QSet<QString> &shownKeys);

// Whether the user has scrolled away from the newest message and how many arrived since.
// Rows are counted as they come below the newest one seen, not by the size of the list: a full
// list drops its oldest rows as new ones come, and older history may be added above.
struct NewMessageTracker
{
    static constexpr double kAwayOffset = 24;
    static constexpr double kOlderHistoryMargin = 200;

    QString lastShownTarget;
    bool scrolledAway = false;
    int newWhileAway = 0;

    // After each assembly of the shown list.
    void update(const QString &openKey, const QList<ChatMessage> &shown);
    // A scroll to `offset` from the newest end; true when the state changed.
    bool onScroll(double offset);
    // Whether a scroll at `offset` of `range` asks for older history of a channel.
    static bool wantsOlderHistory(double offset, double range, const std::optional<QString> &open);

private:
    // The newest row at the last update.
    struct Newest
    {
        QString key;
        QString nick;
        QString text;
        Timestamp when;
    };
    std::optional<Newest> m_newest;
};
