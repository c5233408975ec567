#pragma once

#include "base/timestamp.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the IRC service knows of one nick from WHOIS, away and operator replies. Treated as an
// immutable value: changes go through copyWith().
struct IRCUser
{
    QString nick;
    std::optional<QString> username;
    std::optional<QString> host;
    std::optional<QString> realname;
    std::optional<QString> server;
    std::optional<QString> serverInfo;
    std::optional<int> idleSeconds;
    std::optional<Timestamp> signonTime;
    QStringList channels;
    bool isAway = false;
    std::optional<QString> awayMessage;
    bool isOperator = false;
    std::optional<QString> operatorInfo;
    bool isSecure = false;

    explicit IRCUser(QString nick);

    // The fields copyWith() may replace; an unset field keeps the old value.
    struct Changes
    {
        std::optional<QString> server = std::nullopt;
        std::optional<QString> serverInfo = std::nullopt;
        std::optional<int> idleSeconds = std::nullopt;
        std::optional<Timestamp> signonTime = std::nullopt;
        std::optional<QStringList> channels = std::nullopt;
        std::optional<bool> isAway = std::nullopt;
        std::optional<QString> awayMessage = std::nullopt;
        std::optional<bool> isOperator = std::nullopt;
        std::optional<QString> operatorInfo = std::nullopt;
        std::optional<bool> isSecure = std::nullopt;
    };
    // nick, username, host and realname are always kept.
    IRCUser copyWith(const Changes &changes) const;

    bool operator==(const IRCUser &) const = default;
};
