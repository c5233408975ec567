/*
 * Turns a colour theme into opaque fills and a table of inks that can be read on them. build()
 * flattens the background first, lays the other fills over it, and then works out each ink for
 * each fill at two contrast levels. Drawing code later just looks results up through ink() and
 * fill(). The ThemeColours helpers do the colour arithmetic and also serve gradients and the hex
 * field.
 */
#include "state/settings/theme_data.h"

#include "state/messages/message_row_values.h"

#include <algorithm>
#include <cmath>

namespace ThemeColours {

using MessageRows::contrastRatio;

quint32 contrastColour(quint32 fill)
{
    const quint32 f = fill | 0xFF000000u;
    // A tie goes to the dark ink.
    return contrastRatio(kDarkInk, f) >= contrastRatio(kWhite, f) ? kDarkInk : kWhite;
}

quint32 contrastColourOver(quint32 from, quint32 to)
{
    const quint32 a = from | 0xFF000000u;
    const quint32 b = to | 0xFF000000u;
    // Each ink is judged by its worse end. From black to white, white text scores 1:1 at the white
    // end, so the dark ink wins.
    const double dark = std::min(contrastRatio(kDarkInk, a), contrastRatio(kDarkInk, b));
    const double white = std::min(contrastRatio(kWhite, a), contrastRatio(kWhite, b));
    return dark >= white ? kDarkInk : kWhite;
}

quint32 fillUnder(quint32 end, quint32 ink)
{
    // The roles are turned round here: the gradient end is the colour being adjusted, and the ink
    // is what it must stand out from.
    return MessageRows::readableOn(end | 0xFF000000u, ink | 0xFF000000u,
                                   MessageRows::kTextContrast);
}

quint32 mix(quint32 a, quint32 b, double t)
{
    auto ch = [t](quint32 x, quint32 y, int shift) {
        // The channels are doubles so that v - u can go below zero when the second colour is
        // darker.
        const double u = (x >> shift) & 0xFF, v = (y >> shift) & 0xFF;
        return quint32(std::lround(u + (v - u) * t)) << shift;
    };
    return 0xFF000000u | ch(a, b, 16) | ch(a, b, 8) | ch(a, b, 0);
}

quint32 sidePanelBackground(quint32 background)
{
    const quint32 bg = background | 0xFF000000u;
    // White gives 255 - 20.4, rounded to 235, so #ebebeb; black gives 20.4, rounded to 20, so
    // #141414.
    return mix(bg, MessageRows::isLightBackground(bg) ? 0xFF000000u : kWhite, 0.08);
}

quint32 towardText(quint32 colour, quint32 text, quint32 fill, double ratio)
{
    const quint32 shown = MessageRows::over(colour, 1.0, fill);
    if (contrastRatio(shown, fill) >= ratio)
        return shown;
    // Moves in steps of 5 % and stops at the first that passes, which keeps as much of the
    // original colour as possible. Step 20 is the text colour itself.
    for (int step = 1; step <= 20; ++step) {
        const quint32 c = mix(shown, text, step / 20.0);
        if (contrastRatio(c, fill) >= ratio)
            return c;
    }
    return text;
}

std::optional<quint32> parseHex(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    // Checked by hand because a number parser may accept more than digits: "0x1234" has six
    // characters but is refused at the x.
    for (const QChar c : std::as_const(digits)) {
        if (!QStringView(u"0123456789abcdefABCDEF").contains(c))
            return std::nullopt;
    }
    const quint32 v = digits.toUInt(nullptr, 16);
    // Six digits carry no alpha, so "#112233" becomes 0xFF112233; eight digits keep theirs.
    return digits.size() == 6 ? (0xFF000000u | v) : v;
}

QString hexRgb(quint32 colour)
{
    // The mask drops the alpha and the width of 6 pads with zeros: 0xFF00000A gives "#00000a".
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

} // namespace ThemeColours

namespace {

using namespace ThemeColours;
using MessageRows::contrastRatio;

// Opaque: a translucent colour over black when its own colour is dark, else over white.
quint32 opaqueBase(quint32 colour)
{
    // Alpha is ignored for this test, so half-transparent white counts as light and is laid over
    // white.
    const bool light = MessageRows::isLightBackground(colour | 0xFF000000u);
    return MessageRows::over(colour, 1.0, light ? kWhite : 0xFF000000u);
}

// A text colour on a fill: under 3:1 it takes the fill's contrast colour; then it is moved
// toward black or white until it reaches the ratio.
quint32 readableText(quint32 colour, quint32 fill, double ratio)
{
    // Contrast is measured on the colour as it appears over the fill, so translucency has to be
    // resolved first.
    quint32 shown = MessageRows::over(colour, 1.0, fill);
    if (contrastRatio(shown, fill) < MessageRows::kLargeTextContrast)
        shown = contrastColour(fill);
    return MessageRows::readableOn(shown, fill, ratio);
}

} // namespace

AppThemeData AppThemeData::build(const ColorTheme &theme)
{
    AppThemeData d;
    d.colors = theme;
    // Comes before the other fills, which are laid over it or mixed from it.
    d.background = opaqueBase(theme.background);
    d.surface = MessageRows::over(theme.surface, 1.0, d.background);
    d.sidePanel = sidePanelBackground(d.background);
    d.primary = MessageRows::over(theme.primary, 1.0, d.background);
    d.dark = !MessageRows::isLightBackground(d.background);

    // The order must match ThemeFill, because the loop index is used as the fill's index in m_ink
    // and ink() reads it back by enum value.
    const quint32 fills[3] = {d.background, d.surface, d.sidePanel};
    for (int f = 0; f < 3; ++f) {
        for (int large = 0; large < 2; ++large) {
            const double ratio =
                large ? MessageRows::kLargeTextContrast : MessageRows::kTextContrast;
            // Worked out before the coloured inks, since it is the colour towardText() moves them
            // to and falls back on.
            const quint32 text = readableText(theme.textPrimary, fills[f], ratio);
            auto *ink = d.m_ink[f];
            ink[int(ThemeInk::text)][large] = text;
            ink[int(ThemeInk::secondaryText)][large] =
                readableText(theme.textSecondary, fills[f], ratio);
            ink[int(ThemeInk::primary)][large] =
                towardText(theme.primary, text, fills[f], ratio);
            ink[int(ThemeInk::accent)][large] = towardText(theme.accent, text, fills[f], ratio);
            ink[int(ThemeInk::error)][large] = towardText(theme.error, text, fills[f], ratio);
        }
    }
    // The loop above stops short of the primary fill; its row gets one ink for all roles and both
    // sizes.
    const quint32 onPrimary = contrastColour(d.primary);
    for (auto &role : d.m_ink[int(ThemeFill::primary)])
        role[0] = role[1] = onPrimary;
    return d;
}

quint32 AppThemeData::ink(ThemeInk ink, ThemeFill fill, bool large) const
{
    return m_ink[int(fill)][int(ink)][large ? 1 : 0];
}

quint32 AppThemeData::fill(ThemeFill fill) const
{
    switch (fill) {
    case ThemeFill::background:
        return background;
    case ThemeFill::surface:
        return surface;
    case ThemeFill::sidePanel:
        return sidePanel;
    case ThemeFill::primary:
        return primary;
    }
    // Reached if the value is none of the four enumerators, for instance after a cast.
    return background;
}
