#pragma once

#include <QString>
#include <QStringList>

class IRCService;

// What the client's own WHOIS passes over a channel share: which members they may ask about,
// and how many one pass may ask so it stays within what the throttle carries.
namespace WhoisPass {

// The pass's own pace, never faster than the throttle lets lines out.
int paceMs(const IRCService &irc, int stepMs);
// What the throttle carries in half the period at that pace (at least one).
int budget(int periodMs, int paceMs);
// A member name that goes into a command as one parameter, nothing more.
bool askable(const QString &nick);
// The current channel's members in order, without the own nick and names unfit for a command;
// empty when offline or without a current channel.
QStringList currentMembers(const IRCService &irc);

} // namespace WhoisPass
