/*
 * Turns a colour theme's packed numbers into the QColor set used by the chat widgets, and derives
 * further shades from it. from fills the base colours and the dark flag, which divider uses to
 * choose its strength. The choices that concern readable text are left to ThemeColours, with
 * conversions to and from packed values around each call.
 */
#include "chat_colours.h"

#include "state/settings/theme_data.h"

#include <cmath>

namespace {

QColor argb(quint32 v)
{
    // Keeps the alpha in the top byte: 0x80FFFFFF becomes half-transparent white, where the QColor
    // constructor for packed values would make it opaque.
    return QColor::fromRgba(v);
}

double channel(double c)
{
    // Undoes the sRGB curve for one channel in 0 to 1; 0.5 becomes about 0.21.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double ChatColours::luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor ChatColours::contrastText(const QColor &background)
{
    return QColor::fromRgba(ThemeColours::contrastColour(background.rgba()));
}

QColor ChatColours::headerText() const
{
    return QColor::fromRgba(ThemeColours::contrastColourOver(primary.rgba(), secondary.rgba()));
}

QColor ChatColours::headerFrom() const
{
    // Both ends are adjusted against the same headerText, which is itself chosen over both
    // colours. Using a separate text colour for each end would break that match.
    return QColor::fromRgba(ThemeColours::fillUnder(primary.rgba(), headerText().rgba()));
}

QColor ChatColours::headerTo() const
{
    return QColor::fromRgba(ThemeColours::fillUnder(secondary.rgba(), headerText().rgba()));
}

QColor ChatColours::withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

QColor ChatColours::mix(const QColor &a, const QColor &b, double t)
{
    // t is not clamped: 0 gives a, 1 gives b, and a channel going from 0.2 to 0.6 at 0.25 gives
    // 0.3. The inputs' alpha is dropped and the result is opaque.
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())), 1.0f);
}

ChatColours ChatColours::from(const ColorTheme &t)
{
    ChatColours c;
    c.primary = argb(t.primary);
    c.secondary = argb(t.secondary);
    c.accent = argb(t.accent);
    c.background = argb(t.background);
    c.surface = argb(t.surface);
    c.text = argb(t.textPrimary);
    c.textSecondary = argb(t.textSecondary);
    c.error = argb(t.error);
    // Needs the background set above. Luminance is linear, so the middle grey #808080, at about
    // 0.22, counts as dark.
    c.dark = luminance(c.background) < 0.5;
    return c;
}

QColor ChatColours::panel() const
{
    return QColor::fromRgba(ThemeColours::sidePanelBackground(background.rgba()));
}

QColor ChatColours::divider() const
{
    return withAlpha(text, dark ? 0.12 : 0.14);
}

QString ChatColours::thinScrollBarSheet(const QColor &handle)
{
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
               " min-height: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(handle.name(QColor::HexArgb));
}
