/*
 * Gathers the rules and actions behind the channel tools: who may manage a channel, how modes,
 * bans and limits are read and worded, and figures drawn from the messages. The actions check the
 * typed text where it is free input, pass the request to the service and return a notice to show;
 * an empty optional means nothing was sent. A notice is returned without waiting for the server's
 * answer, so refusals arrive separately through ChannelRefusalWatch, for one channel.
 */
#include "state/channel/channel_tools.h"

#include "services/irc/irc_service.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

ChannelRights channelRightsFor(const QString &role, bool ircOperator,
                               const ChannelModeTable &table)
{
    ChannelRights r;
    // An IRC operator gets both rights even without a sign in the channel.
    r.manage = ircOperator;
    r.editTopic = ircOperator;
    if (role.isEmpty())
        return r;
    // A smaller rank is a higher sign, and a negative one means the table does not know the sign.
    // Only the first character of the role is read.
    const int rank = table.rank(role.at(0));
    if (rank < 0)
        return r;
    // Half-operators are the lowest managers; a server without them starts at "@".
    int lowestManager = table.rank(u'%');
    if (lowestManager < 0)
        lowestManager = table.rank(u'@');
    // If the table ranks "~&@%+" from 0 to 4, the limit is 3: "@" at 2 manages, "+" at 4 does not.
    // Without "%" the limit moves to the rank of "@".
    if (lowestManager >= 0 && rank <= lowestManager)
        r.manage = true;
    r.editTopic = true; // every sign, voice included
    return r;
}

ChannelRights ownChannelRights(const IRCService &service, const QString &channel)
{
    // Private chats have no rights to give, and without an own nick there is no role to look up.
    if (!channel.startsWith(u'#') || service.nick().isEmpty())
        return {};
    const ChatChannel *c = service.chat(IRCService::normalizeChannel(channel));
    if (!c)
        return {};
    return channelRightsFor(c->userRole(service.nick()), service.isOperator(),
                            service.channelModeTable());
}

bool isOfficialChannel(const QString &name)
{
    return name.compare(QLatin1String("#parlanet"), Qt::CaseInsensitive) == 0;
}

bool hasRoomKey(const IRCService &service, const QString &channel)
{
    if (!channel.startsWith(u'#'))
        return false;
    const ChatChannel *c = service.chat(IRCService::normalizeChannel(channel));
    // Either sign is enough: the mode can be known while the key itself is not.
    return c && (c->key || c->modes.contains(QStringLiteral("k")));
}

const QList<ChannelModeInfo> &channelModeCatalog()
{
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const QList<ChannelModeInfo> catalog{
        {u'i', QStringLiteral("Solo invitados"),
         QStringLiteral("Solo pueden entrar usuarios invitados (+i).")},
        {u'm', QStringLiteral("Moderado"),
         QStringLiteral("Solo los usuarios con voz (+v) pueden hablar.")},
        {u'n', QStringLiteral("Sin externos"),
         QStringLiteral("Bloquea mensajes de usuarios que no están en el canal.")},
        {u't', QStringLiteral("Topic protegido"),
         QStringLiteral("Solo operadores pueden cambiar el tema.")},
        {u's', QStringLiteral("Canal secreto"),
         QStringLiteral("El canal no aparece en la lista (/list).")},
        {u'k', QStringLiteral("Clave"), QStringLiteral("Requiere una clave para entrar.")},
        {u'l', QStringLiteral("Límite"), QStringLiteral("Máximo de usuarios simultáneos.")},
    };
    return catalog;
}

QString channelModeSummary(const QSet<QString> &modes)
{
    if (modes.isEmpty())
        return QStringLiteral("Sin modos especiales");
    // A QSet has no fixed order; sorting makes the same modes read the same each time: t and n
    // give "+nt".
    QStringList letters(modes.cbegin(), modes.cend());
    std::sort(letters.begin(), letters.end());
    return u'+' + letters.join(QString());
}

QString banEntryDetail(const BanEntry &entry)
{
    // Either part may be missing, and with neither the detail is empty. Day and month are not
    // padded but the time is: 5/3, yet 09:07.
    QStringList parts;
    if (!entry.setBy.isEmpty())
        parts.append(QStringLiteral("por ") + entry.setBy);
    if (entry.setAt) {
        const QDateTime t = entry.setAt->toLocalDateTime();
        parts.append(QStringLiteral("%1/%2/%3 %4")
                         .arg(t.date().day())
                         .arg(t.date().month())
                         .arg(t.date().year())
                         .arg(t.toString(QStringLiteral("HH:mm"))));
    }
    return parts.join(QStringLiteral(" · "));
}

QList<BanEntry> filterBans(const QList<BanEntry> &bans, const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return bans;
    QList<BanEntry> out;
    for (const BanEntry &b : bans) {
        // A plain text search, not a mask match: "*" in the query finds a literal "*".
        if (b.mask.contains(q, Qt::CaseInsensitive))
            out.append(b);
    }
    return out;
}

std::optional<QString> singleTokenInput(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        // The text must stay a single IRC parameter. A space would end it, a comma can split it
        // into a list, and isSpace also covers the line breaks that end a command. " abc " gives
        // "abc", while "ab c" gives nothing.
        if (c.isSpace() || c == u',' || c.unicode() == 0)
            return std::nullopt;
    }
    // A leading colon marks the last parameter in IRC and would not be read as part of the text;
    // "a:b" is accepted.
    if (t.startsWith(u':'))
        return std::nullopt;
    return t;
}

std::optional<int> parseChannelLimit(const QString &text)
{
    bool ok = false;
    // The whole text must be a number that fits an int: "20" passes, while "20a", an empty text
    // and an overflowing number do not. "-5" passes too, and setLimit reports it as a removal.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

namespace ChannelActions {

std::optional<QString> changeTopic(IRCService &service, const QString &channel,
                                   const QString &text)
{
    const QString topic = text.trimmed();
    // Blank text sends nothing, so the topic cannot be emptied through here.
    if (topic.isEmpty())
        return std::nullopt;
    service.setTopic(channel, topic);
    return QStringLiteral("Cambiando topic a: %1...").arg(topic);
}

std::optional<QString> applyModeText(IRCService &service, const QString &channel,
                                     const QString &text)
{
    const QString modes = text.trimmed();
    if (modes.isEmpty())
        return std::nullopt;
    service.setMode(channel, modes);
    return QStringLiteral("Aplicando modos: %1...").arg(modes);
}

std::optional<QString> setKey(IRCService &service, const QString &channel, const QString &text)
{
    const std::optional<QString> key = singleTokenInput(text);
    if (!key)
        return std::nullopt;
    service.setChannelKey(channel, *key);
    return QStringLiteral("Clave establecida");
}

QString removeKey(IRCService &service, const QString &channel)
{
    service.setChannelKey(channel, std::nullopt);
    return QStringLiteral("Clave eliminada");
}

std::optional<QString> setLimit(IRCService &service, const QString &channel,
                                const QString &text)
{
    // "abc" stops here with nothing sent, while "0" goes on to the service and is reported as a
    // removal.
    const std::optional<int> n = parseChannelLimit(text);
    if (!n)
        return std::nullopt;
    service.setChannelLimit(channel, *n);
    // A limit below 1 removes it; saying "fijado a 0" would mislead.
    if (*n < 1)
        return QStringLiteral("Límite eliminado");
    return QStringLiteral("Límite fijado a %1").arg(*n);
}

QString removeLimit(IRCService &service, const QString &channel)
{
    service.setChannelLimit(channel, std::nullopt);
    return QStringLiteral("Límite eliminado");
}

std::optional<QString> addBan(IRCService &service, const QString &channel, const QString &text)
{
    // The mask is trimmed and must be a single token; "a b" sends nothing.
    const std::optional<QString> mask = singleTokenInput(text);
    if (!mask)
        return std::nullopt;
    service.addBan(channel, *mask);
    return QStringLiteral("Ban enviado para: %1").arg(*mask);
}

QString removeBan(IRCService &service, const QString &channel, const QString &mask)
{
    service.removeBan(channel, mask);
    return QStringLiteral("Ban eliminado: %1").arg(mask);
}

} // namespace ChannelActions

ChannelRefusalWatch::ChannelRefusalWatch(IRCService &service, const QString &channel,
                                         QObject *parent)
    : QObject(parent)
{
    const QString key = IRCService::normalizeChannel(channel);
    // The key is captured by value because the listener runs after the constructor has returned.
    // Refusals for other chats are dropped, and case is ignored in the comparison.
    service.commandRefusalListeners.add(this, [this, key](const QString &chat, const QString &text) {
        if (chat.compare(key, Qt::CaseInsensitive) == 0)
            Q_EMIT refused(text);
    });
}

namespace ChannelActions {

QString applyMemberMode(IRCService &service, const QString &channel, const QString &nick,
                        MemberModeAction action)
{
    struct Tile
    {
        const char *mode;
        const char *notice;
    };
    static const QHash<int, Tile> tiles{
        {int(MemberModeAction::giveVoice), {"+v", "Dando voz a %1..."}},
        {int(MemberModeAction::takeVoice), {"-v", "Quitando voz a %1..."}},
        {int(MemberModeAction::giveHalfop), {"+h", "Dando halfop a %1..."}},
        {int(MemberModeAction::takeHalfop), {"-h", "Quitando halfop a %1..."}},
        {int(MemberModeAction::giveOp), {"+o", "Dando op a %1..."}},
        {int(MemberModeAction::takeOp), {"-o", "Quitando op a %1..."}},
        {int(MemberModeAction::unban), {"-b", "Desbaneando %1..."}},
    };
    // A new action needs its row in the table: value() gives null texts for a missing one.
    const Tile t = tiles.value(int(action));
    // Lifting a ban goes through removeBan, with the nick as the mask; the other actions send the
    // mode from their row.
    if (action == MemberModeAction::unban)
        service.removeBan(channel, nick);
    else
        service.setMode(channel, QString::fromLatin1(t.mode), nick);
    return QString::fromUtf8(t.notice).arg(nick);
}

QString confirmBan(IRCService &service, const QString &channel, const QString &nick,
                   const QString &reason)
{
    const QString why = reason.trimmed();
    service.addBan(channel, nick);
    QString notice = QStringLiteral("Baneando ") + nick;
    if (!why.isEmpty())
        notice += QStringLiteral(" (razón: %1)").arg(why);
    return notice + QStringLiteral("...");
}

} // namespace ChannelActions

ChannelInsights channelInsights(const QList<ChatMessage> &messages, const QString &channel,
                                Timestamp now)
{
    ChannelInsights in;
    QHash<QString, int> counts;
    for (const ChatMessage &m : messages) {
        // Only the messages in the given list are counted, so the figures reach no further back
        // than it does. An age of 23 h 59 min divides to 23 and counts for the last day; 24 h does
        // not.
        if (m.channel.compare(channel, Qt::CaseInsensitive) != 0)
            continue;
        ++in.total;
        // Whole hours, rounded towards zero: a message from the future counts as recent.
        if (m.timestamp.millisTo(now) / 3600000 < 24)
            ++in.lastDay;
        // "Luna" and "luna" are counted as one, and topUsers therefore shows nicks in lower case.
        ++counts[m.nick.toLower()];
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        in.topUsers.append({it.key(), it.value()});
    std::sort(in.topUsers.begin(), in.topUsers.end(), [](const auto &a, const auto &b) {
        // Equal counts are ordered by nick, since the hash gives no stable order: b with 3, a with
        // 3 and c with 5 come out as c, a, b.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return in;
}

QStringList ownedChannels(const QMap<QString, ChatChannel> &channels, const QString &nick)
{
    QStringList out;
    for (const ChatChannel &c : channels) {
        if (!c.name.startsWith(u'#'))
            continue;
        const std::optional<QString> prefix = c.userPrefix(nick);
        // Both "~" and "&" count as owning. The prefix may hold several signs, so it is searched
        // and not compared: "&@" matches.
        if (prefix && (prefix->contains(u'~') || prefix->contains(u'&')))
            out.append(c.name);
    }
    return out;
}

QString ownerBadgeTitle(qsizetype owned)
{
    // One channel is named without a number; other counts, zero included, take the plural with the
    // figure.
    return owned == 1 ? QStringLiteral("Dueño del canal")
                      : QStringLiteral("Dueño de %1 canales").arg(owned);
}
