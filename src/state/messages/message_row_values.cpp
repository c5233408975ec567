/*
 * Works out how a message row looks before it is drawn: whose line it is, the sender's role and
 * badge, its colours and its short texts. computeValues gathers the sender's facts first, and
 * nameColour and avatarColour then choose from its result, so they need values computed with the
 * same context. The contrast helpers rest on luminance, which ignores alpha; translucent colours
 * therefore go through over before their contrast is measured. Apart from a table and patterns
 * built on first use, no state is kept between calls.
 */
#include "state/messages/message_row_values.h"

#include "models/network_config.h"
#include "models/robot_rules.h"
#include "state/messages/nick_color.h"
#include "state/messages/text_cleanup.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace MessageRows {

namespace {

// Looked up: rows ask for the contrast of every label they lay out, and pow is dear.
double channelLinear(int c)
{
    // Built once, on the first call. The two branches are the sRGB curve: channel value 10
    // (0.0392) is still on the straight part, 11 (0.0431) on the power part.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[size_t(i)] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    // The mask keeps the index inside the table whatever int comes in.
    return table[size_t(c & 0xFF)];
}

} // namespace

double luminance(quint32 argb)
{
    const int r = int((argb >> 16) & 0xFF);
    const int g = int((argb >> 8) & 0xFF);
    const int b = int(argb & 0xFF);
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channelLinear(r) + 0.7152 * channelLinear(g) + 0.0722 * channelLinear(b);
}

bool isLightBackground(quint32 argb)
{
    return luminance(argb) >= 0.5;
}

double contrastRatio(quint32 a, quint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. The 0.05 keeps the
    // divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

quint32 readableOn(quint32 colour, quint32 background, double ratio)
{
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    // Towards whichever end reads better: on mid-tones (orange, lime) that is black, though
    // their luminance is under one half.
    const bool darken =
        contrastRatio(0xFF000000u, background) >= contrastRatio(0xFFFFFFFFu, background);
    const quint32 alpha = colour & 0xFF000000u;
    // Channels stay doubles from step to step, so rounding errors do not pile up and shift the
    // hue.
    double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (int step = 0; step < 40; ++step) {
        // Towards black or white in small steps keeps the hue.
        const double t = 0.06;
        // Each step covers 6% of the way left: 200 goes to 188 towards black, or to 203.3 towards
        // white.
        r = darken ? r * (1 - t) : r + (255 - r) * t;
        g = darken ? g * (1 - t) : g + (255 - g) * t;
        b = darken ? b * (1 - t) : b + (255 - b) * t;
        const quint32 c = alpha | (quint32(std::lround(r)) << 16) | (quint32(std::lround(g)) << 8) |
                          quint32(std::lround(b));
        if (contrastRatio(c, background) >= ratio)
            return c;
    }
    // Forty steps leave about 8% of the distance (0.94^40), so a channel at 255 has only come down
    // to about 21. The pure end is the last resort. The better of black and white reaches at least
    // 4.58 on an opaque background, enough for kTextContrast; a higher requested ratio may stay
    // unmet.
    return darken ? (alpha | 0x000000u) : (alpha | 0xFFFFFFu);
}

bool isOwnMessage(const ChatMessage &message, const MessageRowContext &context)
{
    // The nick we had when the message was written: the first one we left after its time.
    for (const FormerOwnNick &former : context.formerOwnNicks) {
        // The start belongs to the period and the end does not, so a message at the very moment of
        // a change falls to the next nick. The first period covering the time decides, also with a
        // no: someone else who then used today's own nick is not taken for the user.
        if (former.from <= message.timestamp && message.timestamp < former.until)
            return message.nick == former.nick;
    }
    // Without the empty check, a message lacking a nick would count as own while the own nick is
    // unknown.
    return !context.ownNick.isEmpty() && message.nick == context.ownNick;
}

quint32 over(quint32 colour, double opacity, quint32 background)
{
    // The colour's own alpha and the opacity multiply: 0xB3 at 0.70 gives about 0.49. The clamp
    // keeps the mix between the two colours.
    const double a = std::clamp(((colour >> 24) & 0xFF) / 255.0 * opacity, 0.0, 1.0);
    auto mixChannel = [a](quint32 fg, quint32 bg, int shift) {
        const double f = (fg >> shift) & 0xFF;
        const double b = (bg >> shift) & 0xFF;
        // White at 0.20 over black gives 255 * 0.2 = 51 per channel. The background's alpha is not
        // read, and the result is opaque.
        return quint32(std::lround(f * a + b * (1 - a))) << shift;
    };
    return 0xFF000000u | mixChannel(colour, background, 16) | mixChannel(colour, background, 8) |
           mixChannel(colour, background, 0);
}

SenderRecordFacts senderRecordFacts(const QString &nick, const MessageRowContext &context)
{
    SenderRecordFacts f;
    // With a record the full robot rules decide. Without one only the nick can be compared, and
    // the role stays empty.
    if (context.record) {
        f.isRobot = isRobotInChannel(context.record, nick, context.robots, context.networkDomain);
        // Several signs (multi-prefix) count as the highest, which comes first.
        f.rolePrefix = context.record->userPrefix(nick).value_or(QString()).left(1);
        return f;
    }
    for (const KnownRobot &r : context.robots) {
        if (r.nick.compare(nick, Qt::CaseInsensitive) == 0) {
            f.isRobot = true;
            break;
        }
    }
    return f;
}

MessageRowValues computeValues(const ChatMessage &message, const MessageRowContext &context,
                               const SenderRecordFacts *known)
{
    MessageRowValues v;
    v.isOwn = isOwnMessage(message, context);
    v.isChannel = message.channel.startsWith(u'#');
    // Facts handed in are used unchecked, so they must belong to this message's sender and this
    // context.
    const SenderRecordFacts facts = known ? *known : senderRecordFacts(message.nick, context);
    v.isRobot = facts.isRobot;
    v.rolePrefix = facts.rolePrefix;
    v.nickColour = v.isRobot ? 0xFFFFD700 : NickColors::hashedNickColor(message.nick);
    // Someone's published colour stands for them; role and robot colours still come first
    // where the rows use them, so no one looks like an operator by choice.
    if (!v.isRobot && !v.isOwn && !context.publishedColours.isEmpty()) {
        // Keys are lower-cased nicks, so the lookup has to lower-case too. Own lines and robots
        // never get here and keep the colour set above.
        const auto c = context.publishedColours.constFind(message.nick.toLower());
        if (c != context.publishedColours.constEnd())
            v.nickColour = *c;
    }
    v.roleBadge =
        roleBadgeFor(v.rolePrefix, v.isRobot, message.nick, context.robots, context.badges);
    v.timeText = message.timestamp.localTimeText();
    // System lines carry no mark, even when pending.
    if (v.isOwn && message.isPending && !message.isSystem)
        v.sendStatus = QStringLiteral("Enviando...");
    // The channel and the sender are compared first: other lines never reach the text tests.
    v.radioCard = RadioBotLines::cardKind(message, context.radioBots);
    return v;
}

MessageFormat formatFor(const ChatMessage &message, const MessageListSettings &settings)
{
    return settings.formatFor(message.channel);
}

quint32 nameColour(MessageFormat format, const MessageRowValues &v,
                   const MessageRowContext &context)
{
    // Own lines are settled first, so the user's own role sign does not change the name's colour.
    if (v.isOwn) {
        switch (format) {
        case MessageFormat::bubble:
            return 0xFFFFFFFF;
        case MessageFormat::plain:
            return context.theme.primary;
        case MessageFormat::compact:
            return NickColors::ownNickColour(context.settings.ownNickColorIndex,
                                             context.theme.primary);
        }
    }
    // Stands before the role signs: a robot that is also an operator keeps the robot colour.
    if (v.isRobot)
        return 0xFFB8860B;
    if (v.rolePrefix == QLatin1String("@") || v.rolePrefix == QLatin1String("&"))
        return 0xFFFFD700;
    if (v.rolePrefix == QLatin1String("%"))
        return 0xFFFFA500;
    if (v.rolePrefix == QLatin1String("+"))
        return 0xFF87CEEB;
    // Plain rows give senders without a sign the theme's accent, so a hashed or published colour
    // shows only in the other formats.
    return format == MessageFormat::plain ? context.theme.accent : v.nickColour;
}

quint32 avatarColour(const MessageRowValues &v, const MessageRowContext &context)
{
    // Role signs play no part here, unlike in nameColour: an operator's avatar keeps the hashed or
    // published colour.
    if (v.isOwn)
        return NickColors::ownNickColour(context.settings.ownNickColorIndex, context.theme.primary);
    if (v.isRobot)
        return 0xFFFFD700;
    return v.nickColour;
}

SystemLineStyle systemLineStyle(const ChatMessage &message)
{
    SystemLineStyle s;
    // The wording decides, case-sensitively and in this order, so a change to these texts where
    // they are produced must be made here as well.
    if (message.message.contains(QStringLiteral("se unió"))) {
        s.kind = SystemCategory::join;
        s.base = 0xFF4CAF50;
        s.second = 0xFF69F0AE;
        s.shade700 = 0xFF388E3C;
        s.shade600 = 0xFF43A047;
        s.icon = SystemLineIcon::personAdded;
    } else if (message.message.contains(QStringLiteral("ya no está conectado"))) {
        s.kind = SystemCategory::offline;
        s.base = 0xFFE91E63;
        s.second = 0xFF9C27B0;
        s.shade700 = 0xFFC2185B;
        s.shade600 = 0xFFD81B60;
        s.icon = SystemLineIcon::personOff;
    } else {
        s.kind = SystemCategory::other;
        s.base = 0xFFFF9800;
        s.second = 0xFFFF5252;
        s.shade700 = 0xFFF57C00;
        s.shade600 = 0xFFFB8C00;
        // Only a departure shows a person leaving; a topic, a mode or a nick change is news.
        const bool departure = message.message.contains(QStringLiteral("dejó el canal")) ||
                               message.message.contains(QStringLiteral("salió del canal")) ||
                               message.message.contains(QStringLiteral("expulsó a"));
        // A departure text sent under the nick "system" still gets the information icon.
        s.icon = departure && message.nick.compare(QLatin1String("system"),
                                                   Qt::CaseInsensitive) != 0
                     ? SystemLineIcon::personRemoved
                     : SystemLineIcon::infoOutline;
    }
    return s;
}

SystemLineStyle systemLineStyle(const ChatMessage &message, quint32 background)
{
    SystemLineStyle s = systemLineStyle(message);
    // Laid over black first, because the contrast functions would take a translucent background
    // for an opaque one.
    const quint32 bg = over(background, 1.0, 0xFF000000u);
    // The pill is a gradient: readable at both of its ends.
    const quint32 ends[] = {over(s.base, kPillBaseOpacity, bg),
                            over(s.second, kPillSecondOpacity, bg)};
    // Adjusting a shade for the second end can undo what was reached at the first, so both are
    // checked again. A shade that already reads well comes back unchanged from readableOn.
    for (int pass = 0; pass < 2; ++pass) {
        for (quint32 end : ends) {
            s.shade600 = readableOn(s.shade600, end, kTextContrast);
            s.shade700 = readableOn(s.shade700, end, kTextContrast);
        }
    }
    return s;
}

quint32 timeColour(const MessageRowTheme &theme)
{
    const quint32 bg = over(theme.background, 1.0, 0xFF000000u);
    // Dimming comes before the contrast correction; the other way round, it could take the text
    // below the ratio again.
    return readableOn(over(theme.textSecondary, 0.70, bg), bg, kTextContrast);
}

QString foldedCountText(int n)
{
    if (n == 2)
        return QStringLiteral("1 usuario más");
    // One line of the run is left out of the number: 5 lines give "4 usuarios más".
    return QString::number(n - 1) + QStringLiteral(" usuarios más");
}

QString systemLineText(const QString &text, int collapsedCount)
{
    // A line standing only for itself keeps its text, as do longer runs that are neither joins nor
    // disconnections.
    if (collapsedCount < 2)
        return text;
    if (text.contains(QStringLiteral("se unió")))
        return QStringLiteral("y ") + foldedCountText(collapsedCount) +
               QStringLiteral(" se unieron al canal");
    if (text.contains(QStringLiteral("ya no está conectado")))
        return QStringLiteral("y ") + foldedCountText(collapsedCount) +
               QStringLiteral(" ya no están conectados");
    return text;
}

quint32 actionLineColour(bool isOwn, bool lightTheme)
{
    if (lightTheme)
        return isOwn ? 0xFFB26A00 : 0xFF8A5300;
    return isOwn ? 0xFFFFB300 : 0xFFFF8F00;
}

bool isEmojiOnly(const QString &text, int *count)
{
    // Tab, line feed and carriage return are spared here; trimming and the blanks allowed below
    // deal with them.
    static const QRegularExpression controls(
        QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]"));
    // Two regional indicators make one flag and count once. A joined sequence counts each
    // pictograph: a family of three people gives 3.
    static const QRegularExpression emoji(
        QStringLiteral("\\p{Extended_Pictographic}|[\\x{1F1E6}-\\x{1F1FF}]{2}"));
    // What may stand beside emoji without being counted: skin tones, joiners, variation selectors,
    // the keycap mark and blanks.
    static const QRegularExpression emojiParts(
        QStringLiteral("[\\p{Extended_Pictographic}\\p{Emoji_Modifier}\\x{1F1E6}-\\x{1F1FF}"
                       "\\x{200D}\\x{FE0F}\\x{20E3}\\s]"));
    QString t = text;
    t.remove(controls);
    t = t.trimmed();
    // Set before the early return, so empty or overlong text reports 0. Later the count can be
    // above 0 although the result is false ("hola" with one emoji gives 1), so callers must check
    // the result first.
    if (count)
        *count = 0;
    // The limit is in UTF-16 units; an emoji stored as a surrogate pair takes two, so at most 32
    // of those fit.
    if (t.isEmpty() || t.size() > 64)
        return false;
    int n = 0;
    auto it = emoji.globalMatch(t);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    if (count)
        *count = n;
    if (n == 0)
        return false;
    QString rest = t;
    rest.remove(emojiParts);
    return rest.isEmpty();
}

int compactEmojiSize(const QString &text, bool isRobot)
{
    int n = 0;
    // Nine or more emoji fall through to the ordinary size of 24 or 22.
    if (isEmojiOnly(text, &n)) {
        if (n >= 1 && n <= 3)
            return 48;
        if (n >= 4 && n <= 8)
            return 32;
    }
    return isRobot ? 24 : 22;
}

QString readReceiptText(int readers)
{
    // Only exactly 1 takes the singular; 0 reads "0 personas".
    return QStringLiteral("Leído por ") + QString::number(readers) +
           (readers == 1 ? QStringLiteral(" persona") : QStringLiteral(" personas"));
}

bool isRobotInChannel(const ChatChannel *record, const QString &nick,
                      const QList<KnownRobot> &robots, const QString &networkDomain)
{
    // The one robot rule set; the robot host is the one under the network's domain.
    QList<RobotEntry> entries;
    entries.reserve(robots.size());
    for (const KnownRobot &r : robots)
        entries.append({r.nick, r.icon, r.host});
    NetworkConfig network;
    network.networkDomain = networkDomain;
    // Without a domain the robot host stays empty instead of becoming a bare "robot.".
    network.robotHost =
        networkDomain.isEmpty() ? QString() : QStringLiteral("robot.") + networkDomain;
    return RobotRules::isRobotChannelMember(record, nick, entries, network);
}

QString roleBadgeFor(const QString &prefix, bool isRobot, const QString &nick,
                     const QList<KnownRobot> &robots, const RoleBadges &badges)
{
    if (isRobot) {
        // The robot test precedes the signs, so a robot with "@" shows a robot badge. Entries
        // without an icon are passed over, and the general robot badge serves when none is found.
        for (const KnownRobot &r : robots) {
            if (r.nick.compare(nick, Qt::CaseInsensitive) == 0 && !r.icon.isEmpty())
                return r.icon;
        }
        return badges.robot;
    }
    // Compared as a single sign, which senderRecordFacts ensures by cutting the prefix to its
    // first character; an uncut "@+" would end up with the member badge.
    if (prefix == QLatin1String("@"))
        return badges.op;
    if (prefix == QLatin1String("&"))
        return badges.admin;
    if (prefix == QLatin1String("%"))
        return badges.halfOp;
    if (prefix == QLatin1String("+"))
        return badges.voice;
    return badges.member;
}

} // namespace MessageRows

// Copies the colour numbers, so the result does not depend on the ColorTheme living on.
MessageRowTheme MessageRowTheme::from(const ColorTheme &t)
{
    MessageRowTheme m;
    m.primary = t.primary;
    m.secondary = t.secondary;
    m.accent = t.accent;
    m.background = t.background;
    m.surface = t.surface;
    m.text = t.textPrimary;
    m.textSecondary = t.textSecondary;
    return m;
}

bool MessageRowTheme::isLight() const
{
    // Lightness follows from the background colour itself, so a custom theme needs no separate
    // flag.
    return MessageRows::isLightBackground(background);
}
