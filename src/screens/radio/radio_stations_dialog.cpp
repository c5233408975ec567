/*
 * Shows the station list held by the radio provider and turns clicks into provider calls, an
 * external page or a channel request. The constructor builds the fixed header and scroll area
 * once; rebuild() then fills the area from the provider's current state, at the start and again
 * after each of its change signals. The dialog keeps no copy of the list, so a click on a star or
 * on reload updates the view only by way of that signal. Playing a station or picking its channel
 * closes the dialog first.
 */
#include "screens/radio/radio_stations_dialog.h"

#include "screens/chat/chat_colours.h"
#include "screens/chat/chat_widgets.h"
#include "screens/radio/radio_icons.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/radio/radio_provider.h"

#include "ui/external_link.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These buttons show no text, so the tip doubles as the name a screen reader speaks. The parent
// owns the button.
QToolButton *iconButton(QWidget *parent, RadioIcons::Glyph glyph, const QColor &colour,
                        const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setIcon(RadioIcons::icon(glyph, colour, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A channel from the station list joins only as one plain channel name.
bool isPlainChannel(const QString &name)
{
    // Needs at least one character after the hash: "#" alone is refused, "#a" passes, and 64 is
    // the longest accepted length, hash included.
    if (!name.startsWith(u'#') || name.size() < 2 || name.size() > 64)
        return false;
    for (QChar c : name) {
        // In an IRC JOIN a comma separates channels and a space begins the next parameter, so
        // "#a,#b" or "#a key" would ask for something other than one channel. Control characters
        // are refused as well.
        if (c.isSpace() || c == u',' || c.unicode() < 0x20 || c == u'\x07')
            return false;
    }
    return true;
}

// A line that acts when clicked, read by screen readers as a button. A long address is cut
// with an ellipsis to the card's width.
class LinkLine : public QPushButton
{
public:
    // Keeps the whole text in m_full, because with elide on the button's own text becomes the
    // shortened one. The accessible name and the tooltip carry the uncut text too.
    LinkLine(const QString &text, const QColor &colour, bool elide, QWidget *parent)
        : QPushButton(text, parent)
        , m_full(text)
        , m_elide(elide)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        if (elide) {
            setToolTip(text);
            // With an ignored horizontal hint the layout may make the line narrower than its text;
            // otherwise a long address would widen the whole card and there would be nothing to
            // cut.
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        }
        setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left;"
                                     " background: transparent; padding: 0; font-size: 12px; }"
                                     "QPushButton:hover { text-decoration: underline; }")
                          .arg(colour.name()));
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        // Cuts from m_full each time and not from the text on show, so widening the dialog brings
        // back characters that an earlier, narrower size removed.
        if (m_elide)
            setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width())));
    }

private:
    QString m_full;
    bool m_elide;
};

} // namespace

RadioStationsDialog::RadioStationsDialog(AppState &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
{
    setWindowTitle(QStringLiteral("Estaciones de Radio"));
    setAccessibleName(windowTitle());
    setModal(true);
    // Read once for the header icons, which keep these colours while the dialog lives; rebuild()
    // reads the theme again for the cards.
    const ChatColours c = ChatColours::from(app.theme().value());
    auto *v = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Estaciones de Radio"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title, 1);
    auto *reload =
        iconButton(this, RadioIcons::Glyph::refresh, c.text, QStringLiteral("Recargar estaciones"));
    auto *close = iconButton(this, RadioIcons::Glyph::close, c.text, QStringLiteral("Cerrar"));
    header->addWidget(reload);
    header->addWidget(close);
    v->addLayout(header);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_list = new QVBoxLayout(m_body);
    m_list->setContentsMargins(0, 0, 0, 0);
    // The gaps between cards come from the spacing items rebuild() adds, so the layout adds none
    // of its own.
    m_list->setSpacing(0);
    scroll->setWidget(m_body);
    v->addWidget(scroll, 1);
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    // Only starts the provider's work. The list on screen stays as it is until the provider
    // reports a change.
    connect(reload, &QToolButton::clicked, this, [this] { m_app.radio().selectInitialStation(); });
    connect(&app.radio(), &StateNotifier::changed, this, &RadioStationsDialog::rebuild);
    // Fills the list from what the provider holds already, since the signal tells only of later
    // changes.
    rebuild();
}

// Runs on each show, so a dialog shown again follows the parent window's present size: 1000 by 700
// gives 800 by 560. With no parent the size is left to Qt.
void RadioStationsDialog::showEvent(QShowEvent *event)
{
    // 80 % of the window it opens over.
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        resize(w->width() * 8 / 10, w->height() * 8 / 10);
    QDialog::showEvent(event);
}

// Finds the card by the object name and the "station" property that rebuild() sets, so both must
// stay in step with it. The name has to match exactly, and the first match wins when two stations
// share one.
QWidget *RadioStationsDialog::cardOf(const QString &stationName) const
{
    for (QWidget *w : m_body->findChildren<QWidget *>(QStringLiteral("stationCard"))) {
        if (w->property("station").toString() == stationName)
            return w;
    }
    return nullptr;
}

// Throws the whole content away and builds it again from the current state, so no card has to be
// updated in place and nothing stored on a card outlives a change.
void RadioStationsDialog::rebuild()
{
    // takeAt hands over the layout item but not its widget, so the two are released separately.
    // Spacings and the final stretch are items with no widget.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // Deletion waits for the event loop because a rebuild can be set off by a click inside one
        // of these cards, such as its star; deleting at once would destroy the button while its
        // clicked signal is still running.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const ChatColours c = ChatColours::from(m_app.theme().value());
    RadioProvider &radio = m_app.radio();
    const RadioState &state = radio.value();
    // An empty list is taken as still loading. The view offers its own reload button and returns
    // before the trailing stretch, so it can fill the area and centre itself.
    if (state.stations.isEmpty()) {
        auto *loading = new QWidget(m_body);
        auto *lv = new QVBoxLayout(loading);
        lv->setAlignment(Qt::AlignCenter);
        auto *spinner = new SpinnerWidget(28, loading);
        spinner->setColour(c.primary);
        lv->addWidget(spinner, 0, Qt::AlignHCenter);
        lv->addWidget(new QLabel(QStringLiteral("Cargando estaciones..."), loading), 0,
                      Qt::AlignHCenter);
        auto *again = new QPushButton(RadioIcons::icon(RadioIcons::Glyph::refresh, c.text, 16),
                                      QStringLiteral("Recargar"), loading);
        again->setAccessibleName(QStringLiteral("Recargar"));
        connect(again, &QPushButton::clicked, this,
                [this] { m_app.radio().selectInitialStation(); });
        lv->addWidget(again, 0, Qt::AlignHCenter);
        m_list->addWidget(loading, 1);
        return;
    }
    for (const RadioStation &station : state.stations) {
        const bool favourite = radio.isFavourite(station);
        // The playing station is recognised by name alone, and with no active station no card is
        // marked.
        const bool current = state.activeStation && state.activeStation->name == station.name;
        auto *card = new QFrame(m_body);
        // The style sheet below selects on this name, which keeps the border and background off
        // the labels and buttons inside the card.
        card->setObjectName(QStringLiteral("stationCard"));
        card->setProperty("station", station.name);
        card->setProperty("current", current);
        card->setAccessibleName(station.name);
        // The background is written with its alpha, since the plain name() form drops it: an alpha
        // of 0.2 becomes the leading 33 in #AARRGGBB. A card that is not playing still has a 1 px
        // border, in the surface colour, so its content does not shift when it becomes the current
        // one.
        card->setStyleSheet(
            QStringLiteral("QFrame#stationCard { background: %1; border: 1px solid %2;"
                           " border-radius: 8px; }")
                .arg((current ? ChatColours::withAlpha(c.primary, 0.2) : c.surface)
                         .name(QColor::HexArgb),
                     (current ? c.primary : c.surface).name()));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(12, 5, 12, 5);
        cv->setSpacing(2);
        auto *first = new QHBoxLayout;
        auto *star =
            iconButton(card, favourite ? RadioIcons::Glyph::star : RadioIcons::Glyph::starOutline,
                       favourite ? QColor(0xFF, 0xC1, 0x07) : c.textSecondary,
                       favourite ? QStringLiteral("Quitar de favoritos")
                                 : QStringLiteral("Añadir a favoritos"));
        star->setObjectName(QStringLiteral("favouriteButton"));
        auto *play =
            iconButton(card, RadioIcons::Glyph::play, c.primary, QStringLiteral("Reproducir"));
        play->setObjectName(QStringLiteral("playButton"));
        first->addWidget(star);
        first->addWidget(play);
        first->addSpacing(8);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(station.name + QStringLiteral(" - ") + station.description, card);
        name->setWordWrap(true);
        QFont nf = name->font();
        nf.setPixelSize(16);
        nf.setBold(true);
        name->setFont(nf);
        texts->addWidget(name);
        // Song, page and channel are optional: a value that is absent and one that is present but
        // empty both leave the line out.
        if (station.currentSong && !station.currentSong->isEmpty()) {
            auto *song = new QLabel(*station.currentSong, card);
            song->setWordWrap(true);
            song->setStyleSheet(
                QStringLiteral("color: %1; font-size: 12px;").arg(c.textSecondary.name()));
            texts->addWidget(song);
        }
        first->addLayout(texts, 1);
        cv->addLayout(first);
        if (station.namesite && !station.namesite->isEmpty()) {
            auto *page = new LinkLine(*station.namesite, c.primary, true, card);
            page->setObjectName(QStringLiteral("pageLink"));
            // Copied for the click handler, because station refers into the provider's state,
            // which may have changed by the time of the click.
            const QString address = *station.namesite;
            connect(page, &QPushButton::clicked, this,
                    [this, address] { openExternalLink(address, this); });
            cv->addWidget(page);
        }
        if (station.salon && !station.salon->isEmpty()) {
            auto *channel =
                new LinkLine(QStringLiteral("Canal: ") + *station.salon, c.accent, false, card);
            channel->setObjectName(QStringLiteral("channelLink"));
            const QString salon = station.salon->trimmed();
            // Closes in either case, but emits only for a plain channel name. The name is tested
            // and sent trimmed, while the line shows it as the station gave it.
            connect(channel, &QPushButton::clicked, this, [this, salon] {
                close();
                if (isPlainChannel(salon))
                    Q_EMIT channelRequested(salon);
            });
            cv->addWidget(channel);
        }
        // Captures the station by value, so the handler does not refer back into the list being
        // looped over.
        connect(star, &QToolButton::clicked, this,
                [this, station] { m_app.radio().toggleFavourite(station); });
        connect(play, &QToolButton::clicked, this, [this, station] {
            RadioProvider &r = m_app.radio();
            close();
            StartUp::runDetached(r.playFromList(station), QStringLiteral("RadioStationsList"));
        });
        m_list->addWidget(card);
        m_list->addSpacing(10);
    }
    // Takes up the height left over, so a few cards stay at the top instead of spreading out.
    m_list->addStretch(1);
}
