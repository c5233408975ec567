/*
 * Asks the server for the default channel and gives it a chat at once, without waiting for the
 * answer. Whether it asks depends on the connection, registration and membership state that
 * IRCService keeps. The other bodies here change nothing: those with a result give false or an
 * empty string, and the coroutines complete without waiting.
 */
#include "irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc_socket.h"

void IRCService::joinDefaultChannel()
{
    // Normalised before the tests below, because the closed set and the chats are looked up by
    // this form of the name.
    const QString channel = normalizeChannel(m_network.defaultChannel);
    // Being in the channel already ends the call too, so a repeated call sends no second JOIN.
    if (!m_isConnected || !isConnectedNow() || !m_isRegistered || m_nick.isEmpty() ||
        m_closedChannels.contains(channel) || isSelfInChannel(channel))
        return;
    sendRaw(QStringLiteral("JOIN ") + channel);
    // A chat left from an earlier connection is kept with its messages and not announced again. A
    // new one is made before the notification, so that a listener can look it up by the key.
    if (!chat(channel)) {
        ensureChat(channel);
        channelListeners.notify(channel);
    }
}

void IRCService::joinChannel(const QString &channel, const std::optional<QString> &key) {}

void IRCService::sendJoin(const QString &channel, const std::optional<QString> &key) {}

void IRCService::addRestoreChannel(const QString &channel) {}

void IRCService::handleJoinRejected(const QString &channel, const QString &reason,
                                    const QString &numeric)
{}

void IRCService::scheduleWhoRefresh(const QString &channel) {}

void IRCService::requestNamesAndTopic(const QString &channel) {}

void IRCService::requestUserMetadata(const QString &target, const QStringList &keys) {}

QCoro::Task<bool> IRCService::waitForConnectionReady()
{
    co_return false;
}

QCoro::Task<bool> IRCService::ensureJoinedChannel(QString channel)
{
    co_return false;
}

QString IRCService::stripFormatting(const QString &text, bool robotCleaning)
{
    return {};
}

void IRCService::onJoin(const IrcLine &l) {}

void IRCService::onPart(const IrcLine &l) {}

void IRCService::onKick(const IrcLine &l) {}

void IRCService::onQuit(const IrcLine &l) {}

void IRCService::onNick(const IrcLine &l) {}

void IRCService::on353(const IrcLine &l) {}

void IRCService::on366(const IrcLine &l) {}

void IRCService::on332(const IrcLine &l) {}

void IRCService::onTopic(const IrcLine &l) {}

void IRCService::onInvite(const IrcLine &l) {}

void IRCService::onMode(const IrcLine &l) {}

void IRCService::on324(const IrcLine &l) {}

void IRCService::on367(const IrcLine &l) {}

void IRCService::on005(const IrcLine &l) {}

void IRCService::onJoinAutoConfirm(const QString &channel) {}

void IRCService::addMembershipLine(const QString &chat, const QString &nick, const QString &text,
                                   bool withId)
{}

void IRCService::scheduleJoinerWhois(const QString &nick) {}
