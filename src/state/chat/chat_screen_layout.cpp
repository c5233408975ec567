/*
 * Turns window widths, measured texts and connection state into layout decisions. The functions
 * keep nothing between calls; SteadyColumnWidth alone remembers, so one object must serve one
 * column. A column's ColumnWidth can go through settle, and the resulting widths through
 * fitSideColumns, which makes room for the conversation. Conversation names are compared ignoring
 * case, and a leading "#" tells a channel from a private conversation.
 */
#include "state/chat/chat_screen_layout.h"

#include <algorithm>

double clampWidth(double value, double lo, double hi)
{
    // std::clamp is undefined when its bounds are crossed, so that case leaves first. On a 600
    // wide screen the sidebar's upper bound is 200 and its computed lower bound 210: the result is
    // 200.
    if (lo > hi)
        return hi;
    return std::clamp(value, lo, hi);
}

PanelWidths initialPanelWidths(double w)
{
    if (w < 600)
        return {180, 280};
    if (w < 900)
        return {200, 300};
    if (w < 1200)
        return {220, 330};
    return {250, 360};
}

ColumnWidth sidebarColumnWidth(double screenWidth, bool setByHand, double handWidth,
                               const QStringList &names, const MeasureText &measure,
                               const QString &officialChannel)
{
    const double upper = std::clamp(0.28 * screenWidth, 200.0, 380.0);
    if (setByHand)
        return {clampWidth(handWidth, 150, upper), false};
    double widest = 0;
    for (const QString &name : names) {
        double n = measure(name, WidthStyle::name);
        if (name.toLower() == officialChannel.toLower())
            n += measure(QStringLiteral("Canal Oficial"), WidthStyle::badge) + 16 + 12;
        if (!name.startsWith(u'#'))
            n += measure(QStringLiteral("PRIV"), WidthStyle::badge) + 4 + 12 + 26;
        else
            n += 26;
        widest = std::max(widest, n);
    }
    // A channel name measuring 100 without a badge asks for 100 + 26 + 152 = 278. A 1200 wide
    // screen allows 336 and gives 278; a 900 wide one allows 252 and gives that. With no names the
    // lower bound decides.
    return {clampWidth(widest + 152, 210, upper), true};
}

ColumnWidth userListColumnWidth(double screenWidth, bool setByHand, double handWidth,
                                const QList<std::pair<QString, QString>> &members,
                                const MeasureText &measure)
{
    const double upper = std::clamp(0.3 * screenWidth, 220.0, 420.0);
    if (setByHand)
        return {clampWidth(handWidth, 150, upper), false};
    double widest = 0;
    for (const auto &[nick, signs] : members) {
        double n = measure(nick, WidthStyle::member);
        if (!signs.isEmpty())
            n += measure(signs, WidthStyle::badge) + 8;
        widest = std::max(widest, n);
    }
    return {clampWidth(widest + 209, 230, upper), true};
}

double SteadyColumnWidth::settle(const ColumnWidth &computed, double screenWidth)
{
    // A hand-set width leaves the remembered values alone, so going back to a computed one at the
    // same window width resumes from the old widest.
    if (!computed.computed)
        return computed.width;
    // The initial -1 matches no real window width, so the first computed width is taken as it is.
    if (screenWidth != m_screenWidth) {
        m_screenWidth = screenWidth;
        m_widest = computed.width;
    } else {
        m_widest = std::max(m_widest, computed.width);
    }
    return m_widest;
}

SideColumnWidths fitSideColumns(double screenWidth, const SideColumnWidths &wanted, double dividers,
                                const SideColumnWidths &floors)
{
    const double room = screenWidth - kMinConversationWidth - dividers;
    // A hidden column counts as 0 here. Widths that fit are returned untouched, even those below
    // their floor.
    if (wanted.sidebar.value_or(0) + wanted.members.value_or(0) <= room)
        return wanted;
    // Each column's floor (never above what it wants), and what it has above that.
    auto floorOf = [](const std::optional<double> &w, const std::optional<double> &f) {
        return w ? std::min(*w, f.value_or(kMinSideColumnWidth)) : 0.0;
    };
    const double sidebarFloor = floorOf(wanted.sidebar, floors.sidebar);
    const double membersFloor = floorOf(wanted.members, floors.members);
    const double aboveSidebar = wanted.sidebar.value_or(0) - sidebarFloor;
    const double aboveMembers = wanted.members.value_or(0) - membersFloor;
    const double above = aboveSidebar + aboveMembers;
    // The share of the room above the floors that both columns keep. Screen 1000 with dividers 12
    // leaves 548; wanting 300 and 360 over floors of 200 gives (548 - 400) / 260, about 0.57, so
    // they get about 257 and 291. Room below the floors would make it negative, hence the clamp;
    // the test avoids dividing by zero when both are at their floor.
    const double keep =
        above > 0 ? std::clamp((room - sidebarFloor - membersFloor) / above, 0.0, 1.0) : 0.0;
    SideColumnWidths fitted;
    if (wanted.sidebar)
        fitted.sidebar = sidebarFloor + aboveSidebar * keep;
    if (wanted.members)
        fitted.members = membersFloor + aboveMembers * keep;
    return fitted;
}

double sidebarWidthAfterDrag(double width, double dx)
{
    // These limits ignore the screen: a 400 passed on as handWidth is still cut by
    // sidebarColumnWidth, to 380 at most.
    return std::clamp(width + dx, 150.0, 400.0);
}

double userListWidthAfterDrag(double width, double dx)
{
    return std::clamp(width - dx, 150.0, 520.0);
}

std::optional<QString> recordKeyFor(const std::optional<QString> &open,
                                    const QStringList &conversationKeys)
{
    if (!open)
        return std::nullopt;
    for (const QString &k : conversationKeys) {
        // Returns the list's own spelling, not that of the open name, so the result can serve for
        // an exact lookup.
        if (k.compare(*open, Qt::CaseInsensitive) == 0)
            return k;
    }
    return std::nullopt;
}

ChatAreaState chatAreaState(const std::optional<QString> &open, const QStringList &conversationKeys,
                            bool reconnecting, const QStringList &rejoinChannels)
{
    if (!open || open->isEmpty())
        return ChatAreaState::noConversation;
    if (recordKeyFor(open, conversationKeys))
        return ChatAreaState::conversation;
    if (reconnecting) {
        // What will be rejoined stays shown even outside the chat map, and so does a private
        // conversation, which needs no membership.
        if (!open->startsWith(u'#'))
            return ChatAreaState::conversation;
        for (const QString &c : rejoinChannels) {
            if (c.compare(*open, Qt::CaseInsensitive) == 0)
                return ChatAreaState::conversation;
        }
    }
    return ChatAreaState::notInChannel;
}

ChatScreenBody chatScreenBody(bool connected, bool initialChannelOpened, bool hasMessages,
                              const std::optional<QString> &open)
{
    if (connected)
        return ChatScreenBody::normal;
    // A lost connection does not take away a screen already in use: with the initial channel
    // opened and messages held, the normal body stays.
    if (initialChannelOpened && hasMessages)
        return ChatScreenBody::normal;
    // Once the initial channel has been opened, or while a name is open, the connecting view is
    // used instead of the login.
    if ((!open || open->isEmpty()) && !initialChannelOpened)
        return ChatScreenBody::loginScreen;
    return ChatScreenBody::connecting;
}

QString connectingLabel(const std::optional<QString> &open)
{
    return open && !open->isEmpty() ? *open : QStringLiteral("Conectando...");
}

int otherUnreadConversations(const QMap<QString, int> &unread, const std::optional<QString> &open,
                             const QStringList &listed)
{
    const QString o = open.value_or(QString()).toLower();
    int n = 0;
    for (const QString &name : listed) {
        // Unread counts are looked up in lower case, so the map's keys must be lower-cased.
        // Conversations are counted, not messages: 5 unread in "#a" and 2 in "#b", with "#a" open,
        // give 1.
        const QString key = name.toLower();
        if (key != o && unread.value(key) > 0)
            ++n;
    }
    return n;
}

QString conversationTitle(const std::optional<QString> &open)
{
    return open && !open->isEmpty() ? *open : QStringLiteral("Cliente IRC");
}

bool showsPrivateCloseButton(const std::optional<QString> &open)
{
    return open && !open->isEmpty() && !open->startsWith(u'#');
}

double titleMaxWidth(double available, const std::optional<QString> &open)
{
    const double w = showsPrivateCloseButton(open) ? available - 48 : available;
    return std::max(0.0, w);
}

double nickLineMaxWidth(double available)
{
    return available > 0 ? available : 200;
}

double chatTextScale(double platformScale, int fontSizeIndex)
{
    static constexpr double factors[] = {0.85, 1.0, 1.15, 1.3};
    // An index outside 0..3 takes the nearest size, which also keeps the array access in range.
    const int i = std::clamp(fontSizeIndex, 0, 3);
    // The limits apply to the product: platform scale 2.0 at size 3 makes 2.6 and is cut to 2.4.
    return std::clamp(platformScale * factors[i], 0.8, 2.4);
}

bool showsMemberColumn(const std::optional<QString> &open, bool userListVisible)
{
    return userListVisible && open && open->startsWith(u'#');
}
