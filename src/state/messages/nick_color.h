#pragma once

#include <QList>
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <optional>

// Nick colours: a nick's own style colour when it has one, else a stable entry of a 40-colour
// palette chosen by a hash of the lower-cased nick, so a nick looks the same everywhere and on
// every run. Colours are 0xAARRGGBB.
namespace NickColors {

inline constexpr int kPaletteSize = 40;

// Indexes 0 to 39 are stored in settings and published in nick styles: never reorder.
const std::array<quint32, kPaletteSize> &palette();

// FNV-1a, 32 bits, over the UTF-16 units of the lower-cased text.
quint32 nickHash(QStringView nick);

// Entry 0 for an empty nick, else the entry at nickHash modulo 40.
quint32 hashedNickColor(QStringView nick);

// A nick style's colour value: 0..39 a palette entry, 0xFF000000 and above an opaque ARGB
// colour, anything else no colour.
std::optional<quint32> styleColor(std::optional<qint64> value);

// The style colour when there is one, else the hashed colour.
quint32 nickColorFor(QStringView nick, std::optional<qint64> styleValue = std::nullopt);

// The user's own nick colour: the palette entry of the stored index when it is 0..39, else the
// theme's primary colour.
quint32 ownNickColour(std::optional<int> index, quint32 primary);

} // namespace NickColors
