#include "state/chat/member_list.h"

#include "models/chat_channel.h"
#include "state/messages/message_row_values.h"
#include "state/messages/nick_color.h"
#include "state/profile/nick_aura_look.h"

#include <algorithm>

int roleRank(const QString &roleSign, bool isRobot, bool isDj)
{
    if (isRobot)
        return 6;
    if (isDj)
        return 5;
    if (roleSign == QLatin1String("~"))
        return 0;
    if (roleSign == QLatin1String("&"))
        return 1;
    if (roleSign == QLatin1String("@"))
        return 2;
    if (roleSign == QLatin1String("+"))
        return 3;
    if (roleSign == QLatin1String("%"))
        return 4;
    return 7;
}

QString roleGroupLabel(bool hasChannelRecord, const QString &roleSign, bool isRobot)
{
    if (!hasChannelRecord)
        return QStringLiteral("👤 Usuarios");
    if (isRobot)
        return QStringLiteral("🤖 Bots");
    if (roleSign == QLatin1String("~") || roleSign == QLatin1String("&"))
        return QStringLiteral("👑 Dueños");
    if (roleSign == QLatin1String("@"))
        return QStringLiteral("⚡ Ops");
    if (roleSign == QLatin1String("+"))
        return QStringLiteral("🎙️ Voice");
    if (roleSign == QLatin1String("%"))
        return QStringLiteral("🎵 Halfops");
    if (roleSign == QLatin1String("!"))
        return QStringLiteral("🛡️ Admins");
    return QStringLiteral("👤 Usuarios");
}

std::optional<quint32> roleColour(const QString &roleSign)
{
    if (roleSign == QLatin1String("&") || roleSign == QLatin1String("@"))
        return 0xFFFFD700u;
    if (roleSign == QLatin1String("+"))
        return 0xFF87CEEBu;
    if (roleSign == QLatin1String("%"))
        return 0xFFFFA500u;
    return std::nullopt;
}

quint32 roleSignColour(const QString &roleSign, quint32 plain, quint32 background)
{
    return MessageRows::readableOn(roleColour(roleSign).value_or(plain), background | 0xFF000000u,
                                   MessageRows::kTextContrast);
}

QList<MemberListEntry> buildMemberList(const MemberListInput &in)
{
    struct Member
    {
        QString nick;
        QString sign;
        QString signs;
        bool robot;
        bool dj;
        int rank;
        QString key;
    };
    QList<Member> members;
    const bool hasRecord = in.channel != nullptr;
    const bool radio = in.conversation.toLower() == in.radioChannel.toLower();
    if (hasRecord) {
        for (const QString &nick : in.channel->users) {
            Member m;
            m.nick = nick;
            m.signs = in.channel->userPrefix(nick).value_or(QString());
            m.sign = in.channel->userRole(nick);
            const auto hostIt = in.channel->userHosts.constFind(nick);
            const std::optional<QString> host = hostIt == in.channel->userHosts.cend()
                                                    ? std::nullopt
                                                    : std::optional<QString>(*hostIt);
            m.robot = in.isRobot ? in.isRobot(nick, host) : false;
            m.dj = radio && !m.robot && !in.radioDjNick.isEmpty() &&
                   nick.compare(in.radioDjNick, Qt::CaseInsensitive) == 0;
            m.rank = roleRank(m.sign, m.robot, m.dj);
            m.key = nick.toLower();
            members.append(m);
        }
    }
    std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.key < b.key;
    });
    const QString filter = in.filter.toLower();
    QList<MemberListEntry> out;
    QString lastLabel;
    bool anyHeader = false;
    for (const Member &m : members) {
        if (!filter.isEmpty() && !m.key.contains(filter))
            continue;
        const QString label = roleGroupLabel(hasRecord, m.sign, m.robot);
        if (!anyHeader || label != lastLabel) {
            MemberListEntry h;
            h.kind = MemberListEntry::Kind::header;
            h.text = label;
            out.append(h);
            lastLabel = label;
            anyHeader = true;
        }
        MemberListEntry e;
        e.text = m.nick;
        e.roleSign = m.sign;
        e.allSigns = m.signs;
        e.isRobot = m.robot;
        e.isDj = m.dj;
        out.append(e);
    }
    return out;
}

const QList<quint32> &nickPalette()
{
    // The palette the settings' indexes and the published styles refer to.
    static const QList<quint32> palette(NickColors::palette().begin(), NickColors::palette().end());
    return palette;
}

quint32 defaultNickColour(const QString &nick)
{
    return NickColors::hashedNickColor(nick);
}

MemberNameStyle memberNameStyle(const QString &nick, const QString &roleSign, bool isRobot,
                                bool isRadioListener, const QString &ownNick,
                                std::optional<int> ownColourIndex, const QString &ownAura,
                                const std::optional<MemberProfileLook> &profile)
{
    MemberNameStyle s;
    const bool self = !ownNick.isEmpty() && nick.compare(ownNick, Qt::CaseInsensitive) == 0;
    if (self && ownColourIndex && *ownColourIndex >= 0 && *ownColourIndex < 40)
        s.colour = nickPalette().at(*ownColourIndex);
    else if (profile)
        s.colour = NickColors::styleColor(profile->colour);
    s.bold = !roleSign.isEmpty() || isRobot || isRadioListener;
    QString aura = self ? ownAura : QString();
    if (aura.isEmpty() || aura == u"none")
        aura = profile ? profile->aura : QString();
    // An unknown name reads as none, which has no emoji.
    s.auraEmoji = nickAuraLook(nickAuraByName(aura)).emoji;
    return s;
}
