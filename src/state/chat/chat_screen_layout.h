#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The chat screen's arrangement decisions: column widths, which body and which chat area state
// is shown, the top bar's badge and title, and the text scale.

// Clamp that never fails: when the lower bound lies above the upper one (a narrow window), the
// upper bound wins, so the middle column keeps its room.
double clampWidth(double value, double lo, double hi);

// Side panel widths chosen from the window width at start: below 600 gives 180/280, below 900
// 200/300, below 1200 220/330, else 250/360.
struct PanelWidths
{
    double left = 0;
    double right = 0;
    bool operator==(const PanelWidths &) const = default;
};
PanelWidths initialPanelWidths(double windowWidth);

// Measures a text in one of the two styles the width rules use.
enum class WidthStyle { name, badge, member };
using MeasureText = std::function<double(const QString &, WidthStyle)>;

struct ColumnWidth
{
    double width = 0;
    bool computed = false; // false: the hand-set width
};

// Upper bound 0.28 x screen clamped to 200..380. A hand-set width is clamped to 150..upper;
// otherwise the widest name (with its badge allowance) + 152, clamped to 210..upper.
ColumnWidth sidebarColumnWidth(double screenWidth, bool setByHand, double handWidth,
                               const QStringList &names, const MeasureText &measure,
                               const QString &officialChannel = QStringLiteral("#parlanet"));
// Upper bound 0.3 x screen clamped to 220..420. A hand-set width is clamped to 150..upper;
// otherwise the widest member row + 209, clamped to 230..upper.
ColumnWidth userListColumnWidth(double screenWidth, bool setByHand, double handWidth,
                                const QList<std::pair<QString, QString>> &membersWithSigns,
                                const MeasureText &measure);
// A computed column width that does not jump: for one window width it keeps the widest the
// content has asked for (switching conversations or nicks leaves the column where it is); a
// new window width starts again from the content. A width set by hand passes through.
class SteadyColumnWidth
{
public:
    double settle(const ColumnWidth &computed, double screenWidth);

private:
    double m_widest = 0;
    double m_screenWidth = -1;
};
// The side columns give way before the conversation does: when the conversation would get
// less than kMinConversationWidth, both shrink toward their floor (kMinSideColumnWidth where
// `floors` names none), each by its share of the room it has above it; below that they stay
// at it. A hidden column is none.
inline constexpr double kMinConversationWidth = 440;
inline constexpr double kMinSideColumnWidth = 200;
struct SideColumnWidths
{
    std::optional<double> sidebar;
    std::optional<double> members;
};
SideColumnWidths fitSideColumns(double screenWidth, const SideColumnWidths &wanted,
                                double dividers = 12, const SideColumnWidths &floors = {});

// A drag of a divider: the sidebar grows with dx (150..400), the member column with -dx
// (150..520).
double sidebarWidthAfterDrag(double width, double dx);
double userListWidthAfterDrag(double width, double dx);

// The middle column's state.
enum class ChatAreaState { noConversation, conversation, notInChannel };
// The record key is found ignoring case; while reconnecting, a channel the service will rejoin
// still shows its conversation.
ChatAreaState chatAreaState(const std::optional<QString> &open, const QStringList &conversationKeys,
                            bool reconnecting, const QStringList &rejoinChannels);
// The record key of the open conversation among the keys (ignoring case), or none.
std::optional<QString> recordKeyFor(const std::optional<QString> &open,
                                    const QStringList &conversationKeys);

// What the whole screen shows while the connection is down.
enum class ChatScreenBody { normal, loginScreen, connecting };
ChatScreenBody chatScreenBody(bool connected, bool initialChannelOpened, bool hasMessages,
                              const std::optional<QString> &open);
// The connecting view's name: the open conversation or "Conectando...".
QString connectingLabel(const std::optional<QString> &open);

// How many listed conversations other than the open one have unread messages.
int otherUnreadConversations(const QMap<QString, int> &unread, const std::optional<QString> &open,
                             const QStringList &listed);

// "Cliente IRC" when nothing is open.
QString conversationTitle(const std::optional<QString> &open);
bool showsPrivateCloseButton(const std::optional<QString> &open);
// The title's width: the available width, less 48 for a private conversation, never below 0.
double titleMaxWidth(double available, const std::optional<QString> &open);
// The own-nick line's width: the available width, or 200 when that is not positive.
double nickLineMaxWidth(double available);

// Platform scale x 0.85 / 1.0 / 1.15 / 1.3 for sizes 0..3, clamped to 0.8..2.4.
double chatTextScale(double platformScale, int fontSizeIndex);

// The member column shows only for an open channel with the column wanted.
bool showsMemberColumn(const std::optional<QString> &open, bool userListVisible);
