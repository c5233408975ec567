/*
 * The bodies here change no state and start no timer. The methods with a result answer false
 * whatever they are given, so a caller sees no message made temporary, no nick taken for a service
 * or bot, and no name taken for a server's.
 */
#include "irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc_socket.h"

void IRCService::startTempMessageSweep() {}

void IRCService::stopTempMessageSweep() {}

void IRCService::removeTemporaryMessage(const QString &chat, const QString &messageId) {}

bool IRCService::makeMessageTemporary(const QString &chat, const QString &messageId, int durationMs)
{
    return false;
}

void IRCService::startMaintenanceTimer() {}

void IRCService::stopMaintenanceTimer() {}

void IRCService::runMaintenanceRefresh() {}

void IRCService::startAvatarCheckTimer() {}

void IRCService::stopAvatarCheckTimer() {}

void IRCService::notifyAvatarChangedForHash(const QString &hash) {}

bool IRCService::isServiceOrBotNick(const QString &nick)
{
    return false;
}

bool IRCService::isBot(const QString &nick, const std::optional<QString> &host) const
{
    return false;
}

bool IRCService::looksLikeServerName(const QString &name)
{
    return false;
}
