#pragma once

#include <QString>

// One line of a WHO reply (352).
struct WhoEntry
{
    QString channel;
    QString username;
    QString host;
    QString server;
    QString nick;
    QString status;
    QString realname;
    bool operator==(const WhoEntry &) const = default;
};

// One channel of a LIST reply (322).
struct ChannelListEntry
{
    QString channel;
    int users = 0;
    QString topic;
    bool operator==(const ChannelListEntry &) const = default;
};
