/*
 * Turns nicks and stored colour values into ARGB colours, all drawing on one fixed palette. A
 * valid style value wins; otherwise the hash of the nick picks the entry.
 */
#include "state/messages/nick_color.h"

#include <QString>

namespace NickColors {

const std::array<quint32, kPaletteSize> &palette()
{
    static constexpr std::array<quint32, kPaletteSize> colours{
        0xFF6BCB77, 0xFFFFB74D, 0xFF64B5F6, 0xFFF06292, 0xFF9575CD, 0xFF4DD0E1, 0xFFFFF176,
        0xFF4DB6AC, 0xFFFF8A65, 0xFF81C784, 0xFF7986CB, 0xFFE57373, 0xFFA1887F, 0xFFBA68C8,
        0xFF90A4AE, 0xFFFFD54F, 0xFFFFFFFF, 0xFFB0BEC5, 0xFF546E7A, 0xFF263238, 0xFFFF80AB,
        0xFFD500F9, 0xFFFF6E40, 0xFF00E676, 0xFF40C4FF, 0xFFFFD740, 0xFF69F0AE, 0xFFB388FF,
        0xFFFF9E80, 0xFF18FFFF, 0xFFEEFF41, 0xFF8C9EFF, 0xFFF48FB1, 0xFFA5D6A7, 0xFFCE93D8,
        0xFF80DEEA, 0xFFFFAB91, 0xFFC5E1A5, 0xFF9FA8DA, 0xFFFFCC80};
    return colours;
}

// "a" and "A" both hash to 0xE40C292C, which modulo 40 is 20, so they share entry 20, 0xFFFF80AB.
// The multiplication wraps at 32 bits, as the unsigned type guarantees.
quint32 nickHash(QStringView nick)
{
    quint32 hash = 0x811C9DC5u;
    // Lower-casing unit by unit would miss characters outside the BMP and special cases.
    const QString lower = nick.toString().toLower();
    for (const QChar unit : lower) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

quint32 hashedNickColor(QStringView nick)
{
    // Without this case an empty nick would get the entry of the bare starting value, 21.
    if (nick.isEmpty())
        return palette()[0];
    return palette()[nickHash(nick) % kPaletteSize];
}

// The value 5 gives entry 5, 0xFF4DD0E1, while 40 and -1 give none. The range is tested in 64
// bits, before the cast to quint32 could wrap an oversized value into a valid colour.
std::optional<quint32> styleColor(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    if (*value >= 0 && *value < kPaletteSize)
        return palette()[size_t(*value)];
    if (*value >= 0xFF000000LL && *value <= 0xFFFFFFFFLL)
        return quint32(*value);
    return std::nullopt;
}

quint32 nickColorFor(QStringView nick, std::optional<qint64> styleValue)
{
    if (const auto style = styleColor(styleValue))
        return *style;
    return hashedNickColor(nick);
}

quint32 ownNickColour(std::optional<int> index, quint32 primary)
{
    if (index && *index >= 0 && *index < kPaletteSize)
        return palette()[size_t(*index)];
    return primary;
}

} // namespace NickColors
