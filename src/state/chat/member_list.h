#pragma once

#include <QHash>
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

// A small coloured word after a member's nick.
struct MemberBadge
{
    QString word;
    quint32 colour = 0; // 0xAARRGGBB; unused when `primary`
    bool primary = false; // drawn in the theme's primary colour
    bool operator==(const MemberBadge &) const = default;
};
// The role word of a sign ("~" and "&" "Dueño", "@" "Operador", "%" or "h" "Hop", "+" "Voz"),
// else empty.
MemberBadge roleBadge(const QString &roleSign);
// The badges after a member's nick, in order: the role's (not for a robot, nor for the
// network's own nick), "Robot" for a robot, "DJ" for the radio's live DJ who is no robot.
QList<MemberBadge> memberBadges(const QString &nick, const QString &roleSign, bool isRobot,
                                bool isDj);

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

// The member list of the open conversation kept from one sync to the next. The first sync reads
// and sorts every member; after it, a sync reads only the members the channel record logged as
// changed and merges them into their places, and a new search text tests each member once
// (a longer one only the members that matched): a big channel's changes never sort it again.
class MemberListIndex
{
public:
    // The width a member's row needs (nick and signs); unset: widths are not kept.
    using Measure = std::function<double(const QString &nick, const QString &signs)>;

    // Brings entries() up to `input`. True when they may have changed.
    bool sync(const MemberListInput &input, const Measure &measure = {});
    // The next sync reads every member again (the robot list changed, the widths' font).
    void invalidate() { m_valid = false; }

    const QList<MemberListEntry> &entries() const { return m_entries; }
    // The widest member as (nick, signs), none in an empty list.
    QList<std::pair<QString, QString>> widest() const;
    // How many syncs read and sorted every member.
    int fullBuilds() const { return m_fullBuilds; }

private:
    struct Member
    {
        QString nick;
        QString key; // lower case; the order within a rank
        QString sign;
        QString signs;
        int rank = 7;
        bool robot = false;
        bool dj = false;
        bool matches = true;
        double width = 0;
    };
    static bool before(const Member &a, const Member &b);
    Member read(const MemberListInput &input, const QString &nick, const Measure &measure) const;
    void readAll(const MemberListInput &input, const Measure &measure);
    void applyChanges(const MemberListInput &input, const QStringList &nicks,
                      const Measure &measure);
    void refilter(const QString &filter);
    void findWidest();
    void buildEntries();

    bool m_valid = false;
    QString m_conversation;
    bool m_hasRecord = false;
    bool m_radio = false;
    QString m_djNick;
    quint64 m_revision = 0;
    QString m_filter;
    QList<Member> m_members; // sorted by before()
    // Where a member is held: its place in m_members' order.
    struct Place
    {
        int rank = 7;
        QString key;
        QString nick;
    };
    QHash<QString, Place> m_placeOf; // by folded nick
    qsizetype m_widest = -1;
    QList<MemberListEntry> m_entries;
    int m_fullBuilds = 0;
};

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
