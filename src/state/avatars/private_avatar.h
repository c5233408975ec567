#pragma once

#include "models/chat_channel.h"
#include "models/chat_message.h"
#include "models/robot_rules.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// The nick as the network writes it: the first channel member entry equal to it ignoring case,
// else the sender of the first message the user got from it in private, else as given. Built
// once over the channels and messages, then answered without scanning.
class NickCaseIndex
{
public:
    void rebuild(const QMap<QString, ChatChannel> &channels, const QList<ChatMessage> &messages);
    QString resolveNickCase(const QString &nick) const;

private:
    QHash<QString, QString> m_members;
    QHash<QString, QString> m_privateSenders;
};

// What the avatar at the start of a private chat's sidebar row is given.
struct PrivateAvatar
{
    QString nick;
    bool robot = false;
    std::optional<QString> robotIcon;
    quint32 from = 0;
    quint32 to = 0;
    quint32 shadow = 0;
    std::optional<quint32> border; // 1.5 wide
    double size = 40;
    bool operator==(const PrivateAvatar &) const = default;
};

// colourOf gives a person's nick colour (opaque ARGB).
PrivateAvatar buildPrivateAvatar(const QString &conversation, const NickCaseIndex &index,
                                 const QList<RobotEntry> &robots, const QString &roleRobotIcon,
                                 const std::function<quint32(const QString &)> &colourOf);
