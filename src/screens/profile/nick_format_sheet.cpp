/*
 * Builds the "Formato IRC" dialog, whose controls write straight to the shared settings object
 * through the NickFormat functions, so closing it has nothing left to save. Colour and aura calls
 * also pass on the publish callback; the bold and letter switches do not. The settings object's
 * changed signal leads back to refreshMarks, which redraws the preview and the swatch marks from
 * the held values rather than from the button pressed. The R/G/B mixer stands apart: moving a
 * slider changes just its number and the mix circle, until useMix stores the result.
 */
#include "nick_format_sheet.h"

#include "aura_panel.h"
#include "models/app_enums.h"
#include "state/chat/member_list.h"
#include "state/profile/nick_aura_look.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/fitting_scroll_area.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

// The settings are held by reference and must outlive the sheet. The publish callback is moved
// into the member, so the handlers below read m_publish through this and never the emptied
// parameter.
NickFormatSheet::NickFormatSheet(NotificationSettingsNotifier &settings,
                                 NickFormat::Publish publish, const ChatColours &colours,
                                 QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_publish(std::move(publish))
    , m_auto(new QPushButton(QStringLiteral("Auto"), this))
    , m_useMix(new QPushButton(QStringLiteral("Usar este color"), this))
    , m_default(new QPushButton(QStringLiteral("Color por defecto"), this))
    , m_r(new QSlider(Qt::Horizontal, this))
    , m_g(new QSlider(Qt::Horizontal, this))
    , m_b(new QSlider(Qt::Horizontal, this))
    , m_letters(new QCheckBox(QStringLiteral("Colorear letra por letra"), this))
    , m_bold(new QCheckBox(QStringLiteral("Nick en negrita"), this))
    , m_aura(new QComboBox(this))
    , m_removeAura(new QPushButton(QStringLiteral("Quitar aura"), this))
    , m_auraPanel(new QPushButton(QStringLiteral("✨ Ver todas las auras"), this))
    , m_preview(new QLabel(this))
    , m_mixCircle(new QLabel(this))
    , m_primary(colours.primary)
{
    // Closing deletes the sheet, so it must be created with new, and a pointer to it or to one of
    // its buttons must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("nickFormatSheet"));
    setWindowTitle(QStringLiteral("Formato IRC"));
    setAccessibleName(QStringLiteral("Formato IRC"));
    // The choices scroll in a short window; "Cerrar" stays in view.
    auto *outer = new QVBoxLayout(this);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("<b>Formato IRC</b><br>Personaliza cómo se muestra tu "
                                            "nick"),
                             this);
    layout->addWidget(title);
    // How the own nick looks with the held colour and aura.
    m_preview->setObjectName(QStringLiteral("nickPreview"));
    // Plain text keeps characters such as < or & in a nick from being read as markup.
    m_preview->setTextFormat(Qt::PlainText);
    QFont previewFont = m_preview->font();
    previewFont.setPixelSize(16);
    previewFont.setBold(true);
    m_preview->setFont(previewFont);
    m_preview->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(m_preview);

    layout->addWidget(new QLabel(QStringLiteral("<b>Color del nick</b>"), this));
    auto *grid = new QGridLayout;
    const QList<quint32> &palette = nickPalette();
    for (int i = 0; i < palette.size(); ++i) {
        auto *b = new QPushButton(this);
        // The palette holds ARGB numbers, while the setting holds the index of the swatch, so each
        // handler captures i and not the colour.
        const QColor c = QColor::fromRgba(palette.at(i));
        b->setFixedSize(30, 30);
        b->setCheckable(true);
        b->setAccessibleName(QStringLiteral("Color %1").arg(i + 1));
        b->setToolTip(c.name());
        // refreshMarks reads this property to rebuild the button's style sheet. A button handed to
        // its mark lambda without the property would give an invalid colour.
        b->setProperty("swatchColour", c.name());
        connect(b, &QPushButton::clicked, this,
                [this, i] { NickFormat::setNickColor(m_settings, i, m_publish); });
        // Ten swatches to a row: index 13 lands in row 1, column 3, both counted from zero.
        grid->addWidget(b, i / 10, i % 10);
        m_palette.append(b);
    }
    layout->addLayout(grid);
    m_auto->setAccessibleName(QStringLiteral("Auto"));
    m_auto->setCheckable(true);
    m_auto->setMinimumHeight(34);
    // Auto wears the primary colour, the same one the preview falls back to when no colour is
    // held.
    m_auto->setProperty("swatchColour", colours.primary.name());
    connect(m_auto, &QPushButton::clicked, this,
            [this] { NickFormat::setNickColor(m_settings, std::nullopt, m_publish); });
    layout->addWidget(m_auto);

    layout->addWidget(new QLabel(QStringLiteral("<b>Color a medida (mezcla R/G/B)</b>"), this));
    // The mixer starts from the colour held, else the palette's first.
    const quint32 start = NickFormat::mixStart(m_settings.value().nickColor);
    // The order R, G, B matters twice: the shift below walks down the colour's bytes in this
    // order, and sliderValue finds its label by position in m_sliderValues.
    const std::tuple<QSlider *, const char *, const char *> sliders[] = {
        {m_r, "R", "#F44336"}, {m_g, "G", "#4CAF50"}, {m_b, "B", "#2196F3"}};
    int shift = 16;
    for (const auto &[s, name, tint] : sliders) {
        auto *row = new QHBoxLayout;
        auto *letter = new QLabel(QStringLiteral("<b>%1</b>").arg(QLatin1String(name)), this);
        letter->setFixedWidth(16);
        row->addWidget(letter);
        s->setRange(0, 255);
        // Picks one byte of the colour at each pass, with shift 16, 8 and then 0. From 0xFFF44336
        // the sliders start at 244 (0xF4), 67 (0x43) and 54 (0x36). The value is set before
        // valueChanged is connected, so showMix does not run while the other sliders still lack
        // their start values.
        s->setValue(int((start >> shift) & 0xFF));
        s->setAccessibleName(QString::fromLatin1(name));
        s->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; "
                           "background: rgba(128,128,128,0.3); }"
                           "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                           "QSlider::handle:horizontal { background: %1; width: 14px; "
                           "margin: -5px 0; border-radius: 7px; }")
                .arg(QLatin1String(tint)) +
            UiTheme::focusRing(QStringLiteral("QSlider"), s->palette().color(QPalette::Highlight)));
        // The colour is stored when a drag ends, not at each step of it, which would write and
        // publish many times over. Keyboard and wheel steps do not emit sliderReleased; they move
        // the circle, and the "Usar este color" button stores them.
        connect(s, &QSlider::sliderReleased, this, &NickFormatSheet::useMix);
        row->addWidget(s, 1);
        auto *value = new QLabel(QString::number(s->value()), this);
        value->setObjectName(QStringLiteral("sliderValue") + QLatin1String(name));
        value->setFixedWidth(34);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_sliderValues.append(value);
        connect(s, &QSlider::valueChanged, this, [this, value](int v) {
            value->setText(QString::number(v));
            showMix();
        });
        row->addWidget(value);
        layout->addLayout(row);
        shift -= 8;
    }
    m_mixCircle->setObjectName(QStringLiteral("mixCircle"));
    m_mixCircle->setFixedSize(40, 40);
    m_useMix->setAccessibleName(QStringLiteral("Usar este color"));
    connect(m_useMix, &QPushButton::clicked, this, &NickFormatSheet::useMix);
    m_default->setAccessibleName(QStringLiteral("Color por defecto"));
    // Does the same as Auto: clearing the optional leaves no colour of one's own.
    connect(m_default, &QPushButton::clicked, this,
            [this] { NickFormat::setNickColor(m_settings, std::nullopt, m_publish); });
    auto *mixRow = new QHBoxLayout;
    mixRow->addWidget(m_mixCircle);
    mixRow->addSpacing(12);
    mixRow->addWidget(m_useMix);
    mixRow->addWidget(m_default);
    layout->addLayout(mixRow);

    m_letters->setAccessibleName(QStringLiteral("Colorear letra por letra"));
    m_letters->setToolTip(QStringLiteral(
        "Cada letra de tu nick y de tus mensajes, con colores de la paleta estilo IRC"));
    // Set before toggled is connected, so showing the held state does not write it back as a
    // change.
    m_letters->setChecked(m_settings.value().nickLetterColors);
    connect(m_letters, &QCheckBox::toggled, this,
            [this](bool on) { NickFormat::setLetterColors(m_settings, on); });
    layout->addWidget(m_letters);
    auto *letterEditor =
        new QPushButton(QStringLiteral("Elegir el color de cada letra de mi nick"), this);
    letterEditor->setAccessibleName(QStringLiteral("Elegir el color de cada letra de mi nick"));
    // Until this line the member is null, so setLetterEditorOpener and letterEditorButton depend
    // on the constructor having run this far.
    m_letterEditor = letterEditor;
    letterEditor->setEnabled(false);
    letterEditor->setToolTip(QStringLiteral("Necesitas estar conectado con tu nick"));
    connect(letterEditor, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test although the button is also
        // disabled without an opener.
        if (m_openLetters)
            m_openLetters();
    });
    layout->addWidget(letterEditor);
    m_bold->setAccessibleName(QStringLiteral("Nick en negrita"));
    m_bold->setToolTip(QStringLiteral("Mostrar tu nick siempre en negrita en los mensajes"));
    m_bold->setChecked(m_settings.value().nickBold);
    connect(m_bold, &QCheckBox::toggled, this,
            [this](bool on) { NickFormat::setBold(m_settings, on); });
    layout->addWidget(m_bold);

    layout->addWidget(new QLabel(QStringLiteral("Aura de nick"), this));
    m_aura->setAccessibleName(QStringLiteral("Aura de nick"));
    // The list has no entry for "none": without an aura it says so instead of showing blank.
    m_aura->setPlaceholderText(QStringLiteral("Sin aura"));
    // Starts at 1 to leave out the value for no aura, so list row 0 holds NickAura(1). Rows and
    // enum values differ by one, which is why the code below looks auras up by the name kept as
    // item data and not by row.
    for (int i = 1; i < kNickAuraCount; ++i) {
        const auto aura = NickAura(i);
        m_aura->addItem(nickAuraSymbol(aura) + u' ' + nickAuraLook(aura).label,
                        QString(memberName(aura)));
    }
    // findData gives -1 for a name that is not in the list, such as "none", and index -1 makes the
    // box show its placeholder.
    const int current = m_aura->findData(m_settings.value().nickAura);
    m_aura->setCurrentIndex(current);
    // activated fires on a choice by the user and not on setCurrentIndex. The changed handler
    // below can therefore move the list without storing the aura again; currentIndexChanged would
    // loop back into the settings.
    connect(m_aura, &QComboBox::activated, this, [this](int index) {
        NickFormat::setAura(m_settings, m_aura->itemData(index).toString(), m_publish);
    });
    auto *auraRow = new QHBoxLayout;
    auraRow->addWidget(m_aura, 1);
    m_removeAura->setAccessibleName(QStringLiteral("Quitar aura"));
    connect(m_removeAura, &QPushButton::clicked, this, [this] {
        NickFormat::setAura(m_settings, QStringLiteral("none"), m_publish);
        m_aura->setCurrentIndex(-1);
    });
    auraRow->addWidget(m_removeAura);
    layout->addLayout(auraRow);
    m_auraPanel->setAccessibleName(QStringLiteral("Ver todas las auras"));
    // Captures a copy of the colours, because the constructor's reference may be gone by the time
    // the button is clicked.
    connect(m_auraPanel, &QPushButton::clicked, this, [this, colours] { openAuraPanel(colours); });
    layout->addWidget(m_auraPanel);
    // The panel changes the aura too; the list follows the held one.
    connect(&m_settings, &NotificationSettingsNotifier::changed, this, [this] {
        // Only the aura list and the marks follow the settings here. The sliders keep their
        // position when a swatch is picked, so a mix in progress is not lost.
        m_aura->setCurrentIndex(m_aura->findData(m_settings.value().nickAura));
        refreshMarks();
    });
    // The first drawing has to be asked for: changed has not fired yet, and the sliders got their
    // values before they were connected.
    refreshMarks();
    showMix();

    auto *scroll = new FittingScrollArea(160, this);
    scroll->setContent(body);
    // Wide enough for the swatches beside a scroll bar, which a short window adds.
    scroll->setMinimumWidth(body->sizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll, 1);

    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Added to the outer layout and not to the scrolled body, which is what keeps it in view.
    outer->addWidget(close, 0, Qt::AlignRight);
}

void NickFormatSheet::setOwnNick(const QString &nick)
{
    m_ownNick = nick;
    refreshMarks();
}

QLabel *NickFormatSheet::sliderValue(QChar channel) const
{
    // Anything other than R or G counts as blue, as in slider().
    const int at = channel == u'R' ? 0 : channel == u'G' ? 1 : 2;
    return m_sliderValues.value(at);
}

// Runs at the end of construction, after each settings change and when the own nick is set. It
// needs the palette buttons and Auto to have their swatchColour property by then.
void NickFormatSheet::refreshMarks()
{
    const NotificationSettings &s = m_settings.value();
    const std::optional<quint32> colour = NickFormat::nickColourValue(s.nickColor);
    const QColor shown = colour ? QColor::fromRgba(*colour) : m_primary;
    const NickAura aura = nickAuraByName(s.nickAura);
    // Without an aura the symbol stays empty, and the preview then drops the separating space too.
    const QString symbol = aura == NickAura::none ? QString() : nickAuraSymbol(aura);
    const QString name = NickFormat::previewNick(m_ownNick);
    m_preview->setText(symbol.isEmpty() ? name : symbol + QStringLiteral(" ") + name);
    m_preview->setAccessibleName(QStringLiteral("Vista previa: ") + m_preview->text());
    m_preview->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid "
                                            "rgba(128,128,128,0.2); border-radius: 10px; }")
                                 .arg(shown.name()));
    // The held swatch carries a check and a thick ring that stand out from its colour.
    auto mark = [](QPushButton *b, bool selected) {
        const QColor c(b->property("swatchColour").toString());
        const QString ink = ChatColours::contrastText(c).name();
        // A click on a checkable button toggles it by itself; this puts the check back in line
        // with the setting. setChecked emits no clicked signal, so nothing is stored from here.
        b->setChecked(selected);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; "
                           "font-weight: bold; padding: 0px; border: %3; }")
                .arg(c.name(), ink,
                     selected ? QStringLiteral("3px solid ") + ink
                              : QStringLiteral("1px solid rgba(128,128,128,0.2)")));
    };
    for (int i = 0; i < m_palette.size(); ++i) {
        // A held index of 3 marks the fourth swatch. The optional is tested first, since with no
        // colour held there is nothing to compare and Auto gets the mark instead.
        const bool held = s.nickColor && *s.nickColor == i;
        mark(m_palette.at(i), held);
        m_palette.at(i)->setText(held ? QStringLiteral("✓") : QString());
    }
    mark(m_auto, !s.nickColor);
    m_auto->setText(s.nickColor ? QStringLiteral("Auto") : QStringLiteral("✓ Auto"));
}

// Shows the mixer's colour without storing it, so the circle can differ from the preview above.
void NickFormatSheet::showMix()
{
    const QColor mix =
        QColor::fromRgba(NickFormat::mixedColour(m_r->value(), m_g->value(), m_b->value()));
    m_mixCircle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 20px; "
                                              "border: 1px solid rgba(255,255,255,0.24); }")
                                   .arg(mix.name()));
    m_mixCircle->setToolTip(mix.name());
}

QPushButton *NickFormatSheet::paletteButton(int index) const
{
    return m_palette.value(index);
}

QSlider *NickFormatSheet::slider(QChar channel) const
{
    if (channel == u'R')
        return m_r;
    if (channel == u'G')
        return m_g;
    return m_b;
}

// Stores the colour number itself in the setting that otherwise holds a palette index. It is
// passed as qint64 because an opaque ARGB value such as 0xFFF44336 does not fit a signed 32-bit
// int.
void NickFormatSheet::useMix()
{
    NickFormat::setNickColor(
        m_settings, qint64(NickFormat::mixedColour(m_r->value(), m_g->value(), m_b->value())),
        m_publish);
}

// The panel works on the same settings and publish callback, so a choice made there reaches this
// sheet through the changed signal. open() returns at once, and the returned dialog deletes itself
// on closing, so callers must not keep the pointer past that.
QDialog *NickFormatSheet::openAuraPanel(const ChatColours &colours)
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("auraPanelDialog"));
    dialog->setWindowTitle(QStringLiteral("Aura de nick"));
    dialog->setAccessibleName(QStringLiteral("Aura de nick"));
    auto *layout = new QVBoxLayout(dialog);
    auto *panel = new AuraPanel(m_settings, m_publish, colours.text, colours.surface, dialog);
    // Opened from here there is no emoji page to go back to.
    panel->backButton()->hide();
    connect(panel, &AuraPanel::closeRequested, dialog, &QDialog::accept);
    layout->addWidget(panel);
    dialog->resize(460, 560);
    dialog->open();
    return dialog;
}

void NickFormatSheet::setLetterEditorOpener(std::function<void()> open)
{
    // The parameter is empty or unspecified after the move, so the lines below test the member.
    // Passing an empty function disables the button again and brings its hint back.
    m_openLetters = std::move(open);
    m_letterEditor->setEnabled(bool(m_openLetters));
    m_letterEditor->setToolTip(
        m_openLetters ? QString() : QStringLiteral("Necesitas estar conectado con tu nick"));
}
