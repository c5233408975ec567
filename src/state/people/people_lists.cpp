/*
 * Builds the rows of the member and who dialogs from the service's records, and finds the
 * conversation they belong to. The row builders copy texts into plain structs, while the
 * conversation lookup returns a pointer into the service's own data.
 */
#include "people_lists.h"

#include "services/irc/irc_service.h"

namespace PeopleLists {

QString roleColour(const QString &prefix)
{
    // The tests run from the strongest sign down, so "+@" gets the colour of "@" wherever the
    // signs stand.
    if (prefix.contains(u'@'))
        return QStringLiteral("#F44336");
    if (prefix.contains(u'&'))
        return QStringLiteral("#9C27B0");
    if (prefix.contains(u'%'))
        return QStringLiteral("#FF9800");
    if (prefix.contains(u'+'))
        return QStringLiteral("#4CAF50");
    return QStringLiteral("#2196F3");
}

QList<MemberRow> memberRows(const ChatChannel &channel)
{
    QList<MemberRow> rows;
    for (const QString &nick : channel.users) {
        const QString prefix = channel.userPrefix(nick).value_or(QString());
        // Without a prefix the colour stays empty; the colour function would answer its fallback
        // blue.
        rows.append({nick, prefix, prefix.isEmpty() ? QString() : roleColour(prefix)});
    }
    return rows;
}

const ChatChannel *findConversation(const IRCService &service, const QString &name)
{
    for (auto it = service.channels().cbegin(); it != service.channels().cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return service.chat(name.toLower());
}

QList<WhoRow> whoRows(const QList<WhoEntry> &entries)
{
    QList<WhoRow> rows;
    rows.reserve(entries.size());
    for (const WhoEntry &e : entries) {
        // Codes are stripped before trimming, because a code in front of a blank would hide that
        // blank from the trim.
        rows.append({IRCService::stripFormatting(e.nick), e.username + u'@' + e.host,
                     IRCService::stripFormatting(e.realname).trimmed(), e.status});
    }
    return rows;
}

} // namespace PeopleLists
