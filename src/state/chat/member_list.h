#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct ChatChannel;

// The members of the open channel by role, as the member panel lists them.

// Rank by role sign: "~" 0, "&" 1, "@" 2, "+" 3, "%" 4, the radio's DJ 5, robots 6, everyone
// else 7. A member with several signs counts with its highest one.
int roleRank(const QString &roleSign, bool isRobot, bool isDj);
// "👑 Dueños", "⚡ Ops", "🎙️ Voice", "🎵 Halfops", "🛡️ Admins", "🤖 Bots", "👤
// Usuarios".
QString roleGroupLabel(bool hasChannelRecord, const QString &roleSign, bool isRobot);
// The colour (0xAARRGGBB) that marks a role ("&" and "@" gold, "+" sky blue, "%" orange); none for
// others.
std::optional<quint32> roleColour(const QString &roleSign);
// The colour the signs beside a member's nick are drawn in on the panel's `background`: the
// role's colour (else `plain`), darkened or lightened until it reads there as text does.
quint32 roleSignColour(const QString &roleSign, quint32 plain, quint32 background);

struct MemberListEntry
{
    enum class Kind { header, member };
    Kind kind = Kind::member;
    QString text;     // the header label or the nick as listed
    QString roleSign; // the highest sign, "" for none
    QString allSigns; // every sign the member holds, highest first
    bool isRobot = false;
    bool isDj = false;
    bool operator==(const MemberListEntry &) const = default;
};

struct MemberListInput
{
    const ChatChannel *channel = nullptr; // none: no record for the open conversation
    QString conversation;                 // the open conversation's name
    // Whether a member (nick, host or none) is a known robot.
    std::function<bool(const QString &, const std::optional<QString> &)> isRobot;
    QString radioDjNick;
    QString filter; // the panel's search text
    QString radioChannel = QStringLiteral("#vexariaradio");
};

QList<MemberListEntry> buildMemberList(const MemberListInput &input);

// How a member's name is drawn: colour (none: the list's text colour), bold, and the aura.
struct MemberNameStyle
{
    std::optional<quint32> colour;
    bool bold = false;
    QString auraEmoji;
    bool operator==(const MemberNameStyle &) const = default;
};

// The 40 nick colours, indexed 0 to 39 (the message rows' palette).
const QList<quint32> &nickPalette();

// The nick's own colour when it has no style (the message rows' hashed colour).
quint32 defaultNickColour(const QString &nick);

// What another member published of their look: a colour (a palette index 0..39, or an opaque
// ARGB colour) and an aura name ("none" for none).
struct MemberProfileLook
{
    std::optional<qint64> colour;
    QString aura = QStringLiteral("none");
    std::optional<QList<qint64>> letters; // the published colour of each letter
};

// The own colour index (0..39) and aura name apply to the own row; otherwise the member's
// published look; otherwise the list's colour and no aura.
MemberNameStyle memberNameStyle(const QString &nick, const QString &roleSign, bool isRobot,
                                bool isRadioListener, const QString &ownNick,
                                std::optional<int> ownColourIndex, const QString &ownAura,
                                const std::optional<MemberProfileLook> &profile = std::nullopt);
