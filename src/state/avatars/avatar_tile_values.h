#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <optional>

// What an avatar tile shows besides its picture: the text inside, the badges and the ring.
namespace AvatarTileValues {

// The label when given, else the nick's custom icon, else its first letter in capitals ("?"
// for an empty nick).
QString contentText(const std::optional<QString> &label, const std::optional<QString> &customIcon,
                    const QString &nick);
QString firstLetter(const QString &nick);

struct RoleBadge
{
    QString emoji;
    quint32 colour;
};
std::optional<RoleBadge> roleBadge(const QString &prefix);

// "absent", "dnd", "online", "offline"; anything else has no dot.
std::optional<quint32> presenceColour(const QString &status);

struct Ring
{
    quint32 colour;
    bool animated;
};
std::optional<Ring> ring(bool highlight, std::optional<quint32> highlightColour, bool rounded,
                         bool robot, const QString &rolePrefix);

inline double awayDiameter(double size) { return std::max(12.0, 0.32 * size); }
inline double presenceDiameter(double size) { return std::max(11.0, 0.3 * size); }
inline double roleDiameter(double size) { return std::max(16.0, 0.42 * size); }
inline double auraDiameter(double size) { return std::max(14.0, 0.42 * size); }
inline double auraTextPx(double size) { return std::max(9.0, 0.28 * size); }
inline double roundedRadius(double size) { return 0.28 * size; }
inline double roundedClipRadius(double size) { return std::max(1.0, 0.28 * size - 2); }

constexpr quint32 kAwayColour = 0xFFFF9800;
constexpr quint32 kRobotRing = 0xFFFFD700;
constexpr quint32 kHighlightRing = 0xFF00BCD4;

} // namespace AvatarTileValues
