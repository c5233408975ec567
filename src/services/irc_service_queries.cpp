/*
 * Gives IRCService empty bodies for its query commands, its numeric reply handlers, and its
 * handlers for batch, metadata, failure and tag messages. A call to any of them returns at once:
 * it sends nothing, emits nothing and leaves the service's state as it was. The order of calls
 * therefore makes no difference here, and an absent optional argument is treated like a present
 * one.
 */
#include "irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc_socket.h"

void IRCService::sendWhois(const QString &nick) {}

void IRCService::sendWho(const QString &channel) {}

void IRCService::requestChatHistoryBefore(const QString &target,
                                          const std::optional<QString> &before)
{}

void IRCService::handleMetadata(const QString &target, const QString &key,
                                const std::optional<QString> &value)
{}

void IRCService::finishHistoryBatch() {}

void IRCService::on311(const IrcLine &l) {}

void IRCService::on312(const IrcLine &l) {}

void IRCService::on313(const IrcLine &l) {}

void IRCService::on317(const IrcLine &l) {}

void IRCService::on318(const IrcLine &l) {}

void IRCService::on319(const IrcLine &l) {}

void IRCService::on671(const IrcLine &l) {}

void IRCService::on301(const IrcLine &l) {}

void IRCService::on305(const IrcLine &l) {}

void IRCService::on306(const IrcLine &l) {}

void IRCService::on321(const IrcLine &l) {}

void IRCService::on322(const IrcLine &l) {}

void IRCService::on323(const IrcLine &l) {}

void IRCService::on352(const IrcLine &l) {}

void IRCService::on315(const IrcLine &l) {}

void IRCService::onBatch(const IrcLine &l) {}

void IRCService::onMetadataLine(const IrcLine &l) {}

void IRCService::on760(const IrcLine &l) {}

void IRCService::on766(const IrcLine &l) {}

void IRCService::onMetadataLog(const IrcLine &l) {}

void IRCService::on774(const IrcLine &l) {}

void IRCService::onFail(const IrcLine &l) {}

void IRCService::onTagmsg(const IrcLine &l) {}
