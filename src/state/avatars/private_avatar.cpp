/*
 * Works out what a private chat's avatar shows: the nick in its proper case, whether it is a
 * robot, and the colours. The index is rebuilt from channels and messages first;
 * buildPrivateAvatar then resolves the nick through it and uses the result for the robot tests and
 * the colour lookup.
 */
#include "state/avatars/private_avatar.h"

#include "base/log.h"

namespace {

// Replaces the alpha byte and keeps the colour: 0xFFFFD700 at 0.5 gives 127.5, rounded to 128, so
// 0x80FFD700.
quint32 withAlpha(quint32 argb, double alpha)
{
    return (quint32(qRound(alpha * 255)) << 24) | (argb & 0x00FFFFFFu);
}

} // namespace

void NickCaseIndex::rebuild(const QMap<QString, ChatChannel> &channels,
                            const QList<ChatMessage> &messages)
{
    m_privateSenders.clear();
    // The first entry in map and member order wins.
    QHash<QString, QString> first;
    for (const ChatChannel &chat : channels) {
        for (const QString &member : chat.users) {
            const QString lower = member.toLower();
            if (!first.contains(lower))
                first.insert(lower, member);
        }
    }
    m_members = std::move(first);
    for (const ChatMessage &m : messages) {
        const QString lower = m.nick.toLower();
        // In a private message from the other person the channel equals the sender's nick. The
        // user's own lines there carry another nick and are skipped.
        if (!lower.isEmpty() && m.channel.toLower() == lower && !m_privateSenders.contains(lower))
            m_privateSenders.insert(lower, m.nick);
    }
}

QString NickCaseIndex::resolveNickCase(const QString &nick) const
{
    const QString lower = nick.toLower();
    if (const auto it = m_members.constFind(lower); it != m_members.constEnd())
        return *it;
    if (const auto it = m_privateSenders.constFind(lower); it != m_privateSenders.constEnd())
        return *it;
    return nick;
}

PrivateAvatar buildPrivateAvatar(const QString &conversation, const NickCaseIndex &index,
                                 const QList<RobotEntry> &robots, const QString &roleRobotIcon,
                                 const std::function<quint32(const QString &)> &colourOf)
{
    PrivateAvatar out;
    out.nick = index.resolveNickCase(conversation);
    const QString lower = out.nick.toLower();
    const RobotEntry *listed = nullptr;
    for (const RobotEntry &r : robots) {
        if (r.nick.compare(out.nick, Qt::CaseInsensitive) == 0) {
            listed = &r;
            break;
        }
    }
    if (listed) {
        // The name alone decides for unlisted nicks: "NewsBot" and "RadioLuna" match, "botella"
        // does not.
        out.robot = true;
        TLOG(QStringLiteral("🤖 [PRIVADO] \"%1\" detectado como robot personalizado").arg(out.nick));
    } else if (lower.endsWith(u"bot") || lower.startsWith(u"radio")) {
        out.robot = true;
        TLOG(QStringLiteral("🤖 [PRIVADO] \"%1\" detectado como robot (detección automática)")
                 .arg(out.nick));
    } else {
        TLOG(QStringLiteral("👤 [PRIVADO] \"%1\" NO es robot, debería cargar avatar personalizado")
                 .arg(out.nick));
    }
    if (out.robot) {
        // A listed robot without an icon falls back to the role icon, as does one found by its
        // name.
        out.robotIcon = listed && !listed->icon.isEmpty() ? listed->icon : roleRobotIcon;
        out.from = 0xFFFFD700;
        out.to = 0xFFFFA500;
        out.shadow = withAlpha(0xFFFFD700, 0.5);
        out.border = withAlpha(0xFFFFD700, 0.6);
    } else {
        const quint32 c = colourOf ? colourOf(out.nick) : 0xFF607D8B;
        // Forces full opacity: 0x00112233 becomes 0xFF112233. The border stays unset for people.
        out.from = c | 0xFF000000u;
        out.to = withAlpha(c, 0.7);
        out.shadow = withAlpha(c, 0.4);
    }
    return out;
}
