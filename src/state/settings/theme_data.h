#pragma once

#include "state/settings/theme_notifier.h"

#include <QString>
#include <optional>

// The colours a theme is drawn with: its fills as given, every text colour made readable on
// each fill it is drawn on. Colours are 0xAARRGGBB.
enum class ThemeFill { background, surface, sidePanel, primary };
enum class ThemeInk { text, secondaryText, primary, accent, error };

struct AppThemeData
{
    ColorTheme colors;
    // Opaque fills: a translucent background lies over black (dark) or white (light).
    quint32 background = 0;
    quint32 surface = 0;
    quint32 sidePanel = 0;
    quint32 primary = 0;
    bool dark = true;

    static AppThemeData build(const ColorTheme &theme);

    // The colour to write `ink` in on `fill`: normal text reaches 4.5:1, large or bold 3:1.
    // On the primary fill every ink is the primary's contrast colour (drawn bold).
    quint32 ink(ThemeInk ink, ThemeFill fill, bool large = false) const;
    quint32 fill(ThemeFill fill) const;

private:
    quint32 m_ink[4][5][2] = {};
};

namespace ThemeColours {

inline constexpr quint32 kDarkInk = 0xFF111111u;
inline constexpr quint32 kWhite = 0xFFFFFFFFu;

// #111111 or white, whichever contrasts more with the (opaque) fill.
quint32 contrastColour(quint32 fill);
// The same for text drawn across a gradient from `from` to `to`: the one whose poorer
// contrast over the two ends is the better.
quint32 contrastColourOver(quint32 from, quint32 to);
// A gradient end under text of colour `ink`: itself, or moved away from the ink (same hue)
// until the text reads on it.
quint32 fillUnder(quint32 end, quint32 ink);
// The background 8 % of the way toward black when it is light (luminance 0.5 or more), toward
// white otherwise: the sidebar and member list fill.
quint32 sidePanelBackground(quint32 background);
// `colour` moved toward `text` until it reaches `ratio` on `fill`; `text` itself reads there.
quint32 towardText(quint32 colour, quint32 text, quint32 fill, double ratio);
// Straight mix of two opaque colours, t in 0..1.
quint32 mix(quint32 a, quint32 b, double t);

// The editor's hex field: every "#" removed, six digits taken as opaque RGB, eight as ARGB;
// anything else is none.
std::optional<quint32> parseHex(const QString &text);
// "#" and the six RGB digits, lower case.
QString hexRgb(quint32 colour);

} // namespace ThemeColours
