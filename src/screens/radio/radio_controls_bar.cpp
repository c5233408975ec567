/*
 * Draws the radio's control bar and turns clicks into calls on the radio provider. State comes
 * back through refresh(), which updates the texts, slider and badge and ends in restyle(), where
 * icons and style sheets are redone when something they depend on has changed. Starting the radio
 * service and polling the status wait for the first show: showEvent() queues firstFrame(), after
 * which onOpenChannel() starts or stops polling as the conversation changes. The open channel also
 * decides the colours, through face() and restyle().
 */
#include "screens/radio/radio_controls_bar.h"

#include "screens/chat/chat_widgets.h"
#include "screens/radio/radio_icons.h"
#include "screens/radio/radio_stations_dialog.h"
#include "screens/radio/song_social_bar.h"
#include "services/radio/radio_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/radio/radio_view.h"
#include "ui/motion/indicators.h"

#include "ui/external_link.h"
#include "ui/fitting_scroll_area.h"
#include "ui/theme.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Used both to draw the icons and as the buttons' icon size, so the icons aren't scaled.
constexpr int kIcon = 18;
// The least of the song's card and poll kept in view while they need more.
constexpr int kSocialUsefulHeight = 96;

// The button has no text, so the tip doubles as its accessible name. Its icon comes later from
// restyle(), which knows the colour to draw it in.
QToolButton *iconButton(QWidget *parent, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(kIcon, kIcon));
    b->setFixedSize(28, 28);
    return b;
}

void setTip(QToolButton *b, const QString &tip)
{
    b->setToolTip(tip);
    b->setAccessibleName(tip);
}

// Decides the dark look alone; polling and the song area go by RadioProvider::isRadioChannel().
// Blanks and case are ignored, so " #VexariaRadio " matches.
bool isVexariaChannel(const QString &key)
{
    return key.trimmed().compare(u"#vexariaradio", Qt::CaseInsensitive) == 0;
}

} // namespace

// The AppState must outlive the bar, since the handlers and the destructor reach the radio objects
// through it.
RadioControlsBar::RadioControlsBar(AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_previous(iconButton(this, QStringLiteral("Anterior Radio")))
    , m_play(iconButton(this, QStringLiteral("Reproducir")))
    , m_stop(iconButton(this, QStringLiteral("Detener")))
    , m_next(iconButton(this, QStringLiteral("Siguiente Radio")))
    , m_stations(iconButton(this, QStringLiteral("Buscar Radios")))
    , m_live(iconButton(this, app.irc().network().privateDjShowsTooltip))
    , m_mute(iconButton(this, QStringLiteral("Silenciar")))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_volumeLabel(new QLabel(this))
    , m_badge(new QLabel(this))
    , m_title(new ScrollingRadioTitle(this))
    , m_spinner(new SpinnerWidget(12, this))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("radioControlsBar"));
    setAccessibleName(QStringLiteral("Radio"));
    m_column->setContentsMargins(8, 6, 8, 6);
    m_column->setSpacing(4);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton *b : {m_previous, m_play, m_stop, m_next})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_stations);
    buttons->addWidget(m_live);
    m_column->addLayout(buttons);

    auto *volume = new QHBoxLayout;
    volume->setSpacing(4);
    volume->addWidget(m_mute);
    m_slider->setRange(0, RadioView::kVolumeSteps);
    m_slider->setAccessibleName(QStringLiteral("Volumen de la radio"));
    m_slider->setToolTip(QStringLiteral("Volumen de la radio"));
    volume->addWidget(m_slider, 1);
    m_volumeLabel->setMinimumWidth(34);
    m_volumeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    volume->addWidget(m_volumeLabel);
    m_column->addLayout(volume);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(6);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setContentsMargins(6, 1, 6, 1);
    strip->addWidget(m_badge);
    m_title->setAccessibleName(QStringLiteral("Sonando en la radio"));
    strip->addWidget(m_title, 1);
    strip->addWidget(m_spinner);
    m_column->addLayout(strip);

    // The lambdas below capture this local reference, which binds them to the provider itself, so
    // they stay valid after the constructor returns.
    RadioProvider &radio = app.radio();
    // The bot's DJ announcements count from the first bar on.
    app.liveDj();
    connect(m_previous, &QToolButton::clicked, this,
            [&radio] { StartUp::runDetached(radio.step(-1), QStringLiteral("RadioControls")); });
    connect(m_next, &QToolButton::clicked, this,
            [&radio] { StartUp::runDetached(radio.step(1), QStringLiteral("RadioControls")); });
    connect(m_play, &QToolButton::clicked, this, [&radio] {
        // Asks the state at the moment of the click, so the action doesn't depend on which icon
        // was last drawn.
        if (radio.value().isPlaying)
            radio.pause();
        else
            StartUp::runDetached(radio.play(), QStringLiteral("RadioControls"));
    });
    connect(m_stop, &QToolButton::clicked, this, [&radio] { radio.stop(); });
    connect(m_mute, &QToolButton::clicked, this, [&radio] { radio.toggleMute(); });
    connect(m_slider, &QSlider::valueChanged, this, [this, &radio](int step) {
        const double v = double(step) / RadioView::kVolumeSteps;
        // Skips the call when the volume already rounds to this step, which keeps a finer value
        // from being overwritten. If there were 20 steps, a volume of 0.76 would be 15.2, rounded
        // to 15, and step 15 would leave it at 0.76 instead of setting 0.75.
        if (qRound(radio.value().volume * RadioView::kVolumeSteps) != step)
            radio.setVolume(v);
    });
    connect(m_stations, &QToolButton::clicked, this, [this] { openStationsDialog(); });
    connect(m_live, &QToolButton::clicked, this, [this, &radio] {
        // Without a private session, or when its station has no namesite, the click does nothing.
        if (const RadioStation *session = radio.privateSessionStation();
            session && session->namesite) {
            openExternalLink(*session->namesite, this);
        }
    });
    connect(&radio, &RadioProvider::notice, this, &RadioControlsBar::notice);
    // Radio, status and live DJ all lead to refresh() because the strip's text and badge are
    // worked out from the three together.
    connect(&radio, &StateNotifier::changed, this, &RadioControlsBar::refresh);
    connect(&app.radioStatus(), &StateNotifier::changed, this, &RadioControlsBar::refresh);
    connect(&app.liveDj(), &StateNotifier::changed, this, &RadioControlsBar::refresh);
    connect(&radio.openChannel, &StateNotifier::changed, this, &RadioControlsBar::onOpenChannel);
    // The colours must be set before the two calls below, as both end up drawing with them.
    m_colours = ChatColours::from(app.theme().value());
    restyle(true);
    refresh();
}

RadioControlsBar::~RadioControlsBar()
{
    // Nothing shows the status once the bar has gone.
    m_app.radioStatus().stopPolling();
}

void RadioControlsBar::setColours(const ChatColours &colours)
{
    m_colours = colours;
    // Forced because the key in restyle() doesn't hold every colour in use: a palette that differs
    // just in its divider would otherwise be skipped and the line would keep its old colour.
    restyle(true);
}

// Stores the key in the provider and nothing more; the bar reacts in onOpenChannel() when
// openChannel reports the change.
void RadioControlsBar::setOpenConversation(const QString &key)
{
    m_app.radio().setOpenChannel(key);
}

void RadioControlsBar::setSocialBar(QWidget *bar)
{
    // Short of room the song's card and its poll scroll rather than squeezing their rows onto
    // each other; the channel list keeps its share.
    auto *scroll = new FittingScrollArea(kSocialUsefulHeight, this);
    scroll->setObjectName(QStringLiteral("songSocialScroll"));
    scroll->setAccessibleName(QStringLiteral("Canción en antena"));
    scroll->setContent(bar);
    // Has to be set before restyle(), which reaches the scroll bar and the countdown through it.
    m_social = scroll;
    m_column->addWidget(scroll);
    // The channel may have been opened before this area existed, so its visibility is worked out
    // here and not left to the next onOpenChannel().
    scroll->setVisible(RadioProvider::isRadioChannel(m_app.radio().openChannel.value()));
    restyle(true);
}

void RadioControlsBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstFrameDone) {
        // Show events come again whenever the bar reappears, so the flag limits the start to one.
        // It goes up when the call is queued, slightly before firstFrame() has run.
        m_firstFrameDone = true;
        // A zero timer lets the current event finish first. With the bar as context object, the
        // call is dropped if the bar is destroyed in the meantime.
        QTimer::singleShot(0, this, &RadioControlsBar::firstFrame);
    }
}

void RadioControlsBar::firstFrame()
{
    RadioProvider &radio = m_app.radio();
    if (radio.value().stations.isEmpty())
        radio.selectInitialStation();
    m_app.radioService().init();
    // The service is given the provider's volume right after init(), so both agree from the start.
    m_app.radioService().setVolume(radio.value().volume);
    // Remembers the channel already open, so a later signal for the same one isn't taken as a
    // switch.
    m_lastChannel = radio.openChannel.value();
    // The bar can have been hidden between the show event and this call, and then polling isn't
    // started.
    if (RadioProvider::isRadioChannel(m_lastChannel) && isVisible())
        m_app.radioStatus().startPolling();
}

void RadioControlsBar::onOpenChannel()
{
    const QString key = m_app.radio().openChannel.value();
    // Must be worked out before m_lastChannel is overwritten. Case doesn't count, so going from
    // "#Radio" to "#radio" is no change.
    const bool changedChannel = key.compare(m_lastChannel, Qt::CaseInsensitive) != 0;
    m_lastChannel = key;
    if (m_social)
        m_social->setVisible(RadioProvider::isRadioChannel(key));
    restyle();
    // Visibility and colours are already updated by now. Before the first show the rest is left to
    // firstFrame(), which looks at the open channel itself.
    if (!changedChannel || !m_firstFrameDone)
        return;
    if (RadioProvider::isRadioChannel(key)) {
        StartUp::runDetached(m_app.radio().refreshStations(), QStringLiteral("RadioControls"));
        m_app.radioStatus().startPolling();
    } else {
        m_app.radioStatus().stopPolling();
    }
}

void RadioControlsBar::refresh()
{
    const RadioState &s = m_app.radio().value();
    if (s.stations.isEmpty() && m_firstFrameDone) {
        // Queued so that the selection runs outside the change signal that may have led here.
        // Several refreshes can queue it before the first one runs, hence the second look at the
        // list.
        QTimer::singleShot(0, this, [this] {
            if (m_app.radio().value().stations.isEmpty())
                m_app.radio().selectInitialStation();
        });
    }
    setTip(m_play, s.isPlaying ? QStringLiteral("Pausa") : QStringLiteral("Reproducir"));
    m_stop->setEnabled(RadioView::canStop(s));
    setTip(m_mute, s.volume > 0 ? QStringLiteral("Silenciar") : QStringLiteral("Activar sonido"));
    const int step = qRound(s.volume * RadioView::kVolumeSteps);
    if (m_slider->value() != step) {
        // Without the blocker setValue() would emit valueChanged, and a change coming from the
        // provider would run through the slider's handler as if the user had dragged it.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(step);
    }
    m_volumeLabel->setText(RadioView::volumeLabel(s.volume));

    const RadioStatusState &status = m_app.radioStatus().value();
    RadioView::StripInputs in;
    in.status = status.status;
    in.liveDj = m_app.liveDj().value();
    in.station = s.activeStation;
    // True just while a load is running with nothing to show yet; a reload with a status already
    // in hand doesn't count.
    in.loadingWithoutStatus = status.loading && !status.status;
    in.playbackError = s.playbackError;
    const RadioView::Strip strip = RadioView::nowPlayingStrip(in);
    m_badge->setText(strip.live ? QStringLiteral("🎧 EN VIVO") : QStringLiteral("♪ AUTO DJ"));
    m_badge->setAccessibleName(strip.badge);
    // Kept as a property because restyle() reads it for the badge's colours and for its key, so it
    // must be set before the call at the end.
    m_badge->setProperty("live", strip.live);
    m_title->setText(strip.text);
    m_spinner->setVisible(strip.spinner);
    restyle();
}

void RadioControlsBar::restyle(bool force)
{
    const bool dark = isVexariaChannel(m_app.radio().openChannel.value());
    const QColor fg = dark ? QColor(Qt::white) : m_colours.text;
    const RadioState &s = m_app.radio().value();
    // Joins the inputs of the look into one key, so frequent refreshes don't rebuild icons and
    // style sheets for nothing. Anything new that affects the look has to be added here, or its
    // changes will go unseen until a forced call.
    const QString from = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                             .arg(dark)
                             .arg(fg.rgba())
                             .arg(s.isPlaying)
                             .arg(int(RadioView::volumeIcon(s.volume)))
                             .arg(m_colours.primary.rgba())
                             .arg(face().rgba())
                             .arg(quintptr(m_social.data()))
                             .arg(m_badge->property("live").toBool());
    if (!force && from == m_styledFrom)
        return;
    m_styledFrom = from;
    using G = RadioIcons::Glyph;
    m_previous->setIcon(RadioIcons::icon(G::previous, fg, kIcon));
    m_play->setIcon(RadioIcons::icon(s.isPlaying ? G::pause : G::play, fg, kIcon));
    m_stop->setIcon(RadioIcons::icon(G::stop, fg, kIcon));
    m_next->setIcon(RadioIcons::icon(G::next, fg, kIcon));
    m_stations->setIcon(RadioIcons::icon(G::list, fg, kIcon));
    m_live->setIcon(RadioIcons::icon(G::live, fg, kIcon));
    // Full is the starting value, so its case below has nothing to assign.
    G volume = G::volumeFull;
    switch (RadioView::volumeIcon(s.volume)) {
    case RadioView::VolumeIcon::muted:
        volume = G::volumeMuted;
        break;
    case RadioView::VolumeIcon::low:
        volume = G::volumeLow;
        break;
    case RadioView::VolumeIcon::medium:
        volume = G::volumeMedium;
        break;
    case RadioView::VolumeIcon::full:
        break;
    }
    m_mute->setIcon(RadioIcons::icon(volume, fg, kIcon));
    // On the dark bar the hover is white at alpha 40 of 255, about 16 %. Elsewhere HexArgb is
    // needed, because the plain colour name would lose the 15 % opacity.
    const QString hover =
        dark ? QStringLiteral("rgba(255,255,255,40)")
             : ChatColours::withAlpha(m_colours.primary, 0.15).name(QColor::HexArgb);
    // setStyleSheet() replaces the whole sheet, so the focus ring has to be appended each time
    // along with the hover rule.
    for (QToolButton *b : {m_previous, m_play, m_stop, m_next, m_stations, m_live, m_mute})
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; }"
                                        "QToolButton:hover { background: %1; }")
                                 .arg(hover) +
                             UiTheme::focusRing(QStringLiteral("QToolButton"), fg));
    m_volumeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(fg.name()));
    m_title->setColour(fg);
    // The title and the countdown get the same face() that paintEvent() fills with, so they match
    // the bar around them.
    m_title->setBackground(face());
    // The cast gives null when there is no song area or its content is another kind of widget, and
    // the step is then skipped.
    if (auto *social = qobject_cast<SongSocialBar *>(m_social ? m_social->widget() : nullptr))
        social->countdown()->setBackground(face());
    m_spinner->setColour(fg);
    // The theme's handle is drawn for its own panels; on the dark bar it would not show.
    if (m_social)
        m_social->verticalScrollBar()->setStyleSheet(
            ChatColours::thinScrollBarSheet(ChatColours::withAlpha(fg, 0.35)));
    const bool live = m_badge->property("live").toBool();
    // The live badge keeps its fixed white on red; the other takes the text colour, on a 12 % tint
    // of it, and so follows the dark bar and the theme.
    m_badge->setStyleSheet(
        live ? QStringLiteral("QLabel { color: white; background: #E53935; border-radius: 8px;"
                              " font-size: 10px; font-weight: bold; }")
             : QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                              " font-size: 10px; font-weight: bold; }")
                   .arg(fg.name(), ChatColours::withAlpha(fg, 0.12).name(QColor::HexArgb)));
    // The background and top line are painted by the bar itself, so it needs its own repaint
    // besides the child widgets'.
    update();
}

// Worked out from the open channel on each call and not stored, so painting and styling can't
// disagree. The dark face is fixed and ignores the theme.
QColor RadioControlsBar::face() const
{
    return isVexariaChannel(m_app.radio().openChannel.value()) ? QColor(0x12, 0x12, 0x12)
                                                               : m_colours.panel();
}

void RadioControlsBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), face());
    // Drawn after the fill, which would otherwise cover it.
    p.setPen(m_colours.divider());
    p.drawLine(rect().topLeft(), rect().topRight());
}

RadioStationsDialog *RadioControlsBar::openStationsDialog()
{
    // Brings a dialog that is still open to the front instead of stacking a second one. The test
    // relies on m_dialog being null once the earlier dialog has deleted itself.
    if (m_dialog) {
        m_dialog->raise();
        return m_dialog;
    }
    auto *dialog = new RadioStationsDialog(m_app, window());
    // The returned pointer is good just until the dialog closes, so callers shouldn't keep it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &RadioStationsDialog::channelRequested, this,
            &RadioControlsBar::channelRequested);
    // open() makes the dialog window-modal and returns at once, unlike exec(), so the caller gets
    // the pointer while the dialog is showing.
    dialog->open();
    return dialog;
}
