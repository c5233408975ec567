#pragma once

#include "models/app_enums.h"
#include "models/chat_channel.h"
#include "models/chat_message.h"
#include "state/chat/mention_match.h"
#include "state/messages/message_list_settings.h"
#include "state/messages/role_badges.h"
#include "state/radio/radio_bot_lines.h"
#include "state/settings/theme_notifier.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What a message row decides before it is drawn: who sent it and how the sender is shown,
// which colours, which texts. Pure functions over the message and its context; the widgets
// only lay these out. Colours are 0xAARRGGBB.

class AutoTranslation;
class LinkPreviewStore;

// A nick the user keeps as a robot, with its icon (may be empty) and host.
struct KnownRobot
{
    QString nick;
    QString icon;
    std::optional<QString> host;
    bool operator==(const KnownRobot &) const = default;
};

// The theme roles the rows use.
struct MessageRowTheme
{
    quint32 primary = 0xFF7C4DFF;
    quint32 secondary = 0xFF448AFF;
    quint32 accent = 0xFFFF4081;
    quint32 background = 0xFF121212;
    quint32 surface = 0xFF1E1E1E;
    quint32 text = 0xFFFFFFFF;
    quint32 textSecondary = 0xB3FFFFFF;

    static MessageRowTheme from(const ColorTheme &theme);
    bool isLight() const;
    bool operator==(const MessageRowTheme &) const = default;
};

// A nick the user went by earlier, from when (the epoch when unknown) until they left it.
struct FormerOwnNick
{
    QString nick;
    Timestamp until;
    Timestamp from;
    bool operator==(const FormerOwnNick &) const = default;
};

struct MessageRowContext
{
    QString ownNick;
    // The user's highlight entries: a channel line holding one mentions the user.
    HighlightMatcher highlights;
    // The nick service: its registration notices are drawn as cards.
    QString nickServiceNick;
    // Oldest first: a message is own when its sender is the nick we had at its time (the own
    // nick when no earlier one covers it).
    QList<FormerOwnNick> formerOwnNicks;
    // The conversation's record (members, prefixes, hosts); null when there is none.
    const ChatChannel *record = nullptr;
    QList<KnownRobot> robots;
    QString networkDomain;
    RoleBadges badges;
    MessageRowTheme theme;
    MessageListSettings settings;
    // Previews of links in bodies; none: no cards.
    LinkPreviewStore *previews = nullptr;
    // The Spanish lines of automatic translation; none: no lines.
    AutoTranslation *translations = nullptr;
    // The nick colours other users published (lower-cased nick to an opaque colour).
    QHash<QString, quint32> publishedColours;
    // The letter colours other users published (lower-cased nick to one colour per letter).
    QHash<QString, QList<quint32>> publishedLetters;
    // The user's level; none until it is known. From 2 on the own name carries "N<level>".
    std::optional<int> ownLevel;
    // Hosts of voice recordings (web host, under "/audio/"), hosted media and calls.
    QString webHost;
    QString mediaHost;
    QString conferenceHost;
    // The radio bots whose lines in the radio channel are drawn as cards.
    RadioBotLines::BotNicks radioBots;
};

// What a row takes from the conversation's record about its sender.
struct SenderRecordFacts
{
    bool isRobot = false;
    QString rolePrefix; // the highest sign, "" for none
    bool operator==(const SenderRecordFacts &) const = default;
};

struct MessageRowValues
{
    bool isOwn = false;
    bool isChannel = false;
    bool isRobot = false;
    QString rolePrefix; // the sender's highest sign in the conversation, empty without one
    quint32 nickColour = 0xFF6BCB77;
    QString roleBadge;
    QString timeText; // "HH:mm"
    // The mark of an own line the server has not taken yet ("Enviando..."), empty once it has:
    // a line typed offline must not look sent.
    QString sendStatus;
    // A radio bot's line drawn as its card instead of a message.
    RadioBotLines::CardKind radioCard = RadioBotLines::CardKind::none;
    // A robot or a sender with a prefix: bigger, bolder name and the badge before it.
    bool prominent() const { return isRobot || !rolePrefix.isEmpty(); }
};

// The icons the system line draws.
enum class SystemLineIcon { personAdded, personOff, infoOutline, personRemoved };

struct SystemLineStyle
{
    SystemCategory kind = SystemCategory::other;
    quint32 base = 0;
    quint32 second = 0;
    quint32 shade700 = 0; // icon and nick
    quint32 shade600 = 0; // text
    SystemLineIcon icon = SystemLineIcon::personRemoved;
};

namespace MessageRows {

// sRGB relative luminance, 0..1.
double luminance(quint32 argb);
// A background of luminance 0.5 or more is light.
bool isLightBackground(quint32 argb);
// WCAG contrast ratio of two opaque colours, 1..21.
double contrastRatio(quint32 a, quint32 b);
// The colour made darker (on a light background) or lighter (on a dark one) until it reaches
// the ratio; unchanged when it already does. Names in gold or sky blue stay readable on white.
quint32 readableOn(quint32 colour, quint32 background, double ratio = 3.0);
// The opaque colour seen when `colour` (its own alpha times `opacity`) lies over `background`.
quint32 over(quint32 colour, double opacity, quint32 background);
// Normal text reaches this ratio on its background; large or bold text the lower one.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

// Whether the user wrote it, under the nick they had at the message's time.
bool isOwnMessage(const ChatMessage &message, const MessageRowContext &context);
// With `facts`, the sender's part as worked out before (senderRecordFacts).
MessageRowValues computeValues(const ChatMessage &message, const MessageRowContext &context,
                               const SenderRecordFacts *facts = nullptr);
// The record's part of a row's values for a sender.
SenderRecordFacts senderRecordFacts(const QString &nick, const MessageRowContext &context);

MessageFormat formatFor(const ChatMessage &message, const MessageListSettings &settings);

// The sender's name colour in a format.
quint32 nameColour(MessageFormat format, const MessageRowValues &values,
                   const MessageRowContext &context);
// The colour of the sender's inline avatar (plain and compact; bubble uses nickColour).
quint32 avatarColour(const MessageRowValues &values, const MessageRowContext &context);

// The system line's colours and icon, chosen from the unchanged text ("se unió", "ya no está
// conectado") and, for other lines, the sender.
SystemLineStyle systemLineStyle(const ChatMessage &message);
// The same, with the nick, text and icon shades made readable on the pill the row paints over
// `background` (the kind's colours at pillBaseOpacity and pillSecondOpacity).
SystemLineStyle systemLineStyle(const ChatMessage &message, quint32 background);
inline constexpr double kPillBaseOpacity = 0.20;
inline constexpr double kPillSecondOpacity = 0.15;
// The timestamp of a plain or compact row: the secondary text, dimmed, yet readable.
quint32 timeColour(const MessageRowTheme &theme);
// "1 usuario más" for 2, n - 1 + " usuarios más" above.
QString foldedCountText(int collapsedCount);
// The text of a system line standing for collapsedCount lines.
QString systemLineText(const QString &text, int collapsedCount);

// The colour of an action line ("/me").
quint32 actionLineColour(bool isOwn, bool lightTheme);

// The emoji size of a compact row's body: 48 for 1..3 emoji alone, 32 for 4..8, else 24 for a
// robot and 22 for others.
int compactEmojiSize(const QString &text, bool isRobot);
// Whether the text, without control characters and trimmed, is only emoji (with their
// modifiers and joiners), and how many.
bool isEmojiOnly(const QString &text, int *count = nullptr);

// "Leído por " + n + " persona" / " personas".
QString readReceiptText(int readers);

bool isRobotInChannel(const ChatChannel *record, const QString &nick,
                      const QList<KnownRobot> &robots, const QString &networkDomain);
QString roleBadgeFor(const QString &prefix, bool isRobot, const QString &nick,
                     const QList<KnownRobot> &robots, const RoleBadges &badges);

} // namespace MessageRows
