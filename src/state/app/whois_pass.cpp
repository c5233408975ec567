/*
 * Works out how fast and how many members a WHOIS pass may ask about, and lists the candidates
 * from the current channel.
 */
#include "state/app/whois_pass.h"

#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"

#include <algorithm>

namespace WhoisPass {

int paceMs(const IRCService &irc, int stepMs)
{
    return std::max({stepMs, irc.timings().throttleIntervalMs, 1});
}

int budget(int periodMs, int paceMs)
{
    // With a period of 60000 and a pace of 2000 this gives 30000 / 2000 = 15. The inner max keeps
    // a zero pace from dividing by zero.
    return std::max(1, (periodMs / 2) / std::max(paceMs, 1));
}

bool askable(const QString &nick)
{
    // A space would split the parameter, and a leading colon would mark a trailing one.
    return !nick.isEmpty() && !nick.contains(u' ') && !nick.startsWith(u':') &&
           !IrcCodec::hasLineBreakOrNul(nick);
}

QStringList currentMembers(const IRCService &irc)
{
    const std::optional<QString> current = irc.currentChannel();
    if (!current || !irc.isConnected())
        return {};
    const ChatChannel *chat = irc.chat(*current);
    if (!chat)
        chat = irc.chat(current->toLower());
    if (!chat)
        return {};
    const QString own = irc.nick().toLower();
    QStringList out;
    for (const QString &member : chat->users) {
        if (member.toLower() != own && askable(member))
            out.append(member);
    }
    return out;
}

} // namespace WhoisPass
