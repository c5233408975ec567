/*
 * Builds the row of IRC formatting buttons and the modal dialog that picks a colour number. Both
 * report clicks through signals and change neither the text nor the armed formatting themselves.
 * The receiver updates its ComposerFormatting and passes it to setState(), which restyles the row.
 * The constructor gives the buttons no colours and no icons, so the colour and clear buttons stay
 * blank until setState() has run once.
 */
#include "screens/composer/composer_format_bar.h"

#include "screens/composer/composer_icons.h"
#include "state/messages/irc_format.h"
#include "state/messages/message_row_values.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One entry of the constructor's table. An empty label marks a button whose face is an icon, set
// later in setState().
struct FormatButton
{
    // The control character is also the key: it picks the font sample and the signal, and button()
    // searches by it.
    char16_t code;
    const char *label;
    const char *tooltip;
};

} // namespace

ComposerFormatBar::ComposerFormatBar(QWidget *parent)
    : QWidget(parent)
{
    // The order here is the order on screen and in m_buttons.
    static const FormatButton specs[] = {
        {IrcFormat::kBold, "B", "Negrita (Ctrl+B)"},
        {IrcFormat::kItalic, "I", "Cursiva (Ctrl+I)"},
        {IrcFormat::kUnderline, "U", "Subrayado (Ctrl+U)"},
        {IrcFormat::kStrikethrough, "S", "Tachado (Ctrl+S)"},
        {IrcFormat::kColor, "", "Color (Ctrl+K)"},
        {IrcFormat::kReverse, "R", "Invertir (Ctrl+R)"},
        {IrcFormat::kMonospace, "M", "Monospace (Ctrl+M)"},
        {IrcFormat::kReset, "", "Limpiar formato"},
    };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(2);
    for (const FormatButton &spec : specs) {
        auto *b = new QToolButton(this);
        // Eight buttons of 26 px with seven gaps of 2 px make a row 222 px wide.
        b->setFixedSize(26, 30);
        b->setText(QString::fromUtf8(spec.label));
        b->setToolTip(QString::fromUtf8(spec.tooltip));
        // A screen reader would otherwise have a single letter to read out, or nothing for the two
        // icon buttons.
        b->setAccessibleName(QString::fromUtf8(spec.tooltip));
        b->setFocusPolicy(Qt::TabFocus); // by keyboard; a click leaves the focus in the field
        QFont f = b->font();
        f.setPixelSize(14);
        // The letter shows its own effect, so bold is heavy and underline is underlined. Colour
        // and clear fall to the default because they carry no letter.
        switch (spec.code) {
        case IrcFormat::kBold:
            f.setWeight(QFont::Black);
            break;
        case IrcFormat::kItalic:
            f.setItalic(true);
            break;
        case IrcFormat::kUnderline:
            f.setUnderline(true);
            break;
        case IrcFormat::kStrikethrough:
            f.setStrikeOut(true);
            break;
        case IrcFormat::kReverse:
            f.setWeight(QFont::Bold);
            break;
        case IrcFormat::kMonospace:
            f.setFamilies({QStringLiteral("DejaVu Sans Mono")});
            f.setWeight(QFont::Bold);
            break;
        default:
            break;
        }
        b->setFont(f);
        const char16_t code = spec.code;
        // Colour needs a number before it can be armed and clear acts on the whole formatting, so
        // these two have signals of their own. The other codes are plain toggles.
        connect(b, &QToolButton::clicked, this, [this, code] {
            if (code == IrcFormat::kColor)
                Q_EMIT colorRequested();
            else if (code == IrcFormat::kReset)
                Q_EMIT clearRequested();
            else
                Q_EMIT toggleRequested(code);
        });
        row->addWidget(b);
        m_buttons.append({code, b});
    }
    // Takes up the spare width, which keeps the buttons together at the left.
    row->addStretch(1);
}

// Returns null for a code that has no button, so callers with an arbitrary code must check the
// result.
QToolButton *ComposerFormatBar::button(char16_t code) const
{
    for (const auto &[c, b] : m_buttons) {
        if (c == code)
            return b;
    }
    return nullptr;
}

// Call this after a change of formatting or of theme: colours and icon tints are fixed into the
// buttons here and do not follow either by themselves.
void ComposerFormatBar::setState(const ComposerFormatting &formatting, const ColorTheme &theme)
{
    for (const auto &[code, b] : m_buttons) {
        const bool armed = formatting.isArmed(code);
        const QColor bg =
            armed ? UiTheme::color(theme.accent, 0.55) : UiTheme::color(theme.surface, 0.40);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none;"
                                        " border-radius: 4px; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(UiTheme::css(bg),
                                  UiTheme::css(QColor::fromRgba(theme.textPrimary)),
                                  UiTheme::css(armed ? UiTheme::color(theme.accent, 0.7)
                                                     : UiTheme::color(theme.textPrimary, 0.12))));
        // The style sheet above does not select on this property; it makes the state readable from
        // the widget.
        b->setProperty("armed", armed);
        if (code == IrcFormat::kColor) {
            // While a colour is armed the palette icon takes that colour, so the button tells
            // which one is in use.
            const QColor tint =
                armed ? QColor::fromRgba(formatting.swatch()) : QColor::fromRgba(theme.accent);
            b->setIcon(ComposerIcons::icon(ComposerIcons::Glyph::palette, tint, 16));
            b->setIconSize(QSize(16, 16));
        } else if (code == IrcFormat::kReset) {
            b->setIcon(ComposerIcons::icon(ComposerIcons::Glyph::clearFormat,
                                           QColor::fromRgba(theme.textSecondary), 16));
            b->setIconSize(QSize(16, 16));
        }
    }
}

// ---- Colour dialog ----

ComposerColorDialog::ComposerColorDialog(const ColorTheme &theme, QWidget *parent)
    : QDialog(parent)
{
    // "Color" and the scheme's name: the sixteen colours every IRC client shares.
    setWindowTitle(QStringLiteral("Color mIRC"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    layout->addWidget(title);

    auto *gridHolder = new QWidget(this);
    // Four columns with three gaps of 8 px leave (320 - 24) / 4 = 74 px for a swatch, the minimum
    // width set below.
    gridHolder->setFixedWidth(320);
    auto *grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QColor border = UiTheme::color(theme.textSecondary, 0.60);
    for (int n = 0; n < 16; ++n) {
        const quint32 argb = IrcFormat::pickerPalette()[size_t(n)];
        const QColor fill = QColor::fromRgba(argb);
        // This is both the caption and the code sent out, so 3 becomes "03". An IRC colour number
        // may have one or two digits; with a bare "3", a message starting with "5" would read as
        // colour 35.
        const QString label = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        auto *b = new QToolButton(gridHolder);
        b->setText(label);
        b->setAccessibleName(QStringLiteral("Color ") + label);
        b->setMinimumSize(74, 40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Black on light fills and white on dark ones keep the number legible; the focus ring uses
        // the same ink.
        const QColor ink =
            MessageRows::luminance(argb) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2;"
                                        " border: 1px solid %3; border-radius: 4px;"
                                        " font-weight: bold; font-size: 11px; }")
                             .arg(fill.name(), ink.name(), UiTheme::css(border)) +
                         UiTheme::focusRing(QStringLiteral("QToolButton"), ink));
        // The colour is announced before accept(), so a directly connected receiver has it by the
        // time the dialog reports that it finished.
        connect(b, &QToolButton::clicked, this, [this, label] {
            Q_EMIT colorChosen(label);
            accept();
        });
        // Fills row by row: colour 6 lands in row 1, column 2, both counted from 0.
        grid->addWidget(b, n / 4, n % 4);
        // Appended in colour order, so the index is the colour number, which swatch() relies on.
        m_swatches.append(b);
    }
    layout->addWidget(gridHolder);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *none = new QPushButton(QStringLiteral("Sin color"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Removing the colour is a choice and accepts the dialog. Cancel rejects it without either
    // colour signal, so the armed colour stays.
    connect(none, &QPushButton::clicked, this, [this] {
        Q_EMIT noColorChosen();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(none);
    layout->addLayout(buttons);
}

// Null for a number outside 0 to 15.
QToolButton *ComposerColorDialog::swatch(int number) const
{
    return number >= 0 && number < m_swatches.size() ? m_swatches[number] : nullptr;
}
