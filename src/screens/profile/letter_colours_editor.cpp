/*
 * Edits one colour per letter of a nick and hands the result to a save function that answers
 * later. m_colours is the single source: sliders, hex field, presets and gradient change it
 * through setSelectedColour() or setAll(), and refresh() then redraws the controls from it.
 * m_letterButtons runs parallel to it, with the same index for the same letter. Nothing leaves the
 * dialog until store() runs, which locks the action buttons, waits for the answer and closes only
 * on success.
 */
#include "letter_colours_editor.h"

#include "state/profile/letter_colours.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The range starts at 0. Hue runs to 360 in whole degrees; saturation and brightness run to 100 as
// percentages, since QSlider has integer steps only.
QSlider *makeSlider(int max, const QString &name, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, max);
    s->setAccessibleName(name);
    return s;
}

} // namespace

LetterColoursEditor::LetterColoursEditor(const QString &nick, const QList<qint64> &held,
                                         Save save, Saved saved, const QColor &accent,
                                         QWidget *parent)
    : QDialog(parent)
    , m_nick(nick)
    , m_saveFn(std::move(save))
    , m_saved(std::move(saved))
    , m_accent(accent.isValid() ? accent : QColor(0x7C, 0x4D, 0xFF))
    , m_hue(makeSlider(360, QStringLiteral("Tono"), this))
    , m_saturation(makeSlider(100, QStringLiteral("Saturación"), this))
    , m_brightness(makeSlider(100, QStringLiteral("Brillo"), this))
    , m_hex(new QLineEdit(this))
    , m_all(new QPushButton(QStringLiteral("Este color a todas"), this))
    , m_gradient(new QPushButton(QStringLiteral("↔ Degradado 1ª→última"), this))
    , m_remove(new QPushButton(QStringLiteral("Quitar colores"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_save(new QPushButton(QStringLiteral("Guardar"), this))
    , m_error(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("letterColoursEditor"));
    setWindowTitle(QStringLiteral("🎨 Colores de tu nick"));
    setAccessibleName(QStringLiteral("Colores de tu nick"));
    setMinimumWidth(420);
    const QStringList letters = LetterColours::letters(nick);
    // Sized by the number of letters, not by the length of the QString, because the tiles below
    // are made from the same list. The later size checks rely on this count staying fixed for the
    // life of the dialog.
    m_colours = LetterColours::startColours(int(letters.size()), held);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Toca una letra y elige su color. Todos verán tu nick así."), this));

    auto *tiles = new QGridLayout;
    for (int i = 0; i < letters.size(); ++i) {
        auto *b = new QPushButton(letters.at(i), this);
        QFont f = b->font();
        f.setPointSize(30);
        f.setBold(true);
        b->setFont(f);
        b->setAccessibleName(QStringLiteral("Letra %1: %2").arg(i + 1).arg(letters.at(i)));
        connect(b, &QPushButton::clicked, this, [this, i] { select(i); });
        // Eight letters per row: index 10 goes to row 1, column 2.
        tiles->addWidget(b, i / 8, i % 8);
        m_letterButtons.append(b);
    }
    layout->addLayout(tiles);

    layout->addWidget(new QLabel(QStringLiteral("Tono"), this));
    // The stops are a sixth apart, which is 60 degrees of hue, so the groove shows the colour the
    // handle stands on: 0.333 of 360 is 120, pure green.
    m_hue->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 10px; border-radius: 5px; background: "
        "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ff0000, stop:0.167 #ffff00, "
        "stop:0.333 #00ff00, stop:0.5 #00ffff, stop:0.667 #0000ff, stop:0.833 #ff00ff, "
        "stop:1 #ff0000); } QSlider::handle:horizontal { background: white; width: 14px; "
        "margin: -3px 0; border-radius: 7px; }"));
    layout->addWidget(m_hue);
    layout->addWidget(new QLabel(QStringLiteral("Saturación"), this));
    layout->addWidget(m_saturation);
    layout->addWidget(new QLabel(QStringLiteral("Brillo"), this));
    layout->addWidget(m_brightness);
    connect(m_hue, &QSlider::valueChanged, this, [this](int hue) {
        setSelectedColour(LetterColours::withHue(m_colours.value(m_selected), hue));
    });
    connect(m_saturation, &QSlider::valueChanged, this, [this](int v) {
        // Divides by 100.0 to get a fraction: 75 becomes 0.75, where an integer division would
        // give 0.
        setSelectedColour(LetterColours::withSaturation(m_colours.value(m_selected), v / 100.0));
    });
    connect(m_brightness, &QSlider::valueChanged, this, [this](int v) {
        setSelectedColour(LetterColours::withBrightness(m_colours.value(m_selected), v / 100.0));
    });

    auto *hexRow = new QHBoxLayout;
    hexRow->addWidget(new QLabel(QStringLiteral("#"), this));
    m_hex->setMaxLength(6);
    m_hex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_hex->setAccessibleName(QStringLiteral("Color en hexadecimal"));
    // textEdited fires only for typing, not for setText(), so the text written by refresh() does
    // not come back in here.
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Text that does not parse, such as a half-typed value, leaves the colour as it is. When
        // it parses, false keeps refresh() from rewriting the field under the user's cursor.
        if (const auto c = LetterColours::parseHex(text))
            setSelectedColour(*c, false);
    });
    hexRow->addWidget(m_hex, 1);
    m_all->setAccessibleName(QStringLiteral("Este color a todas"));
    connect(m_all, &QPushButton::clicked, this, [this] {
        setAll(QList<QColor>(m_colours.size(), m_colours.value(m_selected)));
    });
    hexRow->addWidget(m_all);
    layout->addLayout(hexRow);

    layout->addWidget(new QLabel(QStringLiteral("Combinaciones"), this));
    auto *presetRow = new QGridLayout;
    const QList<LetterColours::Preset> &presets = LetterColours::presets();
    for (int i = 0; i < presets.size(); ++i) {
        auto *b = new QPushButton(presets.at(i).name, this);
        b->setAccessibleName(presets.at(i).name);
        // Copied into the handler, so each button carries its own colours and needs no index into
        // the preset list.
        const QList<QColor> colours = presets.at(i).colours;
        connect(b, &QPushButton::clicked, this, [this, colours] {
            // Asks for as many colours as there are letters, since setAll() ignores a list of
            // another size.
            setAll(LetterColours::applyPreset(int(m_colours.size()), colours));
        });
        presetRow->addWidget(b, i / 3, i % 3);
        m_presets.append(b);
    }
    layout->addLayout(presetRow);
    m_gradient->setAccessibleName(QStringLiteral("Degradado de la primera a la última"));
    connect(m_gradient, &QPushButton::clicked, this,
            [this] { setAll(LetterColours::gradient(m_colours)); });
    layout->addWidget(m_gradient);

    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: #e53935;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    m_remove->setAccessibleName(QStringLiteral("Quitar colores"));
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_save->setAccessibleName(QStringLiteral("Guardar"));
    connect(m_remove, &QPushButton::clicked, this, [this] { store(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { store(false); });
    actions->addWidget(m_remove);
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    layout->addLayout(actions);

    // Only now do all the controls exist, so this first call fills them from the starting colours.
    refresh(true);
}

// Moves the selection and loads that letter's colour into the sliders and hex field. An index
// outside the list is ignored, so m_selected stays usable as an index.
void LetterColoursEditor::select(int index)
{
    if (index < 0 || index >= m_colours.size())
        return;
    m_selected = index;
    refresh(true);
}

void LetterColoursEditor::setSelectedColour(const QColor &c, bool rewriteHex)
{
    // With no letters there is no colour to change, and a slider move ends here instead of
    // indexing an empty list.
    if (m_selected >= m_colours.size())
        return;
    m_colours[m_selected] = c;
    refresh(rewriteHex);
}

void LetterColoursEditor::setAll(const QList<QColor> &colours)
{
    // Keeps one colour per letter; a list of another length is dropped whole rather than cut or
    // padded.
    if (colours.size() != m_colours.size())
        return;
    m_colours = colours;
    refresh(true);
}

void LetterColoursEditor::refresh(bool rewriteHex)
{
    for (int i = 0; i < m_letterButtons.size(); ++i) {
        const QColor c = m_colours.value(i);
        // The unselected tiles have a border of the same width, only transparent, so the letters
        // do not shift when the selection moves.
        const QString border = i == m_selected
                                   ? QStringLiteral("3px solid %1").arg(m_accent.name())
                                   : QStringLiteral("3px solid transparent");
        m_letterButtons.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: %2; border-radius: 6px; "
                           "padding: 2px 6px; background: #202020; }")
                .arg(c.name(), border));
    }
    // White stands in when there are no letters.
    const QColor c = m_colours.value(m_selected, QColor(Qt::white));
    {
        // The sliders show the selected colour without feeding back into it.
        const QSignalBlocker h(m_hue), s(m_saturation), b(m_brightness);
        // Greys have no hue and QColor reports -1 for them, so the slider is put at 0. The signals
        // are blocked, so this does not alter the colour.
        m_hue->setValue(c.hsvHue() < 0 ? 0 : c.hsvHue());
        // Rounds to the nearest percent. A saturation of 254/255 is 99.6 and shows as 100, where a
        // plain cast would cut it to 99.
        m_saturation->setValue(int(std::lround(c.hsvSaturationF() * 100)));
        m_brightness->setValue(int(std::lround(c.valueF() * 100)));
    }
    if (rewriteHex)
        m_hex->setText(LetterColours::hexOf(c));
}

// Disables the three action buttons while an answer is pending, so a second save cannot be started
// from them. The colour controls stay active.
void LetterColoursEditor::setSaving(bool saving)
{
    m_save->setText(saving ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"));
    for (QPushButton *b : {m_remove, m_cancel, m_save})
        b->setEnabled(!saving);
}

// Does nothing without a save function. Otherwise it sends the colours, or the reset, and returns
// at once; the rest happens in the callback when the task finishes.
void LetterColoursEditor::store(bool reset)
{
    if (!m_saveFn)
        return;
    setSaving(true);
    m_error->hide();
    // A reset has two forms: the save function gets no value at all, while the saved callback gets
    // an empty list.
    const QList<qint64> letters = reset ? QList<qint64>{} : LetterColours::toArgb(m_colours);
    const std::optional<QList<qint64>> sent =
        reset ? std::nullopt : std::optional<QList<qint64>>(letters);
    // The callback is bound to this dialog, so it does not run if the dialog is gone by then. It
    // holds its own copy of the letters and so reports what was sent, even if colours were changed
    // during the wait.
    QCoro::connect(m_saveFn(m_nick, sent), this, [this, letters](bool ok) {
        setSaving(false);
        // On failure the dialog stays open with its colours, and the buttons are already enabled
        // for another try.
        if (!ok) {
            m_error->setText(QStringLiteral("No se pudo guardar. Inténtalo de nuevo."));
            m_error->show();
            return;
        }
        if (m_saved)
            m_saved(m_nick, letters);
        // Comes last because accepting also schedules the dialog's deletion.
        accept();
    });
}
