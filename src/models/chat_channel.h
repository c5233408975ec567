#pragma once

#include "models/ban_entry.h"
#include "models/chat_message.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The state of one channel or private conversation, owned by the IRC service's chat map.
struct ChatChannel
{
    static constexpr qsizetype kMaxMessages = 1000;

    QString name;
    QList<ChatMessage> messages; // oldest first, at most kMaxMessages after addMessage()
    QStringList users;           // in the order they were added
    QMap<QString, QString> userHosts;
    QMap<QString, QString> userPrefixes; // nick -> "+", "@", "%", "!" or "&"
    std::optional<QString> topic;        // empty text when the server sent an empty topic
    QStringList extraNames;
    QSet<QString> modes; // mode letters ("i", "m", "k", ...)
    std::optional<QString> key;
    std::optional<int> limit;
    QList<BanEntry> bans;

    explicit ChatChannel(QString name);

    // Ignores a message whose id is already held; otherwise appends it, dropping the oldest
    // messages beyond kMaxMessages.
    void addMessage(const ChatMessage &message);

    // Lists the nick unless it is already listed in any case, then stores the given host and
    // prefix under the listed form.
    void addUser(const QString &nick, std::optional<QString> host = {},
                 std::optional<QString> prefix = {});

    // The prefix stored under the nick, falling back to a key equal to it ignoring case.
    std::optional<QString> userPrefix(const QString &nick) const;

    // Replaces the ban with the same mask (ignoring case), else appends.
    void addBan(const BanEntry &entry);

    // An independent channel with equal contents.
    ChatChannel copy() const;

    bool operator==(const ChatChannel &) const = default;
};
