/*
 * Lets the user edit eight theme colours on a private copy and pick them from a fixed palette. The
 * editor copies the notifier's current theme when it is built, and typed hex codes and picked
 * swatches both go through setColour, which writes the copy and redraws the rows. The picker knows
 * nothing of themes: it passes a colour to its callback and closes. The notifier gets the edited
 * copy only in save, so it must outlive the editor.
 */
#include "screens/settings/theme_editor_dialog.h"

#include "state/settings/theme_data.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maps a row number to the member it edits. The order must match labels(): row 3 is labelled
// "Background" and writes ColorTheme::background, so moving an entry in just one of the two lists
// would make a row edit the wrong colour.
quint32 ColorTheme::*const kFields[8] = {
    &ColorTheme::primary,    &ColorTheme::secondary,   &ColorTheme::accent,
    &ColorTheme::background, &ColorTheme::surface,     &ColorTheme::textPrimary,
    &ColorTheme::textSecondary, &ColorTheme::error};

QString swatchStyle(quint32 colour, int radius, const QString &border)
{
    // fromRgba keeps the alpha byte, which building a QColor straight from the number would drop;
    // 0x00000000 would then come out as opaque black.
    return QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: %3px; }")
        .arg(UiTheme::css(QColor::fromRgba(colour)), border)
        .arg(radius);
}

} // namespace

// Colours as 0xAARRGGBB. The position is the index that pick() takes, and the transparent entry
// must stay last because the constructor recognises it by its place.
const QList<quint32> &ColourPickerDialog::swatches()
{
    static const QList<quint32> list = {
        0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3,
        0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39,
        0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF9E9E9E,
        0xFF607D8B, 0xFFFFFFFF, 0xFF000000, 0x00000000};
    return list;
}

ColourPickerDialog::ColourPickerDialog(std::function<void(quint32)> picked, QWidget *parent)
    : QDialog(parent)
    , m_picked(std::move(picked))
{
    setObjectName(QStringLiteral("colourPicker"));
    setWindowTitle(QStringLiteral("Seleccionar color"));
    setAccessibleName(QStringLiteral("Seleccionar color"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    // 280 wide: six swatches of 36 with 6 between them to a row.
    const QList<quint32> &all = swatches();
    for (int i = 0; i < all.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setFixedSize(36, 36);
        b->setStyleSheet(swatchStyle(all.at(i), 6, QStringLiteral("rgba(255,255,255,0.24)")));
        const QString name = i == all.size() - 1 ? QStringLiteral("Transparente")
                                                 : ThemeColours::hexRgb(all.at(i));
        b->setAccessibleName(QStringLiteral("Color ") + name);
        b->setToolTip(name);
        connect(b, &QToolButton::clicked, this, [this, i] { pick(i); });
        // Fills row by row: index 21, the last, lands in row 3, column 3.
        grid->addWidget(b, i / 6, i % 6);
    }
}

// Runs the callback before closing, so the colour is already applied when the dialog reports
// accepted. An index outside the list does nothing and leaves the dialog open.
void ColourPickerDialog::pick(int index)
{
    if (index < 0 || index >= swatches().size())
        return;
    // Calling an empty std::function would throw; without a callback the dialog just closes.
    if (m_picked)
        m_picked(swatches().at(index));
    accept();
}

QStringList ThemeEditorDialog::labels()
{
    return {QStringLiteral("Primary"),         QStringLiteral("Secondary"),
            QStringLiteral("Accent"),          QStringLiteral("Background"),
            QStringLiteral("Surface"),         QStringLiteral("Texto principal"),
            QStringLiteral("Texto secundario"), QStringLiteral("Error")};
}

ThemeEditorDialog::ThemeEditorDialog(ThemeNotifier &themes, QWidget *parent)
    : QDialog(parent)
    , m_themes(themes)
    , m_copy(themes.value())
{
    setObjectName(QStringLiteral("themeEditor"));
    setWindowTitle(QStringLiteral("Tema personalizado"));
    setAccessibleName(QStringLiteral("Tema personalizado"));
    resize(380, 520);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Tema personalizado"), this);
    title->setFont(UiTheme::fontPx(18, QFont::Bold));
    v->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget(scroll);
    auto *grid = new QGridLayout(rows);
    const QStringList names = labels();
    for (int row = 0; row < 8; ++row) {
        auto *swatch = new QToolButton(rows);
        swatch->setFixedSize(32, 32);
        swatch->setAccessibleName(QStringLiteral("Elegir color: ") + names.at(row));
        swatch->setToolTip(QStringLiteral("Elegir color"));
        // Looks up openPicker at click time, so a replacement assigned after construction takes
        // effect.
        connect(swatch, &QToolButton::clicked, this, [this, row] { openPicker(row); });
        auto *label = new QLabel(names.at(row), rows);
        auto *hex = new QLineEdit(rows);
        hex->setFixedWidth(96);
        hex->setAccessibleName(QStringLiteral("Código de color: ") + names.at(row));
        // textEdited fires for the user's typing but not for setText, so the refresh that follows
        // cannot loop back here. Text that does not parse leaves the copy unchanged.
        connect(hex, &QLineEdit::textEdited, this, [this, row](const QString &text) {
            if (const std::optional<quint32> c = ThemeColours::parseHex(text))
                setColour(row, *c);
        });
        grid->addWidget(swatch, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(hex, row, 2);
        m_swatches.append(swatch);
        m_hex.append(hex);
    }
    grid->setColumnStretch(1, 1);
    scroll->setWidget(rows);
    v->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    auto *save = new QPushButton(QStringLiteral("Guardar"), this);
    save->setAccessibleName(QStringLiteral("Guardar"));
    UiTheme::setButtonRole(save, "primary");
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    v->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ThemeEditorDialog::save);
    openPicker = [this](int row) {
        auto *picker = new ColourPickerDialog([this, row](quint32 c) { setColour(row, c); }, this);
        // open() returns at once, so the picker lives on the heap and deletes itself on closing.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
    };
    // Needs all eight swatches and fields in their lists, so it comes after the loop.
    refresh();
}

void ThemeEditorDialog::setColour(int row, quint32 colour)
{
    if (row < 0 || row >= 8)
        return;
    m_copy.*kFields[row] = colour;
    refresh();
}

void ThemeEditorDialog::refresh()
{
    // The border comes from the application's theme, not the edited copy, so it stays the same
    // while colours change.
    const QString border = UiTheme::css(UiTheme::withAlpha(UiTheme::textPrimary(), 0.3));
    for (int row = 0; row < 8; ++row) {
        const quint32 c = m_copy.*kFields[row];
        m_swatches.at(row)->setStyleSheet(swatchStyle(c, 6, border));
        m_hex.at(row)->setText(ThemeColours::hexRgb(c));
    }
}

void ThemeEditorDialog::save()
{
    m_themes.saveCustomTheme(m_copy);
    accept();
}
