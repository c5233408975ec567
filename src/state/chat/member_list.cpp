#include "state/chat/member_list.h"

#include "models/chat_channel.h"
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
    // Twenty hues around the wheel, light then deep, readable on light and dark surfaces.
    static const QList<quint32> palette{
        0xFFE44848, 0xFFE47748, 0xFFE4A648, 0xFFE4D548, 0xFFC5E448, 0xFF96E448, 0xFF67E448,
        0xFF48E457, 0xFF48E486, 0xFF48E4B5, 0xFF48E4E4, 0xFF48B5E4, 0xFF4886E4, 0xFF4857E4,
        0xFF6748E4, 0xFF9648E4, 0xFFC548E4, 0xFFE448D5, 0xFFE448A6, 0xFFE44877, 0xFFC91D1D,
        0xFFC9511D, 0xFFC9841D, 0xFFC9B81D, 0xFFA6C91D, 0xFF73C91D, 0xFF40C91D, 0xFF1DC92E,
        0xFF1DC962, 0xFF1DC995, 0xFF1DC9C9, 0xFF1D95C9, 0xFF1D62C9, 0xFF1D2EC9, 0xFF401DC9,
        0xFF731DC9, 0xFFA61DC9, 0xFFC91DB8, 0xFFC91D84, 0xFFC91D51,
    };
    return palette;
}

quint32 defaultNickColour(const QString &nick)
{
    if (nick.isEmpty())
        return nickPalette().at(0);
    quint32 hash = 0x811C9DC5u;
    for (const QChar ch : nick.toLower()) {
        hash ^= ch.unicode();
        hash *= 16777619u;
    }
    return nickPalette().at(int(hash % 40));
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
    else if (profile && profile->colour && *profile->colour >= 0)
        s.colour = *profile->colour < 40 ? nickPalette().at(int(*profile->colour))
                                         : 0xFF000000u | quint32(*profile->colour & 0xFFFFFF);
    s.bold = !roleSign.isEmpty() || isRobot || isRadioListener;
    QString aura = self ? ownAura : QString();
    if (aura.isEmpty() || aura == u"none")
        aura = profile ? profile->aura : QString();
    // An unknown name reads as none, which has no emoji.
    s.auraEmoji = nickAuraLook(nickAuraByName(aura)).emoji;
    return s;
}
