/*
 * Pure functions that turn a nick's state into what its tile draws: text, role badge, presence dot
 * and ring. They share no state and need no call order; contentText falls back on firstLetter, and
 * a decoration that does not apply comes back as nullopt.
 */
#include "state/avatars/avatar_tile_values.h"

namespace AvatarTileValues {

QString firstLetter(const QString &nick)
{
    // Trimming comes first, so a nick made of spaces also gives "?".
    const QString t = nick.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two code units.
    const int n = t.at(0).isHighSurrogate() && t.size() > 1 ? 2 : 1;
    // The result can be longer than one character, since capitals may expand: "ß" becomes "SS".
    return t.left(n).toUpper();
}

QString contentText(const std::optional<QString> &label, const std::optional<QString> &customIcon,
                    const QString &nick)
{
    // A label that is present but empty still wins, while an empty custom icon falls through to
    // the letter.
    if (label)
        return *label;
    if (customIcon && !customIcon->isEmpty())
        return *customIcon;
    return firstLetter(nick);
}

std::optional<RoleBadge> roleBadge(const QString &prefix)
{
    if (prefix == u"~" || prefix == u"&")
        return RoleBadge{QStringLiteral("👑"), 0xFFFF5252};
    if (prefix == u"!")
        return RoleBadge{QStringLiteral("🛡️"), 0xFFFFD740};
    if (prefix == u"@")
        return RoleBadge{QStringLiteral("⚡"), 0xFF2196F3};
    if (prefix == u"%")
        return RoleBadge{QStringLiteral("🎵"), 0xFF4CAF50};
    if (prefix == u"+")
        return RoleBadge{QStringLiteral("🎙️"), 0xFF40C4FF};
    return std::nullopt;
}

std::optional<quint32> presenceColour(const QString &status)
{
    if (status == u"absent")
        return 0xFFFF9800;
    if (status == u"dnd")
        return 0xFFF44336;
    if (status == u"online")
        return 0xFF4CAF50;
    if (status == u"offline")
        return 0xFF9E9E9E;
    return std::nullopt;
}

std::optional<Ring> ring(bool highlight, std::optional<quint32> highlightColour, bool rounded,
                         bool robot, const QString &rolePrefix)
{
    // The order of the tests is the priority: a highlight shows even on a rounded tile, and
    // rounded then suppresses both the robot and the role ring.
    if (highlight)
        return Ring{highlightColour.value_or(kHighlightRing), true};
    if (rounded)
        return std::nullopt;
    if (robot)
        return Ring{kRobotRing, true};
    if (rolePrefix.isEmpty())
        return std::nullopt;
    if (rolePrefix == u"~" || rolePrefix == u"&")
        return Ring{0xFFFF5252, false};
    if (rolePrefix == u"!")
        return Ring{0xFFFFD740, false};
    if (rolePrefix == u"@")
        return Ring{0xFF2196F3, false};
    if (rolePrefix == u"%")
        return Ring{0xFF4CAF50, false};
    // "+" and any prefix not named above end here, whereas roleBadge returns nothing for an
    // unknown prefix.
    return Ring{0xFF40C4FF, false};
}

} // namespace AvatarTileValues
