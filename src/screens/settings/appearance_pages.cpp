/*
 * Builds the pages and dialogs that change how the chat looks, out of widgets that read their
 * state from shared notifiers. Most controls run in a loop: the user's action calls a setter on a
 * notifier, its changed signal runs the control's sync step, and that step shows the stored value
 * again. Because of this, two open views of one setting follow each other. The lambdas hold
 * references to notifiers reached through AppState, so these must outlive the widgets. The theme
 * dialog's rows stand outside the loop: they are drawn once, and a choice closes the dialog.
 */
#include "screens/settings/appearance_pages.h"

#include "screens/settings/settings_widgets.h"
#include "screens/settings/theme_editor_dialog.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/messages/message_row_values.h"
#include "state/settings/appearance_state.h"
#include "state/settings/chat_style_presets.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/festive_themes.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/drawn_icon.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The size is in pixels, not points. Wrapping lets a long title break instead of forcing its page
// or dialog wider.
QLabel *heading(const QString &text, QWidget *parent, int px = 16)
{
    auto *l = new QLabel(text, parent);
    l->setFont(UiTheme::fontPx(px, QFont::Bold));
    l->setWordWrap(true);
    return l;
}

// A pixmap of `size` logical pixels at the ratio asked for, for a drawn icon.
QPixmap canvas(int size, qreal dpr)
{
    // The pixmap is allocated in device pixels and then told its ratio, so painters go on using
    // logical coordinates: size 16 at ratio 1.5 gives 24 x 24 real pixels, still addressed as 0 to
    // 16.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, so it has to be cleared before shapes with
    // transparent corners are drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

// Without a ring this is a plain filled square. With one it gets an outline and a dot in the
// ring's colour; the dot is 20 pixels wide at any size, so a ring suits only icons clearly larger
// than that, such as the 40 pixel theme rows.
QIcon squareIcon(quint32 fill, int size, int radius, std::optional<quint32> ring = {},
                 int ringWidth = 1)
{
    return drawnIcon(size, [=](QIcon &into, qreal dpr) {
        QPixmap pm = canvas(size, dpr);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A pen is centred on its path, so half the stroke falls outside it. Pulling the path in
        // by that half keeps the outline whole: with size 40 and ring width 3 the inset is 1.5,
        // the path is 37 wide, and the stroke spans exactly 0 to 40.
        const qreal inset = ring ? ringWidth / 2.0 : 0;
        path.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), radius,
                            radius);
        p.fillPath(path, QColor::fromRgba(fill));
        if (ring) {
            p.setPen(QPen(QColor::fromRgba(*ring), ringWidth));
            p.drawPath(path);
            // The outline pen would otherwise be drawn round the dot too and make it wider than
            // 20.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(*ring));
            p.drawEllipse(QRectF(size / 2.0 - 10, size / 2.0 - 10, 20, 20));
        }
        // Painting has to end before the pixmap is handed to the icon, as the painter is still
        // active on it until then.
        p.end();
        into.addPixmap(pm);
    });
}

// Sets the switch from read() now and again on each change. The row is the connection's context,
// so the link ends when the row is deleted. Callers connect toggled only after this call, so the
// first setChecked cannot reach their setter and write back the value just read.
template<typename Read>
void followSwitch(SettingsSwitchRow *row, StateNotifier &notifier, Read read)
{
    row->setChecked(read());
    QObject::connect(&notifier, &StateNotifier::changed, row,
                     [row, read] { row->setChecked(read()); });
}

// There is no default case, so the compiler can warn when an enumerator is added without a label.
// afterMessage leaves the switch and shares the last return, which also gives a label to a value
// outside the enum.
QString timestampLabel(MessageTimestampPosition p)
{
    switch (p) {
    case MessageTimestampPosition::afterNick:
        return QStringLiteral("Después del nick");
    case MessageTimestampPosition::beforeNick:
        return QStringLiteral("Antes del nick");
    case MessageTimestampPosition::afterMessage:
        break;
    }
    return QStringLiteral("Después del mensaje");
}

// Built like timestampLabel, with hidden sharing the last return. These are the longer words for
// the subtitle; the drop-down has its own short ones.
QString avatarPositionLabel(ChannelAvatarPosition p)
{
    switch (p) {
    case ChannelAvatarPosition::left:
        return QStringLiteral("Izquierda del nick");
    case ChannelAvatarPosition::right:
        return QStringLiteral("Derecha del nick");
    case ChannelAvatarPosition::hidden:
        break;
    }
    return QStringLiteral("Oculto");
}

// An icon, a title with the current choice below, and a drop-down of the options.
QWidget *choiceRow(const QString &icon, const QString &title, const QStringList &options,
                   std::function<int()> current, std::function<QString()> subtitle,
                   std::function<void(int)> choose, StateNotifier &notifier, QWidget *parent)
{
    // current() returns an index into options and choose() receives one, so a caller that maps
    // indexes to enum values must keep its value list in the same order as its option texts. An
    // index of -1 leaves the drop-down without a selection.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 6);
    auto *i = new QLabel(icon, row);
    i->setFont(UiTheme::fontPx(20));
    h->addWidget(i);
    auto *texts = new QVBoxLayout;
    auto *t = new QLabel(title, row);
    t->setFont(UiTheme::fontPx(16));
    auto *s = new QLabel(row);
    s->setFont(UiTheme::fontPx(12));
    s->setObjectName(QStringLiteral("choiceSubtitle"));
    UiTheme::setSecondaryText(s);
    texts->addWidget(t);
    texts->addWidget(s);
    // The stretch gives spare width to the texts, which keeps the drop-down at the far edge.
    h->addLayout(texts, 1);
    auto *box = new QComboBox(row);
    box->addItems(options);
    box->setAccessibleName(title);
    h->addWidget(box);
    // Refreshes the selection and the subtitle together from the stored value. The callbacks are
    // captured by copy, since the lambda lives on in the connection below after this function has
    // returned.
    auto sync = [box, s, current, subtitle] {
        // Keeps listeners of the box from taking this update for a choice.
        const QSignalBlocker block(box);
        box->setCurrentIndex(current());
        s->setText(subtitle());
    };
    sync();
    QObject::connect(&notifier, &StateNotifier::changed, box, sync);
    // activated comes from the user's choice and not from setCurrentIndex, so sync() cannot lead
    // back into choose(). It also fires when the entry already selected is picked again, so
    // choose() must accept an unchanged value.
    QObject::connect(box, &QComboBox::activated, row, [choose](int index) {
        if (index >= 0)
            choose(index);
    });
    return row;
}

// The strip of chat style presets; a tile saves at once.
QWidget *presetStrip(AppState &app, QWidget *parent)
{
    NotificationSettingsNotifier &notif = app.notificationSettings();
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(heading(QStringLiteral("Estilo del chat"), box));
    v->addWidget(settingsCaption(QStringLiteral("Elige un estilo visual para los mensajes"), box));
    v->addSpacing(8);
    auto *scroll = new QScrollArea(box);
    // The tiles are 80 high; the other 18 pixels leave room for the horizontal scroll bar when the
    // strip is wider than the area.
    scroll->setFixedHeight(98);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget(scroll);
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QList<QPushButton *> tiles;
    for (const ChatStylePreset &preset : ChatStylePresets::all()) {
        auto *tile = new QPushButton(preset.emoji + u'\n' + preset.label, strip);
        tile->setObjectName(QStringLiteral("preset_") + preset.id);
        // Wide enough for its label in bold (as when chosen), padding and border included.
        QFont bold = tile->font();
        // This font has to match the 9pt and the 700 weight that sync writes into the style sheet
        // below, or the measured width no longer fits the chosen tile.
        bold.setPointSizeF(9);
        bold.setBold(true);
        // The 24 covers two paddings of 8 and two borders of 2, which is 20, and 4 to spare. A
        // label 40 wide would give 64 and is raised to 80; one of 70 gives 94. Measuring the bold
        // form keeps the tile's width the same when it is chosen.
        tile->setFixedSize(std::max(80, QFontMetrics(bold).horizontalAdvance(preset.label) + 24),
                           80);
        tile->setAccessibleName(QStringLiteral("Estilo del chat: ") + preset.label);
        // The click handler runs long after the loop, so it keeps its own copy of the id instead
        // of the loop's reference.
        const QString id = preset.id;
        QObject::connect(tile, &QPushButton::clicked, tile, [&notif, id] {
            // Only the preset is filled in; the change's other fields keep their default state.
            NotificationSettings::Change c;
            c.chatStylePreset = id;
            notif.update(c);
        });
        h->addWidget(tile);
        tiles.append(tile);
    }
    // The area is not set to resize its widget, so it takes the strip's size from the size hint
    // here. The layout and tiles must therefore be in place before this call.
    scroll->setWidget(strip);
    v->addWidget(scroll);
    // Tiles and presets are paired by index, so the preset list must keep the order and length it
    // had when the tiles were made. All tiles are restyled each time, because a new choice changes
    // two of them and a new theme changes all.
    auto sync = [tiles, &notif] {
        const QList<ChatStylePreset> &all = ChatStylePresets::all();
        for (int i = 0; i < tiles.size(); ++i) {
            const bool on = all.at(i).id == notif.value().chatStylePreset;
            // The label keeps the preset's colour where it reads on the surface as text does.
            const QColor label = UiTheme::readableOn(QColor::fromRgba(all.at(i).labelColour),
                                                     UiTheme::surface(),
                                                     MessageRows::kTextContrast);
            // Each arg call fills the lowest markers still open, so the order of the calls
            // matters: the two colours take %1 and %2 together, then come border width, border
            // colour and weight. The chosen tile gets 2 pixels of the primary colour at weight
            // 700, the others 1 pixel of faint secondary text colour at 400.
            tiles.at(i)->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px;"
                               " border: %3px solid %4; font-size: 9pt; font-weight: %5;"
                               " padding: 8px; }")
                    .arg(UiTheme::css(UiTheme::surface()), UiTheme::css(label))
                    .arg(on ? 2 : 1)
                    .arg(on ? UiTheme::css(UiTheme::primary())
                            : UiTheme::css(UiTheme::withAlpha(UiTheme::textSecondary(), 0.2)))
                    .arg(on ? 700 : 400));
            // Border and weight say nothing to a screen reader, so the selection is also given as
            // a description, and cleared on the tiles that lose it.
            tiles.at(i)->setAccessibleDescription(on ? QStringLiteral("Seleccionado")
                                                     : QString());
        }
    };
    sync();
    QObject::connect(&notif, &StateNotifier::changed, box, sync);
    // The style sheets hold the theme's colours as finished text, so a theme change has to write
    // them again.
    QObject::connect(&app.theme(), &StateNotifier::changed, box, sync);
    return box;
}

// Two tiles that act as a pair without a button group: a click only stores "circle" or "rounded",
// and sync works out from the stored word which tile is marked. Neither button keeps a checked
// state of its own.
QWidget *shapeTiles(DisplaySettingsNotifier &display, ThemeNotifier &theme, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *round = new QToolButton(row);
    auto *square = new QToolButton(row);
    round->setObjectName(QStringLiteral("shapeRound"));
    square->setObjectName(QStringLiteral("shapeSquare"));
    round->setText(QStringLiteral("Redondo"));
    square->setText(QStringLiteral("Cuadrado"));
    round->setAccessibleName(QStringLiteral("Forma de avatar: Redondo"));
    square->setAccessibleName(QStringLiteral("Forma de avatar: Cuadrado"));
    for (QToolButton *b : {round, square}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(34, 34));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(80);
        h->addWidget(b, 1);
    }
    QObject::connect(round, &QToolButton::clicked, row,
                     [&display] { display.setAvatarShape(QStringLiteral("circle")); });
    QObject::connect(square, &QToolButton::clicked, row,
                     [&display] { display.setAvatarShape(QStringLiteral("rounded")); });
    auto sync = [round, square, &display] {
        const bool rounded = display.value().avatarShape == QLatin1String("rounded");
        const QColor prim = UiTheme::primary();
        for (QToolButton *b : {round, square}) {
            // True for the tile that matches the stored shape. With "rounded" stored, the square
            // tile compares true with true and is on, the round one false with true and is off.
            // Any other stored word leaves rounded false, so the round tile is marked.
            const bool on = (b == square) == rounded;
            const bool circle = b == round;
            // The icon is made anew on each sync because its gradient is built from the theme's
            // primary colour, which the drawing function takes along as a copy.
            b->setIcon(drawnIcon(34, [prim, circle](QIcon &into, qreal dpr) {
                QPixmap pm = canvas(34, dpr);
                QPainter p(&pm);
                p.setRenderHint(QPainter::Antialiasing);
                QLinearGradient g(0, 0, 34, 34);
                g.setColorAt(0, prim);
                g.setColorAt(1, UiTheme::withAlpha(prim, 0.7));
                p.setBrush(g);
                // The pen is 2 wide and centred on the edge of a shape running from 1 to 33, so
                // the outline covers 0 to 34 and just fits the canvas.
                p.setPen(QPen(UiTheme::withAlpha(Qt::white, 0.9), 2));
                if (circle)
                    p.drawEllipse(QRectF(1, 1, 32, 32));
                else
                    p.drawRoundedRect(QRectF(1, 1, 32, 32), 9, 9);
                p.end();
                into.addPixmap(pm);
            }));
            // The sheet below sets no background for the tile, so the text colour is asked for
            // against the background fill and not the surface, unlike the preset tiles and format
            // cards, which paint their own.
            const QColor text = on ? QColor::fromRgba(UiTheme::data().ink(ThemeInk::primary,
                                                                          ThemeFill::background))
                                   : QColor::fromRgba(UiTheme::data().ink(
                                         ThemeInk::secondaryText, ThemeFill::background));
            // The focus ring is appended after the arg calls have run, so its text is not searched
            // for markers. It is needed here because the sheet replaces the button's native
            // border.
            b->setStyleSheet(QStringLiteral("QToolButton { border: %1px solid %2; border-radius: "
                                            "10px; color: %3; font-weight: %4; }")
                                 .arg(on ? 2 : 1)
                                 .arg(UiTheme::css(on ? prim : UiTheme::withAlpha(prim, 0.15)),
                                      UiTheme::css(text))
                                 .arg(on ? 700 : 400) +
                             UiTheme::focusRing(QStringLiteral("QToolButton"), UiTheme::accent()));
            b->setAccessibleDescription(on ? QStringLiteral("Seleccionado") : QString());
        }
    };
    sync();
    QObject::connect(&display, &StateNotifier::changed, row, sync);
    QObject::connect(&theme, &StateNotifier::changed, row, sync);
    return row;
}

// The list shows and passes on the family names as the settings know them. Only the look of an
// entry uses the installed family, so a substitute font is never what choose() receives.
QComboBox *fontList(const QString &name, std::function<QString()> current,
                    std::function<void(const QString &)> choose, StateNotifier &notifier,
                    QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    for (const QString &family : DisplaySettingsNotifier::fontFamilies()) {
        box->addItem(family);
        // Starts from the box's own font so that only the family differs and the entries keep the
        // list's size.
        QFont f = box->font();
        f.setFamily(UiTheme::installedFamily(family));
        box->setItemData(box->count() - 1, f, Qt::FontRole);
    }
    // findText matches the whole name and its case, so a stored name in another case counts as not
    // found and gives -1.
    auto sync = [box, current] {
        const QSignalBlocker block(box);
        // A family not among the seven shows no entry.
        box->setCurrentIndex(box->findText(current()));
    };
    sync();
    QObject::connect(&notifier, &StateNotifier::changed, box, sync);
    // As in choiceRow, only the user's pick arrives here; the selection made by sync does not
    // store anything.
    QObject::connect(box, &QComboBox::activated, box, [box, choose](int index) {
        if (index >= 0)
            choose(box->itemText(index));
    });
    return box;
}

} // namespace

// ---- SettingsSliderRow ----

SettingsSliderRow::SettingsSliderRow(const QString &title, double low, double high, bool percent,
                                     QWidget *parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_badge(new QLabel(this))
    , m_percent(percent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 4);
    v->addWidget(heading(title, this, 15));
    auto *h = new QHBoxLayout;
    // QSlider counts in integers, so the row works in hundredths: 0.6 to 1.6 becomes 60 to 160,
    // and 10 to 30 becomes 1000 to 3000. Rounding is needed because a product can land just under
    // the whole number: 0.29 * 100 is slightly less than 29, and a bare cast would give 28.
    m_slider->setRange(int(std::lround(low * 100)), int(std::lround(high * 100)));
    m_slider->setAccessibleName(title);
    h->addWidget(m_slider, 1);
    // A fixed width keeps the slider from changing length as the badge's text grows, for example
    // from 95% to 100%.
    m_badge->setFixedWidth(70);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setObjectName(QStringLiteral("sliderBadge"));
    h->addWidget(m_badge);
    v->addLayout(h);
    // Keeps the badge and the spoken description in step with the slider. It reports nothing
    // outward; storing the value hangs on the moved signal below.
    connect(m_slider, &QSlider::valueChanged, this, [this](int raw) {
        m_badge->setText(badgeFor(raw / 100.0, m_percent));
        m_slider->setAccessibleDescription(m_badge->text());
    });
    // sliderMoved is sent while the handle is dragged and not for a value set by code, so showing
    // a stored value does not come back as a new one.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int raw) { Q_EMIT moved(raw / 100.0); });
    // Covers steps such as arrow and page keys, which do not send sliderMoved. Qt emits
    // actionTriggered before value() is updated, so the new position has to be read from
    // sliderPosition(). SliderMove is left out because a drag triggers it too and would be
    // reported twice.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            Q_EMIT moved(m_slider->sliderPosition() / 100.0);
    });
}

// The flag only changes how the number is written, not how it is stored: 1.25 reads "125%" with
// it, and 14.6 reads "15 px" without it. The badge thus shows whole pixels while moved still
// carries 14.6.
QString SettingsSliderRow::badgeFor(double value, bool percent)
{
    return percent ? QString::number(std::lround(value * 100)) + u'%'
                   : QString::number(std::lround(value)) + QStringLiteral(" px");
}

// For values coming from the settings. Signals are blocked so that showing a value is not reported
// as a change; this also silences the constructor's valueChanged handler, so the badge and
// description have to be set here by hand.
void SettingsSliderRow::setValue(double value)
{
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(value * 100)));
    m_badge->setText(badgeFor(value, m_percent));
    m_slider->setAccessibleDescription(m_badge->text());
}

// Returns what the slider holds, rounded to hundredths: after setValue(14.567) this gives 14.57.
double SettingsSliderRow::value() const
{
    return m_slider->value() / 100.0;
}

QString SettingsSliderRow::badgeText() const
{
    return m_badge->text();
}

// ---- Apariencia ----

QWidget *makeAppearancePage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("appearancePage"));
    // These references are captured by handlers that live as long as the page, so they must point
    // to the shared notifiers and never to local copies.
    ThemeNotifier &theme = app.theme();
    AppearanceState &appearance = AppearanceState::of(app);
    DisplaySettingsNotifier &display = appearance.display();
    NotificationSettingsNotifier &notif = app.notificationSettings();

    page->add(heading(QStringLiteral("Tema por defecto"), page));
    auto *themes = new QComboBox(page);
    themes->setObjectName(QStringLiteral("themeList"));
    themes->setAccessibleName(QStringLiteral("Tema por defecto"));
    // Entries are added in this list's order, and the handler below keeps a copy of it, so an
    // index from the drop-down picks the same theme there.
    const QList<ColorTheme> selectable = UiTheme::selectableThemes();
    for (const ColorTheme &t : selectable)
        themes->addItem(squareIcon(t.primary, 16, 4), t.name);
    // Themes are matched by name. A name not in the list gives index -1, which is the state in
    // which the drop-down shows its placeholder.
    auto syncTheme = [themes, &theme] {
        const QSignalBlocker block(themes);
        const int at = themes->findText(theme.value().name);
        themes->setCurrentIndex(at);
        // A custom theme of another name shows its name without an entry.
        themes->setPlaceholderText(theme.value().name);
    };
    syncTheme();
    QObject::connect(&theme, &StateNotifier::changed, themes, syncTheme);
    QObject::connect(themes, &QComboBox::activated, page, [&theme, selectable](int index) {
        if (index >= 0 && index < selectable.size())
            theme.selectPreset(selectable.at(index));
    });
    page->add(themes);

    auto *edit = new QPushButton(QStringLiteral("🎨  Editar colores..."), page);
    edit->setObjectName(QStringLiteral("editColours"));
    edit->setAccessibleName(QStringLiteral("Editar colores..."));
    UiTheme::setButtonRole(edit, "flat");
    // open() returns at once, so the editor has to live on the heap; WA_DeleteOnClose frees it
    // when it is closed. With the page as parent, it also goes away if the page does.
    QObject::connect(edit, &QPushButton::clicked, page, [page, &theme] {
        auto *editor = new ThemeEditorDialog(theme, page);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    page->add(edit);
    page->addGap(12);
    page->add(presetStrip(app, page));
    page->addGap(12);

    // One table row describes a slider completely. field is what the slider shows and set is what
    // it stores, so both must name the same setting; nothing checks this, and a mixed pair would
    // still compile.
    struct Slider
    {
        const char *title;
        double low, high;
        bool percent;
        double DisplaySettings::*field;
        void (DisplaySettingsNotifier::*set)(double);
        const char *name;
    };
    const Slider sliders[] = {
        {"Tamaño de fuente en Canales", 10, 30, false, &DisplaySettings::channelFontSize,
         &DisplaySettingsNotifier::setChannelFontSize, "channelFontSlider"},
        {"Tamaño de fuente en Privados", 10, 30, false, &DisplaySettings::privateFontSize,
         &DisplaySettingsNotifier::setPrivateFontSize, "privateFontSlider"},
        {"Tamaño de emoticonos", 16, 80, false, &DisplaySettings::emojiSize,
         &DisplaySettingsNotifier::setEmojiSize, "emojiSlider"},
        {"Tamaño de avatares", 0.6, 1.6, true, &DisplaySettings::avatarScale,
         &DisplaySettingsNotifier::setAvatarScale, "avatarSlider"},
    };
    for (const Slider &s : sliders) {
        auto *row = new SettingsSliderRow(QString::fromUtf8(s.title), s.low, s.high, s.percent,
                                          page);
        row->setObjectName(QLatin1String(s.name));
        // The table is local to this function and s refers into it, so the handlers take copies of
        // the two member pointers.
        const auto field = s.field;
        const auto set = s.set;
        row->setValue(display.value().*field);
        // Closes the loop for this row: moved calls the setter, the notifier signals, and the
        // stored value is shown again through setValue, which sends nothing further.
        QObject::connect(&display, &StateNotifier::changed, row,
                         [row, &display, field] { row->setValue(display.value().*field); });
        // Drags and key steps store at once; there is no separate save step.
        QObject::connect(row, &SettingsSliderRow::moved, page,
                         [&display, set](double v) { (display.*set)(v); });
        page->add(row);
    }
    page->addGap(8);
    page->add(heading(QStringLiteral("Forma de avatares de mensaje"), page));
    page->add(shapeTiles(display, theme, page));
    page->addGap(8);
    page->add(heading(QStringLiteral("Tipo de fuente en Canales"), page));
    // Both font lists listen to the same notifier, so a change to either setting refreshes both;
    // each reads only its own family and is unaffected by the other.
    auto *channelFont = fontList(
        QStringLiteral("Tipo de fuente en Canales"),
        [&display] { return display.value().channelFontFamily; },
        [&display](const QString &f) { display.setChannelFontFamily(f); }, display, page);
    channelFont->setObjectName(QStringLiteral("channelFontList"));
    page->add(channelFont);
    page->add(heading(QStringLiteral("Tipo de fuente en Privados"), page));
    auto *privateFont = fontList(
        QStringLiteral("Tipo de fuente en Privados"),
        [&display] { return display.value().privateFontFamily; },
        [&display](const QString &f) { display.setPrivateFontFamily(f); }, display, page);
    privateFont->setObjectName(QStringLiteral("privateFontList"));
    page->add(privateFont);
    page->addGap(8);

    auto *animated = new SettingsSwitchRow(
        QStringLiteral("🎞"), QStringLiteral("Avatares animados"),
        QStringLiteral("Permite usar avatares GIF animados en los nicks (puede consumir más "
                       "CPU/RAM)."),
        page);
    // Reading is connected before writing, the order followSwitch relies on.
    followSwitch(animated, display, [&display] { return display.value().animatedAvatars; });
    QObject::connect(animated, &SettingsSwitchRow::toggled, page,
                     [&display](bool on) { display.setAnimatedAvatars(on); });
    page->add(animated);
    auto *inlineAvatar = new SettingsSwitchRow(
        QStringLiteral("👤"), QStringLiteral("Mostrar avatar junto al nick en canales"),
        QStringLiteral("Activa o desactiva el avatar pequeño que aparece antes del nick en los "
                       "mensajes del canal."),
        page);
    followSwitch(inlineAvatar, display,
                 [&display] { return display.value().showInlineChannelAvatar; });
    QObject::connect(inlineAvatar, &SettingsSwitchRow::toggled, page,
                     [&display](bool on) { display.setShowInlineChannelAvatar(on); });
    page->add(inlineAvatar);

    // Must stay in the order of the three option texts below: right is at index 1, which shows
    // "Derecha", and picking "Derecha" stores the value at index 1.
    const QList<ChannelAvatarPosition> avatarPositions{
        ChannelAvatarPosition::left, ChannelAvatarPosition::right, ChannelAvatarPosition::hidden};
    page->add(choiceRow(
        QStringLiteral("👤"), QStringLiteral("Avatar en canales"),
        {QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Oculto")},
        [&notif, avatarPositions] {
            return int(avatarPositions.indexOf(notif.value().channelAvatarPosition));
        },
        [&notif] { return avatarPositionLabel(notif.value().channelAvatarPosition); },
        [&notif, avatarPositions](int i) {
            NotificationSettings::Change c;
            // choiceRow passes only indexes of its options, 0 to 2 here, so at() stays within the
            // three positions.
            c.channelAvatarPosition = avatarPositions.at(i);
            notif.update(c);
        },
        notif, page));
    // The option texts are made from this list in order, so here only the list itself fixes which
    // index means which position. Unlike the avatar row, the drop-down and the subtitle use the
    // same words.
    const QList<MessageTimestampPosition> timePositions{MessageTimestampPosition::afterNick,
                                                        MessageTimestampPosition::beforeNick,
                                                        MessageTimestampPosition::afterMessage};
    page->add(choiceRow(
        QStringLiteral("🕒"), QStringLiteral("Posición del timestamp"),
        {timestampLabel(timePositions.at(0)), timestampLabel(timePositions.at(1)),
         timestampLabel(timePositions.at(2))},
        [&notif, timePositions] {
            return int(timePositions.indexOf(notif.value().timestampPosition));
        },
        [&notif] { return timestampLabel(notif.value().timestampPosition); },
        [&notif, timePositions](int i) {
            NotificationSettings::Change c;
            c.timestampPosition = timePositions.at(i);
            notif.update(c);
        },
        notif, page));
    page->finish();
    return page;
}

// ---- Formato de Mensajes ----

namespace {

// Makes one card for each format and marks the one that current() names. Like the shape tiles, the
// cards keep no state: a click calls choose, and the mark moves when the notifier reports the
// change.
QWidget *formatCards(const QString &what, std::function<MessageFormat()> current,
                     std::function<void(MessageFormat)> choose, StateNotifier &notifier,
                     ThemeNotifier &theme, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    struct Card
    {
        MessageFormat format;
        QString icon, label;
    };
    // The labels do not follow the enumerator names: "Texto plano" stands for compact, while plain
    // is shown as "Tablas". Go by the enumerator when storing or comparing a format.
    const QList<Card> cards{{MessageFormat::compact, QStringLiteral("📝"),
                             QStringLiteral("Texto plano")},
                            {MessageFormat::plain, QStringLiteral("▤"), QStringLiteral("Tablas")},
                            {MessageFormat::bubble, QStringLiteral("💬"),
                             QStringLiteral("Burbuja")}};
    QList<QPushButton *> buttons;
    for (const Card &c : cards) {
        auto *b = new QPushButton(row);
        // The prefix is the setting's title, which keeps the channel cards and the private cards
        // apart although both sets hold the same formats.
        b->setObjectName(what + u'_' + memberName(c.format));
        b->setAccessibleName(what + QStringLiteral(": ") + c.label);
        b->setMinimumHeight(96);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A copy for the click handler, which outlives the loop's reference c.
        const MessageFormat f = c.format;
        QObject::connect(b, &QPushButton::clicked, row, [choose, f] { choose(f); });
        h->addWidget(b, 1);
        buttons.append(b);
    }
    // Buttons and cards are paired by index, as the buttons were appended in the order of the
    // cards. Both lists and current are captured by copy, since this lambda goes on running from
    // the connections below.
    auto sync = [buttons, cards, current] {
        const AppThemeData &d = UiTheme::data();
        for (int i = 0; i < buttons.size(); ++i) {
            const bool on = cards.at(i).format == current();
            // The whole text is rebuilt each time, so the tick line vanishes from the card that
            // loses the choice instead of piling up on it.
            buttons.at(i)->setText(cards.at(i).icon + u'\n' + cards.at(i).label +
                                   (on ? QStringLiteral("\n✔") : QString()));
            const QColor text = QColor::fromRgba(
                on ? d.ink(ThemeInk::primary, ThemeFill::surface, true)
                   : d.ink(ThemeInk::text, ThemeFill::surface));
            buttons.at(i)->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px;"
                               " border: %3px solid %4; font-size: 14px; font-weight: %5; }")
                    .arg(UiTheme::css(on ? UiTheme::surface() : UiTheme::surface()),
                         UiTheme::css(text))
                    .arg(on ? 2 : 1)
                    .arg(UiTheme::css(on ? UiTheme::primary()
                                         : UiTheme::withAlpha(UiTheme::textSecondary(), 0.2)))
                    .arg(on ? 700 : 400));
            buttons.at(i)->setAccessibleDescription(on ? QStringLiteral("Seleccionado")
                                                       : QString());
        }
    };
    sync();
    QObject::connect(&notifier, &StateNotifier::changed, row, sync);
    // Needed besides the settings notifier because the colours are written into the style sheets
    // as text.
    QObject::connect(&theme, &StateNotifier::changed, row, sync);
    return row;
}

} // namespace

// Its controls write to three places: the display settings, the notice flag with its stored
// preference, and the switch that ignores private messages. The last two need more than a plain
// setter, so they are built by hand before the table of ordinary switches.
QWidget *makeFormatPage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("formatPage"));
    AppearanceState &appearance = AppearanceState::of(app);
    DisplaySettingsNotifier &display = appearance.display();

    page->add(heading(QStringLiteral("Formato en Canales"), page));
    page->add(formatCards(
        QStringLiteral("Formato en Canales"), [&display] { return display.value().channelFormat; },
        [&display](MessageFormat f) { display.setChannelFormat(f); }, display, app.theme(), page));
    page->addGap(12);
    page->add(heading(QStringLiteral("Formato en Privados"), page));
    page->add(formatCards(
        QStringLiteral("Formato en Privados"), [&display] { return display.value().privateFormat; },
        [&display](MessageFormat f) { display.setPrivateFormat(f); }, display, app.theme(), page));
    page->addGap(12);

    FlagNotifier &notice = app.privateAsNotice();
    PreferenceStore &prefs = app.preferences();
    // Loads the stored preference into the shared flag each time the page is built, false when
    // nothing is stored. This comes before followSwitch, so the switch already starts from the
    // stored value.
    notice.set(prefs.getBool(QStringLiteral("use_notice_for_private"), false));
    auto *noticeRow = new SettingsSwitchRow(
        QStringLiteral("📣"), QStringLiteral("Usar NOTICE en privados"),
        QStringLiteral("Si está activado, los mensajes privados se envían como NOTICE (el otro "
                       "usuario no puede responder automáticamente)."),
        page);
    followSwitch(noticeRow, notice, [&notice] { return notice.value(); });
    // The flag serves the running app and the preference the next load, so both have to be
    // written. Without the second line, building the page again would put the old value back into
    // the flag.
    QObject::connect(noticeRow, &SettingsSwitchRow::toggled, page, [&notice, &prefs](bool on) {
        notice.set(on);
        prefs.setBool(QStringLiteral("use_notice_for_private"), on);
    });
    page->add(noticeRow);

    IgnoreAllPrivatesNotifier &ignore = appearance.ignoreAllPrivates();
    auto *ignoreRow = new SettingsSwitchRow(
        QStringLiteral("🚫"), QStringLiteral("Ignorar todos los privados"),
        QStringLiteral("Si está activado, se bloquean todos los mensajes privados entrantes de "
                       "usuarios que no sean bots. Se responde automáticamente con un aviso de "
                       "modo +P."),
        page);
    followSwitch(ignoreRow, ignore, [&ignore] { return ignore.value(); });
    // The new state is not passed on: the call flips whatever is stored. Switch and notifier must
    // therefore agree before the user acts, which the followSwitch call above sees to.
    QObject::connect(ignoreRow, &SettingsSwitchRow::toggled, page,
                     [&appearance] { appearance.toggleIgnoreAllPrivates(); });
    page->add(ignoreRow);

    // The same scheme as the slider table on the appearance page: field is read, set is called,
    // and both must belong to one setting.
    struct Switch
    {
        const char *icon, *title, *subtitle;
        bool DisplaySettings::*field;
        void (DisplaySettingsNotifier::*set)(bool);
    };
    const Switch switches[] = {
        {"🕒", "Mostrar hora en mensajes", "Muestra la hora junto a cada mensaje",
         &DisplaySettings::showTimestamp, &DisplaySettingsNotifier::setShowTimestamp},
        {"↩", "Hilos de conversación en canales",
         "Permite responder a mensajes y crear hilos de conversación",
         &DisplaySettings::threadsInChannels, &DisplaySettingsNotifier::setThreadsInChannels},
        {"😊", "Reacciones en mensajes", "Permite reaccionar a mensajes con emojis",
         &DisplaySettings::reactionsEnabled, &DisplaySettingsNotifier::setReactionsEnabled},
        {"👤", "Doble tap abre privado",
         "Al hacer doble clic en un usuario de la lista se abre su mensaje privado",
         &DisplaySettings::doubleTapOpensPrivate,
         &DisplaySettingsNotifier::setDoubleTapOpensPrivate},
        {"↕", "Modo compacto", "Reduce los espacios entre mensajes del chat",
         &DisplaySettings::compactDensity, &DisplaySettingsNotifier::setCompactDensity},
        {"⏳", "Mostrar tiempo idle", "Muestra el tiempo de inactividad en perfiles y WHOIS",
         &DisplaySettings::showIdle, &DisplaySettingsNotifier::setShowIdle},
    };
    for (const Switch &s : switches) {
        // The table holds narrow literals with accents and emoji, so they are decoded as UTF-8; a
        // Latin-1 conversion would garble them.
        auto *row = new SettingsSwitchRow(QString::fromUtf8(s.icon), QString::fromUtf8(s.title),
                                          QString::fromUtf8(s.subtitle), page);
        // Copied out for the same reason as with the sliders: the handlers outlive the local
        // table.
        const auto field = s.field;
        const auto set = s.set;
        followSwitch(row, display, [&display, field] { return display.value().*field; });
        QObject::connect(row, &SettingsSwitchRow::toggled, page,
                         [&display, set](bool on) { (display.*set)(on); });
        page->add(row);
    }
    page->finish();
    return page;
}

// ---- Estilo de chat ----

ChatStyleSheet::ChatStyleSheet(AppState &app, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("chatStyleSheet"));
    setWindowTitle(QStringLiteral("Estilo de chat"));
    setAccessibleName(QStringLiteral("Estilo de chat"));
    // These are the same display settings the appearance page edits, so a change made here also
    // shows there, and the other way round.
    DisplaySettingsNotifier &display = AppearanceState::of(app).display();
    auto *v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Estilo de chat"), this, 22));
    auto *size = new SettingsSliderRow(QStringLiteral("Tamaño de avatares"), 0.6, 1.6, true, this);
    size->setObjectName(QStringLiteral("sheetAvatarSlider"));
    // 20 steps of 0.05 from 0.6.
    size->slider()->setSingleStep(5);
    // Steps are in the slider's own unit of hundredths, so 5 stands for 0.05. They apply to key
    // and page steps; a drag can still stop at any hundredth, which is why the value is snapped as
    // well.
    size->slider()->setPageStep(5);
    size->slider()->setTickInterval(5);
    // Rounds to the nearest step counted from 0.6, the slider's lower end. For 0.73 the distance
    // is 0.13, or 2.6 steps, which rounds to 3 and gives 0.75.
    auto snap = [](double value) { return 0.6 + std::round((value - 0.6) / 0.05) * 0.05; };
    size->setValue(display.value().avatarScale);
    // Shows the stored, snapped value: a drag to 0.73 stores 0.75, and the change then moves the
    // handle and badge to 75%.
    connect(&display, &StateNotifier::changed, size,
            [size, &display] { size->setValue(display.value().avatarScale); });
    connect(size, &SettingsSliderRow::moved, this,
            [&display, snap](double value) { display.setAvatarScale(snap(value)); });
    v->addWidget(size);
    auto *animated = new SettingsSwitchRow(QStringLiteral("🎞"), QStringLiteral("Avatares animados"),
                                           QStringLiteral("Usar avatares GIF animados en los nicks"),
                                           this);
    followSwitch(animated, display, [&display] { return display.value().animatedAvatars; });
    connect(animated, &SettingsSwitchRow::toggled, this,
            [&display](bool on) { display.setAnimatedAvatars(on); });
    v->addWidget(animated);
    auto *inlineAvatar = new SettingsSwitchRow(
        QStringLiteral("👤"), QStringLiteral("Avatar en canales"),
        QStringLiteral("Mostrar avatar pequeño junto al nick en los mensajes"), this);
    followSwitch(inlineAvatar, display,
                 [&display] { return display.value().showInlineChannelAvatar; });
    connect(inlineAvatar, &SettingsSwitchRow::toggled, this,
            [&display](bool on) { display.setShowInlineChannelAvatar(on); });
    v->addWidget(inlineAvatar);
    v->addStretch(1);
}

// ---- Seleccionar Tema ----

ThemeChoiceDialog::ThemeChoiceDialog(AppState &app, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("themeChoice"));
    setWindowTitle(QStringLiteral("Seleccionar Tema"));
    setAccessibleName(QStringLiteral("Seleccionar Tema"));
    resize(380, 560);
    ThemeNotifier &theme = app.theme();
    FestiveThemesNotifier &festive = AppearanceState::of(app).festiveEnabled();
    auto *v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Seleccionar Tema"), this, 20));
    auto *festiveRow = new SettingsSwitchRow(
        QStringLiteral("🎉"), QStringLiteral("Temas festivos de la red"),
        QStringLiteral("Navidad, Carnaval, Halloween… cuando estén activos"), this);
    festiveRow->setObjectName(QStringLiteral("festiveSwitch"));
    followSwitch(festiveRow, festive, [&festive] { return festive.value(); });
    connect(festiveRow, &SettingsSwitchRow::toggled, this,
            [&festive](bool on) { festive.setEnabled(on); });
    v->addWidget(festiveRow);
    auto *scroll = new QScrollArea(this);
    // Lets the list take the area's full width, so the rows, which expand sideways, can be clicked
    // along the whole line.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // The list and the current name are read once. The rows have no sync step, so the tick shows
    // the theme in use when the dialog was built.
    const QList<ColorTheme> themes = UiTheme::selectableThemes();
    const QString current = theme.value().name;
    for (int i = 0; i < themes.size(); ++i) {
        const ColorTheme &t = themes.at(i);
        // Compared by name only, so a custom theme with a name of its own leaves the list without
        // a tick.
        const bool on = t.name == current;
        auto *row = new QToolButton(list);
        row->setObjectName(QStringLiteral("themeRow"));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The chosen row differs by a ring 3 wide instead of 1, besides the tick and the bold
        // text; squareIcon insets the path to match, so the icon's outer size stays the same.
        row->setIcon(squareIcon(t.primary, 40, 8, t.accent, on ? 3 : 1));
        row->setIconSize(QSize(40, 40));
        row->setText(on ? t.name + QStringLiteral("   ✓") : t.name);
        row->setAccessibleName(QStringLiteral("Tema ") + t.name);
        row->setAccessibleDescription(on ? QStringLiteral("Seleccionado") : QString());
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setStyleSheet(QStringLiteral("QToolButton { border: none; text-align: left;"
                                          " font-weight: %1; padding: 4px; }")
                               .arg(on ? 700 : 400) +
                           UiTheme::focusRing(QStringLiteral("QToolButton"), UiTheme::accent()));
        // The row hands over only its index. It stays valid because m_choose below holds a copy of
        // the same list in the same order.
        connect(row, &QToolButton::clicked, this, [this, i] { chooseRow(i); });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
    auto *back = new QPushButton(QStringLiteral("← Volver"), this);
    back->setAccessibleName(QStringLiteral("Volver"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(back);
    // The count is kept as a dynamic property, which rowCount() reads back; it is the upper bound
    // for chooseRow and has to equal the length of the list captured below.
    setProperty("themeCount", themes.size());
    // The list is copied because the local one ends with the constructor; the notifier is shared
    // and stays a reference.
    m_choose = [&theme, themes](int i) { theme.selectPreset(themes.at(i)); };
}

// Gives 0 if the property is not set, and chooseRow then refuses every index.
int ThemeChoiceDialog::rowCount() const
{
    return property("themeCount").toInt();
}

// An index outside 0 to rowCount() - 1 is ignored and the dialog stays open; this check is what
// keeps at() in m_choose within the list.
void ThemeChoiceDialog::chooseRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_choose(row);
    // Closes with the accepted result once the theme has been applied. The back button rejects
    // instead and leaves the theme as it was.
    accept();
}
