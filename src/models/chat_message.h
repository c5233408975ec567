#pragma once

#include "base/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One line of a conversation, and the unit of the stored message history. Treated as an
// immutable value: changes go through copyWith(), which builds a new message.
struct ChatMessage
{
    // A peer cannot grow one message without bound: at most this many distinct emoji, and this
    // many reactions over all of them; further ones are ignored.
    static constexpr qsizetype kMaxReactionEmoji = 24;
    static constexpr qsizetype kMaxReactionUsers = 512;

    QString nick;
    QString channel;
    QString message; // IRC control characters included
    Timestamp timestamp;
    bool isSystem = false;
    bool isPending = false;
    std::optional<QString> pendingId;
    std::optional<int> delaySeconds;
    bool isAction = false;
    std::optional<QString> messageId;
    bool isEdited = false;
    std::optional<Timestamp> editedAt;
    std::optional<QString> replyToMessageId;
    QMap<QString, int> reactions;
    // Emoji -> nicks that reacted; each list holds a nick at most once, in the order they came.
    QMap<QString, QStringList> reactionUsers;
    bool isPinned = false;
    std::optional<Timestamp> pinnedAt;
    std::optional<QString> pinnedBy;
    std::optional<Timestamp> expiresAt;
    QMap<QString, Timestamp> readBy;

    ChatMessage(QString nick, QString channel, QString message, Timestamp timestamp);

    // The fields copyWith() may replace; an unset field keeps the old value.
    struct Changes
    {
        std::optional<QString> message = std::nullopt;
        std::optional<bool> isPending = std::nullopt;
        std::optional<int> delaySeconds = std::nullopt;
        std::optional<QString> messageId = std::nullopt;
        std::optional<bool> isEdited = std::nullopt;
        std::optional<Timestamp> editedAt = std::nullopt;
        std::optional<QMap<QString, int>> reactions = std::nullopt;
        std::optional<QMap<QString, QStringList>> reactionUsers = std::nullopt;
        std::optional<bool> isPinned = std::nullopt;
        std::optional<Timestamp> pinnedAt = std::nullopt;
        std::optional<QString> pinnedBy = std::nullopt;
        std::optional<Timestamp> expiresAt = std::nullopt;
        std::optional<QMap<QString, Timestamp>> readBy = std::nullopt;
    };
    // nick, channel, timestamp, isSystem, pendingId, isAction and replyToMessageId are always
    // kept. No change can clear an optional field back to none.
    ChatMessage copyWith(const Changes &changes) const;

    // Adds or removes the nick's reaction in place, keeping `reactions` equal to the list
    // sizes; false when nothing changes (already there, not there, or a cap reached). The
    // nick is matched as given, or ignoring case with Qt::CaseInsensitive.
    bool addReaction(const QString &emoji, const QString &nick,
                     Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool removeReaction(const QString &emoji, const QString &nick,
                        Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Reactions over all emoji.
    qsizetype reactionTotal() const;

    // JSON form with times as whole milliseconds since the epoch (floored).
    QJsonObject toJson() const;
    // Appends the compact JSON text of toJson() with the keys in field order (QJsonObject
    // sorts its keys). This is the form written to history files.
    void writeJson(QByteArray &out) const;
    static QByteArray toJsonArray(const QList<ChatMessage> &messages);

    // Fails (none, with a reason in *error) on a missing or mistyped required field, a mistyped
    // optional one, or a time outside the accepted range.
    static std::optional<ChatMessage> fromJson(const QJsonObject &json, QString *error = nullptr);

    // The order of messages everywhere: earlier timestamp first; lines of one instant by
    // their id (lines without one first), so every list puts them alike.
    static bool earlierThan(const ChatMessage &a, const ChatMessage &b)
    {
        if (a.timestamp != b.timestamp)
            return a.timestamp < b.timestamp;
        if (!a.messageId || !b.messageId)
            return !a.messageId && b.messageId;
        return *a.messageId < *b.messageId;
    }

    bool operator==(const ChatMessage &) const = default;
};

// Sorts by earlierThan; messages it holds equal keep their relative order.
void sortByTime(QList<ChatMessage> &messages);

// A local message id: "msg_<ms since epoch>_<µs since epoch>", from two clock readings.
QString generateMessageId();
// Whether the id is missing or one of ours from generateMessageId(): a server's msgid
// replaces it on our echoes.
bool isLocalMessageId(const std::optional<QString> &id);
