/*
 * Builds a user from its nick and derives changed copies, leaving the source object as it was.
 */
#include "irc_user.h"

IRCUser::IRCUser(QString nick)
    : nick(std::move(nick))
{}

IRCUser IRCUser::copyWith(const Changes &changes) const
{
    IRCUser copy = *this;
    if (changes.server)
        copy.server = changes.server;
    if (changes.serverInfo)
        copy.serverInfo = changes.serverInfo;
    if (changes.idleSeconds)
        copy.idleSeconds = changes.idleSeconds;
    if (changes.signonTime)
        copy.signonTime = changes.signonTime;
    // The target is no optional here, so the value is unwrapped; an empty list that is set clears
    // the channels.
    if (changes.channels)
        copy.channels = *changes.channels;
    if (changes.isAway)
        copy.isAway = *changes.isAway;
    // Kept when only isAway changes: an unset optional never empties a field.
    if (changes.awayMessage)
        copy.awayMessage = changes.awayMessage;
    if (changes.isOperator)
        copy.isOperator = *changes.isOperator;
    if (changes.operatorInfo)
        copy.operatorInfo = changes.operatorInfo;
    if (changes.isSecure)
        copy.isSecure = *changes.isSecure;
    return copy;
}
