/*
 * Keeps the current colour theme and turns it into the application's look. apply() stores the
 * theme and the data built from it, then sets the Fusion style, palette, font and style sheet; the
 * colour getters read the same stored theme, so they change with the next apply(). Themes come
 * from the built-in catalogue, looked up by exact name or by a loosely written preset, and
 * follow() ties the look to a notifier. apply() works on QApplication, so it belongs to the GUI
 * thread.
 */
#include "theme.h"

#include "state/messages/message_row_values.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace UiTheme {

namespace {

// The buttons of a line edit's actions draw their icon and nothing else, whatever the style
// says: this rings the one the Tab key is on.
class IconButtonFocusMark : public QObject
{
public:
    using QObject::QObject;

    // Lets the button paint itself first, then draws the ring on top and returns true so that Qt
    // does not paint it a second time. Other events and buttons return false and go their normal
    // way.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The button's class is internal to Qt, so it is recognised by its name.
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            !watched->inherits("QLineEditIconButton"))
            return false;
        auto *button = static_cast<QWidget *>(watched);
        // The window attribute tells that the focus last moved by keyboard, so a mouse click
        // brings no ring.
        if (!button->hasFocus() || !button->window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        // Calling event() directly skips the event filters, so this one is not entered again; the
        // cast is needed because QWidget::event() is protected.
        static_cast<QObject *>(button)->event(event);
        QPainter p(button);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(button->palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button->rect()).adjusted(1, 1, -1, -1), 4, 4);
        return true;
    }
};

// The theme in use, dark until the first apply(). The values repeat the "Oscuro" entry of
// catalogue(), so a change to one belongs in the other too.
ColorTheme &currentRef()
{
    static ColorTheme theme = [] {
        ColorTheme t;
        t.name = QStringLiteral("Oscuro");
        t.primary = 0xFF4A90E2;
        t.secondary = 0xFF6BB3FF;
        t.accent = 0xFF00D4FF;
        t.background = 0xFF121212;
        t.surface = 0xFF1E1E1E;
        t.textPrimary = 0xFFFFFFFF;
        t.textSecondary = 0xFFB0B0B0;
        t.error = 0xFFFF5252;
        return t;
    }();
    return theme;
}

// Built from currentRef() on first use; after that it does not follow the theme by itself, so both
// must be changed together, as apply() does.
AppThemeData &dataRef()
{
    static AppThemeData data = AppThemeData::build(currentRef());
    return data;
}

// Turns an sRGB channel of 0–255 into linear light from 0 to 1: 255 gives 1, 128 about 0.216.
// Values up to 10 take the straight part of the curve.
double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance, 0 for black and 1 for white. Alpha is ignored, so a translucent colour
// counts as solid.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Moves each channel from a toward b by the part t, 0 to 1: 30 toward 255 at 0.16 gives 66. The
// result is opaque whatever the inputs' alpha, so a text of 0xDD000000 mixes as solid black.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, 1.0);
}

// The eight colours share one type, so two swapped arguments still compile; keep the order. The
// name is read as UTF-8 because some names carry accents.
ColorTheme make(const char *name, quint32 primary, quint32 secondary, quint32 accent,
                quint32 background, quint32 surface, quint32 textPrimary, quint32 textSecondary,
                quint32 error)
{
    ColorTheme t;
    t.name = QString::fromUtf8(name);
    t.primary = primary;
    t.secondary = secondary;
    t.accent = accent;
    t.background = background;
    t.surface = surface;
    t.textPrimary = textPrimary;
    t.textSecondary = textSecondary;
    t.error = error;
    return t;
}

// Derives every role from `t` and not from the stored theme, unlike styleSheetFor(). Text roles
// ask for the ink that belongs to the fill they sit on.
QPalette paletteFor(const ColorTheme &t)
{
    const QColor bg = color(t.background);
    const QColor surf = color(t.surface);
    const QColor text = color(t.textPrimary);
    const QColor muted = color(t.textSecondary);
    const QColor prim = color(t.primary);
    const bool dark = luminance(bg) < 0.5;
    const AppThemeData d = AppThemeData::build(t);
    auto ink = [&d](ThemeInk i, ThemeFill f) { return QColor::fromRgba(d.ink(i, f)); };

    QPalette p;
    p.setColor(QPalette::Window, QColor::fromRgba(d.background));
    p.setColor(QPalette::WindowText, ink(ThemeInk::text, ThemeFill::background));
    p.setColor(QPalette::Base, QColor::fromRgba(d.surface));
    p.setColor(QPalette::AlternateBase, mix(surf, text, 0.04));
    p.setColor(QPalette::Text, ink(ThemeInk::text, ThemeFill::surface));
    p.setColor(QPalette::PlaceholderText, ink(ThemeInk::secondaryText, ThemeFill::surface));
    p.setColor(QPalette::Button, surf);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, errorText(t));
    // A selection whose text would not read on the primary takes a deeper primary.
    const QColor selection = MessageRows::contrastRatio(contrastOn(prim).rgb(), prim.rgb()) >= 4.5
                                 ? prim
                                 : readableOn(prim, QColor(Qt::white));
    p.setColor(QPalette::Highlight, selection);
    // Chosen from the colour finally used, since the primary may have been replaced just above.
    p.setColor(QPalette::HighlightedText, contrastOn(selection));
    p.setColor(QPalette::Link, linkText(t));
    p.setColor(QPalette::LinkVisited, linkText(t));
    p.setColor(QPalette::ToolTipBase, surf);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, mix(surf, text, dark ? 0.18 : 0.0).lighter(110));
    p.setColor(QPalette::Midlight, mix(surf, text, 0.12));
    p.setColor(QPalette::Mid, mix(surf, text, 0.3));
    p.setColor(QPalette::Dark, mix(surf, text, 0.45));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 90));

    // The disabled colours come last on purpose: setColor() without a group writes the active,
    // inactive and disabled groups alike and would overwrite them.
    const QColor disabledText = withAlpha(muted, 0.6);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, mix(surf, bg, 0.5));
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(prim, bg, 0.5));
    return p;
}

// Fills one sheet with the theme's colours. Where line edits, combo boxes and checked buttons
// thicken their border from 1 to 2 pixels, the padding drops by one, so the box keeps its size: 1
// + 6 = 2 + 5 above a line edit's text. Change such pairs together, or widgets jump on focus.
QString styleSheetFor(const ColorTheme &t)
{
    const QColor surf = color(t.surface);
    const QColor prim = color(t.primary);
    const QColor text = color(t.textPrimary);
    // divider() reads the stored theme and not `t`, so `t` has to be the current one by now.
    const QColor line = divider();
    const QColor onPrimary = contrastOn(prim);
    // Each arg() call fills the lowest markers still left: nine strings go to %1–%9, five to
    // %10–%14 and three to %15–%17. A new colour takes %18 and the end of the last call; one
    // inserted earlier shifts the rest. The rgba() strings hold no % sign, so a later call finds
    // nothing to replace in them.
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 6px 10px; selection-background-color: %4; }"
               "QLineEdit:focus { border: 2px solid %5; padding: 5px 9px; }"
               "QPushButton { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 7px 14px; }"
               "QPushButton:hover { background: %6; }"
               "QPushButton:pressed { background: %7; }"
               "QPushButton:disabled { color: %8; }"
               // A checkable button shows which one is chosen.
               "QPushButton:checked { background: %16; border: 2px solid %4; padding: 6px 13px;"
               " font-weight: 600; }"
               // Check boxes draw their box in the secondary ink, whatever the fill around
               // them; a checked one is filled with the primary colour.
               "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %17;"
               " border-radius: 3px; background: %1; }"
               "QCheckBox::indicator:checked { background: %4; border-color: %4; }"
               "QCheckBox::indicator:disabled { border-color: %8; }"
               "QLabel[uiRole=\"secondary\"] { color: %17; }"
               "QPushButton[uiRole=\"primary\"] { background: %4; color: %9; border: none;"
               " font-weight: 600; padding: 10px 20px; }"
               "QPushButton[uiRole=\"primary\"]:hover { background: %10; }"
               "QPushButton[uiRole=\"primary\"]:pressed { background: %11; }"
               "QPushButton[uiRole=\"primary\"]:disabled { background: %12; color: %8; }"
               "QPushButton[uiRole=\"flat\"] { background: transparent; border: none; color: %15;"
               " padding: 4px 6px; }"
               "QPushButton[uiRole=\"flat\"]:hover { background: %13; }"
               "QToolTip { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
               "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 6px 10px; }"
               "QComboBox:focus { border: 2px solid %5; padding: 5px 9px; }"
               "QListWidget:focus { border: 2px solid %5; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %14; border-radius: 4px;"
               " min-height: 24px; }"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 1px; }"
               "QScrollBar::handle:horizontal { background: %14; border-radius: 3px;"
               " min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(css(surf), css(text), css(line), css(prim), css(color(t.accent)),
             css(mix(surf, text, 0.08)), css(mix(surf, text, 0.15)),
             css(withAlpha(color(t.textSecondary), 0.6)), css(onPrimary))
        .arg(css(mix(prim, onPrimary, 0.10)), css(mix(prim, onPrimary, 0.15)),
             css(mix(prim, color(t.background), 0.5)), css(withAlpha(prim, 0.10)),
             css(withAlpha(text, 0.25)))
        .arg(css(linkText(t)), css(mix(surf, prim, 0.18)),
             css(QColor::fromRgba(
                 AppThemeData::build(t).ink(ThemeInk::secondaryText, ThemeFill::surface))));
}

} // namespace

// Makes a theme current and restyles the running application. Both stored values change before the
// sheet is built, because its divider colour comes from the stored theme. Without a QApplication
// the colours are stored and the rest is skipped.
void apply(const ColorTheme &theme)
{
    currentRef() = theme;
    dataRef() = AppThemeData::build(theme);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    if (!app->style() || app->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteFor(theme));
    QApplication::setFont(font());
    app->setStyleSheet(styleSheetFor(theme));
    // One filter per application, however often themes change. The mark is the application's child
    // and QPointer goes null with it, so a later application gets a new one.
    static QPointer<IconButtonFocusMark> mark;
    if (!mark) {
        mark = new IconButtonFocusMark(app);
        app->installEventFilter(mark);
    }
}

// A reference to the stored theme itself: whoever keeps it sees the next theme's values, so copy
// it to hold on to one.
const ColorTheme &current()
{
    return currentRef();
}

const AppThemeData &data()
{
    return dataRef();
}

// Judged by linear luminance, so the limit lies well above middle grey: a background of grey 128
// (0.216) is dark, and greys count as light from 188 on.
bool isDark()
{
    return luminance(background()) < 0.5;
}

QColor color(quint32 argb, double opacity)
{
    return opacity == 1.0 ? QColor::fromRgba(argb) : withAlpha(QColor::fromRgba(argb), opacity);
}

// The style-sheet form, alpha as a fraction: 0x804A90E2 becomes rgba(74,144,226,0.502).
// QString::number() writes a decimal point whatever the locale, so the commas only separate
// values.
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Expects a single selector: `:focus` is attached to its end, so in "A, B" it would bind to B only
// and A would keep the border at all times.
QString focusRing(const QString &selector, const QColor &ink)
{
    return QStringLiteral("%1:focus { border: 2px solid %2; }").arg(selector, css(ink));
}

// Draws the keyboard row's frame over what is already painted. Opacity is reset to 1 so that a
// dimmed row keeps a full frame, and the painter is handed back as it was.
void frameFocusedRow(QPainter &painter, const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

// This and the getters after it read the stored theme at each call; a QColor kept from before an
// apply() still shows the old theme.
QColor primary()
{
    return color(current().primary);
}
QColor secondary()
{
    return color(current().secondary);
}
QColor accent()
{
    return color(current().accent);
}
QColor background()
{
    return color(current().background);
}
QColor surface()
{
    return color(current().surface);
}
QColor textPrimary()
{
    return color(current().textPrimary);
}
QColor textSecondary()
{
    return color(current().textSecondary);
}
QColor error()
{
    return color(current().error);
}

// Always from the current theme: with surface 0x1E1E1E and white text each channel goes 30 + 225 ×
// 0.16 = 66.
QColor divider()
{
    return mix(surface(), textPrimary(), isDark() ? 0.16 : 0.14);
}

QColor contrastOn(const QColor &colour)
{
    // Mid-tones (orange, lime, teal) read better in dark text although they are not "light".
    return QColor::fromRgba(ThemeColours::contrastColour(colour.rgb()));
}

// The colour first goes through MessageRows::over() with the opaque background, and that result,
// not the raw colour, is what gets adjusted to the ratio.
QColor readableOn(const QColor &colour, const QColor &background, double ratio)
{
    const quint32 bg = background.rgb() | 0xFF000000u;
    const quint32 shown = MessageRows::over(colour.rgba(), 1.0, bg);
    return QColor::fromRgba(MessageRows::readableOn(shown, bg, ratio));
}

QColor linkText(const ColorTheme &t)
{
    // Moved toward the text colour, not to black or white, so it keeps its theme's look.
    const AppThemeData d = AppThemeData::build(t);
    const quint32 text = d.ink(ThemeInk::text, ThemeFill::background);
    // Dark themes start from the secondary colour, light ones from the primary.
    return QColor::fromRgba(ThemeColours::towardText(d.dark ? t.secondary : t.primary, text,
                                                     d.background, MessageRows::kTextContrast));
}

QColor errorText(const ColorTheme &t)
{
    return QColor::fromRgba(AppThemeData::build(t).ink(ThemeInk::error, ThemeFill::background));
}

QColor withAlpha(const QColor &colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(float(qBound(0.0, colour.alphaF() * opacity, 1.0)));
    return c;
}

// Qt tries families in order, so the wanted one leads, then emoji, then fallbacks. An empty name
// gives Noto Sans, Noto Color Emoji, DejaVu Sans; a different first family moves Noto Sans to
// third place.
QStringList fontFamilies(const QString &primary)
{
    const QString text = QStringLiteral("Noto Sans");
    QStringList out{primary.isEmpty() ? text : primary, QStringLiteral("Noto Color Emoji")};
    if (out.first() != text)
        out.append(text);
    out.append(QStringLiteral("DejaVu Sans"));
    return out;
}

QFont font(qreal pointSize, bool bold)
{
    QFont f;
    f.setFamilies(fontFamilies());
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QFont fontPx(int pixels, QFont::Weight weight)
{
    QFont f = font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// A name outside the map comes back unchanged; the lookup is case-sensitive and does not ask the
// system which fonts exist.
QString installedFamily(const QString &family)
{
    // Metric-compatible or closest free families from the system's font packages.
    static const QHash<QString, QString> map = {
        {QStringLiteral("Roboto"), QStringLiteral("Roboto")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Verdana"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Georgia"), QStringLiteral("Noto Serif")},
        {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")},
    };
    return map.value(family, family);
}

// Built once, in the order the lists below return. Names act as keys: themeNamed() takes the first
// exact match, and the preset aliases repeat them letter for letter, so keep them unique and
// rename in both places. A trailing `true` marks a hidden theme.
const QList<CatalogueTheme> &catalogue()
{
    static const QList<CatalogueTheme> themes = {
        {make("Vexaria Radio", 0xFF1A1A1A, 0xFF4D4D4D, 0xFF000000, 0xFFFAFAFA, 0xFFFFFFFF,
              0xFF111111, 0xFF555555, 0xFFB00020)},
        {make("Parlanet", 0xFFFF8C00, 0xFFFFA500, 0xFFFFD700, 0xFF1A1A1A, 0xFF2B2B2B, 0xFFFFFFFF,
              0xB3FFFFFF, 0xFFFF5252)},
        {make("Halloween", 0xFFF97316, 0xFFA855F7, 0xFF84CC16, 0xFF0B0B14, 0xFF191226, 0xFFFFFFFF,
              0xFFFFD9B3, 0xFFFF1744)},
        {make("Sistema", 0xFF1976D2, 0xFF42A5F5, 0xFFFF9800, 0xFFF5F5F5, 0xFFEEEEEE, 0xDD000000,
              0xFF616161, 0xFFF44336)},
        {make("Oscuro", 0xFF4A90E2, 0xFF6BB3FF, 0xFF00D4FF, 0xFF121212, 0xFF1E1E1E, 0xFFFFFFFF,
              0xFFB0B0B0, 0xFFFF5252)},
        {make("Obsidian", 0xFF5865F2, 0xFF4F545C, 0xFF00AFF4, 0xFF36393F, 0xFF2F3136, 0xFFDCDDDE,
              0xFFA3A6AA, 0xFFED4245)},
        {make("Claro", 0xFF1976D2, 0xFF42A5F5, 0xFFFF9800, 0xFFFFFFFF, 0xFFF5F5F5, 0xDD000000,
              0xFF616161, 0xFFF44336)},
        {make("Azul", 0xFF3B82F6, 0xFF60A5FA, 0xFF93C5FD, 0xFF0F172A, 0xFF1E293B, 0xFFFFFFFF,
              0xFFCBD5E1, 0xFFEF4444)},
        {make("Verde", 0xFF10B981, 0xFF34D399, 0xFF6EE7B7, 0xFF064E3B, 0xFF065F46, 0xFFFFFFFF,
              0xFFA7F3D0, 0xFFEF4444)},
        {make("Púrpura", 0xFF8B5CF6, 0xFFA78BFA, 0xFFC4B5FD, 0xFF1E1B4B, 0xFF312E81, 0xFFFFFFFF,
              0xFFDDD6FE, 0xFFEF4444)},
        {make("Rojo", 0xFFEF4444, 0xFFF87171, 0xFFFCA5A5, 0xFF7F1D1D, 0xFF991B1B, 0xFFFFFFFF,
              0xFFFEE2E2, 0xFFDC2626)},
        {make("Rosa", 0xFFEC4899, 0xFFF472B6, 0xFFF9A8D4, 0xFF831843, 0xFF9F1239, 0xFFFFFFFF,
              0xFFFCE7F3, 0xFFDC2626)},
        {make("Amarillo", 0xFFF59E0B, 0xFFFBBF24, 0xFFFCD34D, 0xFF78350F, 0xFF92400E, 0xFFFFFFFF,
              0xFFFEF3C7, 0xFFDC2626)},
        {make("Cyan", 0xFF06B6D4, 0xFF22D3EE, 0xFF67E8F9, 0xFF164E63, 0xFF155E75, 0xFFFFFFFF,
              0xFFCFFAFE, 0xFFDC2626)},
        {make("Naranja", 0xFFF97316, 0xFFFB923C, 0xFFFDBA74, 0xFF7C2D12, 0xFF9A3412, 0xFFFFFFFF,
              0xFFFFEDD5, 0xFFDC2626)},
        {make("Índigo", 0xFF6366F1, 0xFF818CF8, 0xFFA5B4FC, 0xFF312E81, 0xFF3730A3, 0xFFFFFFFF,
              0xFFE0E7FF, 0xFFDC2626)},
        {make("Esmeralda", 0xFF059669, 0xFF10B981, 0xFF34D399, 0xFF064E3B, 0xFF065F46, 0xFFFFFFFF,
              0xFFD1FAE5, 0xFFDC2626)},
        {make("Teal", 0xFF14B8A6, 0xFF2DD4BF, 0xFF5EEAD4, 0xFF134E4A, 0xFF0F766E, 0xFFFFFFFF,
              0xFFCCFBF1, 0xFFDC2626)},
        {make("Fucsia", 0xFFD946EF, 0xFFE879F9, 0xFFF0ABFC, 0xFF701A75, 0xFF86198F, 0xFFFFFFFF,
              0xFFFAE8FF, 0xFFDC2626)},
        {make("Lima", 0xFF84CC16, 0xFFA3E635, 0xFFD9F99D, 0xFF365314, 0xFF3F6212, 0xFFFFFFFF,
              0xFFF7FEE7, 0xFFDC2626)},
        {make("Ámbar", 0xFFF59E0B, 0xFFFBBF24, 0xFFFDE047, 0xFF78350F, 0xFF92400E, 0xFFFFFFFF,
              0xFFFEF9C3, 0xFFDC2626)},
        {make("Violeta", 0xFF8B5CF6, 0xFFA78BFA, 0xFFC4B5FD, 0xFF4C1D95, 0xFF5B21B6, 0xFFFFFFFF,
              0xFFEDE9FE, 0xFFDC2626)},
        {make("Radioactive", 0xFF39FF14, 0xFF7FFF00, 0xFFADFF2F, 0xFF0A0A0A, 0xFF1A1A1A, 0xFF39FF14,
              0xFF7FFF00, 0xFFFF1744)},
        {make("Semana Santa", 0xFF6A1B9A, 0xFF8E24AA, 0xFFFFD700, 0xFF1A0A1A, 0xFF2D1B2D,
              0xFFFFD700, 0xFFD1C4E9, 0xFFC62828),
         true},
        {make("Onda Regional", 0xFF00A859, 0xFF00C96A, 0xFF00FF88, 0xFF0A1F0F, 0xFF1A3F2A,
              0xFFFFFFFF, 0xFFB8E6D1, 0xFFDC2626),
         true},
        {make("Coralia", 0xFF1E3A8A, 0xFF3B82F6, 0xFF60A5FA, 0xFF0F172A, 0xFF1E293B, 0xFFFFFFFF,
              0xFFCBD5E1, 0xFFEF4444),
         true},
        {make("Clásico", 0xFFC0C0C0, 0xFF808080, 0xFF0000FF, 0xFFFFFFFF, 0xFFF0F0F0, 0xFF000000,
              0xFF404040, 0xFFFF0000)},
    };
    return themes;
}

QList<ColorTheme> themeList()
{
    QList<ColorTheme> out;
    for (const CatalogueTheme &t : catalogue())
        out.append(t.colors);
    return out;
}

// Hidden themes are left out of the choice, but themeNamed() and themeForPreset() still find them.
QList<ColorTheme> selectableThemes()
{
    QList<ColorTheme> out;
    for (const CatalogueTheme &t : catalogue()) {
        if (!t.hidden)
            out.append(t.colors);
    }
    return out;
}

// The match is exact, case and accents included: "oscuro" finds nothing here, while
// themeForPreset() accepts it.
std::optional<ColorTheme> themeNamed(const QString &name)
{
    for (const CatalogueTheme &t : catalogue()) {
        if (t.colors.name == name)
            return t.colors;
    }
    return std::nullopt;
}

// Reduces spellings to one key: " Semana-Santa " becomes "semanasanta" and "Índigo" becomes
// "indigo".
QString normalizeThemeName(const QString &name)
{
    // Lower case comes first, since the accent table holds small letters only.
    QString n = name.trimmed().toLower();
    static const QString from = QStringLiteral("áéíóúüñàèìòù");
    static const QString to = QStringLiteral("aeiouunaeiou");
    // Letters pair by position, so `from` and `to` must stay equally long.
    for (qsizetype i = 0; i < from.size(); ++i)
        n.replace(from[i], to[i]);
    QString out;
    for (const QChar c : std::as_const(n)) {
        if (!c.isSpace() && c != u'-' && c != u'_')
            out.append(c);
    }
    return out;
}

// Looks in the alias table, then among the catalogue names normalised the same way, and takes the
// colours from themeNamed(). Blank or unknown input gives nullopt, which leaves the fallback to
// the caller.
std::optional<ColorTheme> themeForPreset(const QString &preset)
{
    if (preset.trimmed().isEmpty())
        return std::nullopt;
    // Keys must already be in normalised form, as the input is before the lookup: "Holy Week"
    // arrives as "holyweek". Values must be exact catalogue names, or the final themeNamed() finds
    // nothing.
    static const QHash<QString, QString> aliases = {
        {"oscuro", "Oscuro"},
        {"dark", "Oscuro"},
        {"obsidian", "Obsidian"},
        {"obby", "Obsidian"},
        {"claro", "Claro"},
        {"light", "Claro"},
        {"parlanet", "Parlanet"},
        {"sistema", "Sistema"},
        {"system", "Sistema"},
        {"naranja", "Naranja"},
        {"orange", "Naranja"},
        {"azul", "Azul"},
        {"blue", "Azul"},
        {"verde", "Verde"},
        {"green", "Verde"},
        {"purpura", QStringLiteral("Púrpura")},
        {"purple", QStringLiteral("Púrpura")},
        {"rojo", "Rojo"},
        {"red", "Rojo"},
        {"rosa", "Rosa"},
        {"pink", "Rosa"},
        {"amarillo", "Amarillo"},
        {"yellow", "Amarillo"},
        {"cyan", "Cyan"},
        {"indigo", QStringLiteral("Índigo")},
        {"esmeralda", "Esmeralda"},
        {"emerald", "Esmeralda"},
        {"teal", "Teal"},
        {"fucsia", "Fucsia"},
        {"fuchsia", "Fucsia"},
        {"lima", "Lima"},
        {"lime", "Lima"},
        {"ambar", QStringLiteral("Ámbar")},
        {"amber", QStringLiteral("Ámbar")},
        {"violeta", "Violeta"},
        {"violet", "Violeta"},
        {"radioactive", "Radioactive"},
        {"halloween", "Halloween"},
        {"hallowen", "Halloween"},
        {"halloween2026", "Halloween"},
        {"nochebrujas", "Halloween"},
        {"semanasanta", "Semana Santa"},
        {"holyweek", "Semana Santa"},
        {"ondaregional", "Onda Regional"},
        {"coralia", "Coralia"},
        {"clasico", QStringLiteral("Clásico")},
        {"vexaria", "Vexaria Radio"},
        {"vexariaradio", "Vexaria Radio"},
    };
    const QString key = normalizeThemeName(preset);
    QString name = aliases.value(key);
    if (name.isEmpty()) {
        for (const CatalogueTheme &t : catalogue()) {
            if (normalizeThemeName(t.colors.name) == key) {
                name = t.colors.name;
                break;
            }
        }
    }
    if (name.isEmpty())
        return std::nullopt;
    return themeNamed(name);
}

// Applies the present value at once, because the signal only reports later changes. Those are
// followed until `context` or the notifier is destroyed; the lambda holds the notifier by
// reference, and the connection ends with it.
void follow(ThemeNotifier &notifier, QObject *context)
{
    apply(notifier.value());
    QObject::connect(&notifier, &StateNotifier::changed, context,
                     [&notifier] { apply(notifier.value()); });
}

// Labels share the uiRole property with buttons; the sheet's QLabel rule for "secondary" colours
// them.
void setSecondaryText(QLabel *label)
{
    setButtonRole(label, "secondary");
}

void setButtonRole(QWidget *button, const char *role)
{
    button->setProperty("uiRole", QString::fromLatin1(role));
    // Property selectors are matched when a widget is polished, so a changed uiRole shows only
    // after the style is taken off and put on again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace UiTheme
