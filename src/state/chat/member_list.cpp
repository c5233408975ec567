/*
 * Keeps the member panel's sorted rows up to date and decides how a member's role, badges and name
 * look. sync() is the entry point: it compares its input with the state of the last call and
 * either reads every member again or applies just the new search text and the logged changes. Both
 * ways end in buildEntries(), which turns the sorted m_members into headers and rows. m_members,
 * m_placeOf and m_widest describe the same set of members and must change together.
 */
#include "state/chat/member_list.h"

#include "models/chat_channel.h"
#include "state/messages/message_row_values.h"
#include "state/messages/nick_color.h"
#include "state/profile/nick_aura_look.h"

#include <QSet>

#include <algorithm>

// Robot and DJ are tested before the sign, so a robot holding "@" ranks 6, not 2.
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

MemberBadge roleBadge(const QString &roleSign)
{
    if (roleSign == QLatin1String("~") || roleSign == QLatin1String("&"))
        return {QStringLiteral("Dueño"), 0xFFFF5722u};
    if (roleSign == QLatin1String("@"))
        return {QStringLiteral("Operador"), 0, true};
    if (roleSign == QLatin1String("%") || roleSign == QLatin1String("h"))
        return {QStringLiteral("Hop"), 0xFF43A047u};
    if (roleSign == QLatin1String("+"))
        return {QStringLiteral("Voz"), 0xFF9C27B0u};
    return {};
}

QList<MemberBadge> memberBadges(const QString &nick, const QString &roleSign, bool isRobot,
                                bool isDj)
{
    QList<MemberBadge> out;
    const MemberBadge role = roleBadge(roleSign);
    if (!role.word.isEmpty() && !isRobot && nick.toLower() != QLatin1String("parlanet"))
        out.append(role);
    if (isRobot)
        out.append({QStringLiteral("Robot"), 0xFFFFC107u});
    if (isDj && !isRobot)
        out.append({QStringLiteral("DJ"), 0xFF9C27B0u});
    return out;
}

QString roleGroupLabel(bool hasChannelRecord, const QString &roleSign, bool isRobot)
{
    if (!hasChannelRecord)
        return QStringLiteral("👤 Usuarios");
    // Tested before the signs, as in roleRank, so a robot with a sign is still labelled as a bot.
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
    // The background is made opaque before contrast is judged: 0x80102030 becomes 0xFF102030.
    return MessageRows::readableOn(roleColour(roleSign).value_or(plain), background | 0xFF000000u,
                                   MessageRows::kTextContrast);
}

// The nick as written breaks ties between equal lower-case keys, so the order is the same on each
// run. The merge in applyChanges relies on the list, the removals and the additions all being
// sorted by this one test.
bool MemberListIndex::before(const Member &a, const Member &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.key != b.key)
        return a.key < b.key;
    return a.nick < b.nick;
}

// Needs a non-null channel. It also reads m_radio, m_djNick and m_filter, so sync() must have set
// these for the new input first.
MemberListIndex::Member MemberListIndex::read(const MemberListInput &in, const QString &nick,
                                              const Measure &measure) const
{
    Member m;
    m.nick = nick;
    m.signs = in.channel->userPrefix(nick).value_or(QString());
    m.sign = m.signs.left(1);
    const auto hostIt = in.channel->userHosts.constFind(nick);
    // A member without a recorded host is passed as nullopt, which the robot test can tell from an
    // empty host.
    const std::optional<QString> host =
        hostIt == in.channel->userHosts.cend() ? std::nullopt : std::optional<QString>(*hostIt);
    m.robot = in.isRobot ? in.isRobot(nick, host) : false;
    // A robot is never marked as DJ, and nobody is outside the radio's channel, even if the nick
    // fits.
    m.dj = m_radio && !m.robot && !m_djNick.isEmpty() &&
           nick.compare(m_djNick, Qt::CaseInsensitive) == 0;
    m.rank = roleRank(m.sign, m.robot, m.dj);
    m.key = nick.toLower();
    m.matches = m_filter.isEmpty() || m.key.contains(m_filter);
    if (measure)
        m.width = measure(m.nick, m.signs);
    return m;
}

// Without a channel record both containers stay empty and there is no widest member.
void MemberListIndex::readAll(const MemberListInput &in, const Measure &measure)
{
    ++m_fullBuilds;
    m_members.clear();
    m_placeOf.clear();
    if (in.channel) {
        m_members.reserve(in.channel->users.size());
        m_placeOf.reserve(in.channel->users.size());
        for (const QString &nick : in.channel->users) {
            m_members.append(read(in, nick, measure));
            const Member &m = m_members.last();
            // Rank, key and nick are just what before() compares, so applyChanges can later find
            // the old row by order even though the channel record has already changed.
            m_placeOf.insert(ChannelUsers::fold(nick), {m.rank, m.key, m.nick});
        }
    }
    std::sort(m_members.begin(), m_members.end(), before);
    findWidest();
}

// Treats a change as a removal from the old place plus, if the nick is still listed, an insertion
// at the new one. A member going from "+" to "@" is thus in gone with rank 3 and in added with
// rank 2. Only these two short lists are sorted; m_members is walked once.
void MemberListIndex::applyChanges(const MemberListInput &in, const QStringList &nicks,
                                   const Measure &measure)
{
    // Each member changed once, whatever the number of its changes: where it was, and what it
    // is now if it is still listed.
    QSet<QString> done;
    QList<Member> gone;
    QList<Member> added;
    for (const QString &nick : nicks) {
        const QString id = ChannelUsers::fold(nick);
        if (done.contains(id))
            continue;
        done.insert(id);
        if (const auto held = m_placeOf.constFind(id); held != m_placeOf.cend()) {
            // The old place is copied out before the erase, which ends the iterator's life.
            Member was;
            was.rank = held->rank;
            was.key = held->key;
            was.nick = held->nick;
            gone.append(was);
            m_placeOf.erase(held);
        }
        if (const std::optional<QString> listed = in.channel->listedNick(nick)) {
            added.append(read(in, *listed, measure));
            const Member &m = added.last();
            m_placeOf.insert(id, {m.rank, m.key, m.nick});
        }
    }
    // Reached, for example, when a nick came and went between two syncs: it was never held and is
    // not listed now.
    if (gone.isEmpty() && added.isEmpty())
        return;
    std::sort(added.begin(), added.end(), before);
    std::sort(gone.begin(), gone.end(), before);
    // One pass merges them: the held members keep their order. The widest is the widest held
    // or a wider one come now, unless it went.
    QList<Member> merged;
    merged.reserve(m_members.size() - gone.size() + added.size());
    // Saved before the merge, which moves members out of the old list. With no widest member, -1
    // lets a newcomer of width 0 win.
    const double widestWidth = m_widest >= 0 ? m_members.at(m_widest).width : -1;
    const qsizetype widestWas = m_widest;
    bool widestGone = false;
    m_widest = -1;
    auto take = [&](Member &&m, bool isNew, bool wasWidest) {
        // From here m_widest is an index into merged. A newcomer takes it only if wider than both
        // the old widest and any newcomer that took it earlier.
        if (wasWidest || (isNew && m.width > widestWidth &&
                          (m_widest < 0 || m.width > merged.at(m_widest).width)))
            m_widest = merged.size();
        merged.append(std::move(m));
    };
    auto nextGone = gone.cbegin();
    auto nextAdded = added.begin();
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        Member &m = m_members[i];
        // Skips removals that sort before this member, so that one without a matching row cannot
        // block the cursor.
        while (nextGone != gone.cend() && before(*nextGone, m))
            ++nextGone;
        if (nextGone != gone.cend() && nextGone->rank == m.rank && nextGone->nick == m.nick) {
            ++nextGone;
            widestGone = widestGone || i == widestWas;
            continue;
        }
        // Newcomers that sort before this held member go in first, which keeps merged in order.
        while (nextAdded != added.end() && before(*nextAdded, m))
            take(std::move(*nextAdded++), true, false);
        // The old widest keeps its title only if no wider newcomer was placed ahead of it; one
        // placed later can still take it over.
        take(std::move(m), false, i == widestWas && m_widest < 0);
    }
    while (nextAdded != added.end())
        take(std::move(*nextAdded++), true, false);
    m_members = std::move(merged);
    // Newcomers were measured against the width of the member that left. With widths 80 and 60
    // held, if 80 goes and 70 comes, 70 fails that test, so only a new search finds it.
    if (widestGone)
        findWidest();
}

// Expects lower-case text, as the keys are. Going from "an" to "ana" tests only the current
// matches; going back, or clearing the text, tests every member. The old m_filter is needed for
// that choice and so is replaced last.
void MemberListIndex::refilter(const QString &filter)
{
    // A longer search text can only drop members that matched the shorter one.
    const bool narrows = !m_filter.isEmpty() && filter.contains(m_filter);
    for (Member &m : m_members) {
        if (!narrows || m.matches)
            m.matches = filter.isEmpty() || m.key.contains(filter);
    }
    m_filter = filter;
}

void MemberListIndex::findWidest()
{
    m_widest = -1;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        // The first of equally wide members wins; without a measure all widths are 0 and that is
        // the first row.
        if (m_widest < 0 || m_members.at(i).width > m_members.at(m_widest).width)
            m_widest = i;
    }
}

QList<std::pair<QString, QString>> MemberListIndex::widest() const
{
    if (m_widest < 0)
        return {};
    const Member &m = m_members.at(m_widest);
    return {{m.nick, m.signs}};
}

void MemberListIndex::buildEntries()
{
    QList<MemberListEntry> out;
    out.reserve(m_members.size() + 8);
    QString lastLabel;
    bool anyHeader = false;
    for (const Member &m : std::as_const(m_members)) {
        // Skipped before the label is looked at, so a group without matches gets no header.
        if (!m.matches)
            continue;
        const QString label = roleGroupLabel(m_hasRecord, m.sign, m.robot);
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
        out.append(std::move(e));
    }
    m_entries = std::move(out);
}

bool MemberListIndex::sync(const MemberListInput &in, const Measure &measure)
{
    const QString conversation = in.conversation.toLower();
    const bool radio = conversation == in.radioChannel.toLower();
    const bool hasRecord = in.channel != nullptr;
    const QString filter = in.filter.toLower();
    // A new DJ nick matters only while the radio's channel is open. Elsewhere it is ignored, and
    // opening that channel changes m_radio, which forces a full read.
    bool full = !m_valid || conversation != m_conversation || hasRecord != m_hasRecord ||
                radio != m_radio || (radio && in.radioDjNick != m_djNick);
    std::optional<QStringList> changed;
    if (!full && hasRecord && in.channel->memberRevision.value != m_revision) {
        // An answer without a list of changes means they cannot be replayed, so everything is read
        // again.
        changed = in.channel->membersChangedSince(m_revision);
        full = !changed;
    }
    if (full) {
        // These fields are set before readAll(), whose calls to read() depend on them.
        m_valid = true;
        m_conversation = conversation;
        m_hasRecord = hasRecord;
        m_radio = radio;
        m_djNick = in.radioDjNick;
        m_filter = filter;
        m_revision = hasRecord ? in.channel->memberRevision.value : 0;
        readAll(in, measure);
        buildEntries();
        return true;
    }
    const bool refiltered = filter != m_filter;
    // Comes before the changes, so that members read by applyChanges are already tested against
    // the new text and not tested twice.
    if (refiltered)
        refilter(filter);
    if (changed) {
        m_revision = in.channel->memberRevision.value;
        applyChanges(in, *changed, measure);
    }
    if (!refiltered && !changed)
        return false;
    buildEntries();
    return true;
}

const QList<quint32> &nickPalette()
{
    // The palette the settings' indexes and the published styles refer to.
    static const QList<quint32> palette(NickColors::palette().begin(), NickColors::palette().end());
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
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
    // An own index outside 0 to 39, such as 45, is ignored and the published colour applies, if
    // there is a profile.
    if (self && ownColourIndex && *ownColourIndex >= 0 && *ownColourIndex < 40)
        s.colour = nickPalette().at(*ownColourIndex);
    else if (profile)
        s.colour = NickColors::styleColor(profile->colour);
    s.bold = !roleSign.isEmpty() || isRobot || isRadioListener;
    QString aura = self ? ownAura : QString();
    // An own aura that is empty or "none" also gives way to the published one.
    if (aura.isEmpty() || aura == u"none")
        aura = profile ? profile->aura : QString();
    // An unknown name reads as none, which has no emoji.
    s.auraEmoji = nickAuraLook(nickAuraByName(aura)).emoji;
    return s;
}
