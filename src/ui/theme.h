#pragma once

#include "state/settings/theme_data.h"
#include "state/settings/theme_notifier.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

class QApplication;
class QLabel;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

// The look every screen shares: the current colour theme as the application palette, the
// app font and a small spacing scale. Widgets read colours from their palette (set here) or
// from these helpers; they never hard-code a theme.
namespace UiTheme {

// Makes the theme current: palette, style sheet and font of the application.
void apply(const ColorTheme &theme);
const ColorTheme &current();
// The current theme's fills and readable text colours.
const AppThemeData &data();
bool isDark();

// The colour of an 0xAARRGGBB value, its opacity multiplied by the given one (0..1).
QColor color(quint32 argb, double opacity = 1.0);
QColor primary();
QColor secondary();
QColor accent();
QColor background();
QColor surface();
QColor textPrimary();
QColor textSecondary();
QColor error();
// A colour between the surface and the text, for borders and separators.
QColor divider();
// Text on a filled colour: #111111 or white, whichever reads better on it.
QColor contrastOn(const QColor &colour);
// The colour made darker or lighter until it reaches the ratio on the (opaque) background;
// a translucent colour is taken as it shows over the background.
QColor readableOn(const QColor &colour, const QColor &background, double ratio = 4.5);
// Links and link-like buttons on the window background.
QColor linkText(const ColorTheme &theme);
// Error texts on the window background.
QColor errorText(const ColorTheme &theme);
// The colour with the given opacity (0..1).
QColor withAlpha(const QColor &colour, double opacity);
// A colour as a style sheet writes it: rgba(r,g,b,a).
QString css(const QColor &colour);
// The style sheet rule that rings `selector` in `ink` while it has the focus. A widget's own
// sheet that sets its border hides the style's focus mark, so such a sheet adds this rule.
QString focusRing(const QString &selector, const QColor &ink);
// Frames a list row while it is the one the arrow keys stand on and the list has the focus:
// rows a delegate paints itself show a keyboard user nothing else of where they are.
void frameFocusedRow(QPainter &painter, const QStyleOptionViewItem &option);

// The faces text is drawn with: `primary` (the app's text face when empty), then the colour
// emoji face, then the other text faces. The colour face comes before those: they hold
// black-and-white drawings of many emoji, and the first face that holds a glyph draws it.
QStringList fontFamilies(const QString &primary = {});
// The app font at the given point size.
QFont font(qreal pointSize = 10.5, bool bold = false);
// The app font at a size in logical pixels, with a weight.
QFont fontPx(int pixels, QFont::Weight weight = QFont::Normal);
// The installed family that stands for a family the message settings offer (Arial is
// Liberation Sans, Comic Sans MS is Comic Neue, ...); another name is returned as it is.
QString installedFamily(const QString &family);
// Spacing on a 4-pixel grid: spacing(2) == 8.
constexpr int spacing(int units)
{
    return units * 4;
}
constexpr int cornerRadius()
{
    return 8;
}

// ---- The app's themes ----

struct CatalogueTheme
{
    ColorTheme colors;
    // Not offered in the pickers; still applied by name or preset.
    bool hidden = false;
};

// The 27 themes in their order.
const QList<CatalogueTheme> &catalogue();
// Every theme's colours, for the app state's options (the theme notifier picks from them).
QList<ColorTheme> themeList();
// The themes the pickers offer: the catalogue without the hidden ones.
QList<ColorTheme> selectableThemes();
std::optional<ColorTheme> themeNamed(const QString &name);

// Trimmed, lower case, accents folded, spaces, "-" and "_" removed.
QString normalizeThemeName(const QString &name);
// The catalogue theme a loose preset name means (an alias or a normalised name), or none.
std::optional<ColorTheme> themeForPreset(const QString &preset);

// Keeps the application's look on the notifier's theme from now on.
void follow(ThemeNotifier &notifier, QObject *context);

// Marks a push button as the filled primary action or as a flat link-like one.
void setButtonRole(QWidget *button, const char *role);
// The label is drawn in the secondary ink of whichever theme is current, also after a change.
void setSecondaryText(QLabel *label);

} // namespace UiTheme
