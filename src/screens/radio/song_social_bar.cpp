/*
 * Draws the strip of controls for the song on the air and keeps them in step with the shared
 * social state. User actions go out through the SongSocialNotifier: a tapped emoji, a vote, a
 * dismissed result or an ended poll is passed on without touching the widgets.
 * SongSocialBar::refresh then reads the state back and pushes it down into the reaction buttons
 * and the poll card. It runs on change signals, on timers and when the window's height crosses a
 * limit. The countdown panel takes no part in that state: it reads the clock and repaints itself
 * while visible.
 */
#include "screens/radio/song_social_bar.h"

#include "screens/people/flow_layout.h"
#include "screens/radio/radio_icons.h"
#include "screens/radio/song_poll_dialog.h"
#include "screens/radio/station_logo.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/radio/radio_notifiers.h"
#include "state/radio/radio_provider.h"
#include "state/radio/radio_view.h"
#include "ui/motion.h"
#include "ui/poll_option_row.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The alpha is given as 0 to 1 and written to the style sheet as 0 to 255, so 0.75 becomes 191.
QLabel *whiteLabel(const QString &text, int px, bool bold, double alpha, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Some of these labels show text that comes from the state, such as a poll's creator. Plain
    // text keeps any markup in it from being rendered, which a QLabel would otherwise do when it
    // detects some.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;")
                         .arg(int(alpha * 255)));
    return l;
}

} // namespace

// ---- SongReactionButton ----

namespace {

constexpr int kPadX = 7;
constexpr int kPadY = 3;
constexpr int kGap = 3;
constexpr int kLookMs = 200;

// Blends each channel linearly, alpha included: t = 0 gives `a` and t = 1 gives `b`. Halfway from
// alpha 20 to alpha 140 the result is 80.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

// The animation's value is just the blend factor between m_from and m_to, so it runs from 0 to 1
// whichever way the look changes. The closing setState gives the button a complete first look,
// without a transition because m_set is still false.
SongReactionButton::SongReactionButton(const QString &emoji, QWidget *parent)
    : QAbstractButton(parent)
    , m_emoji(emoji)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_move.setStartValue(0.0);
    m_move.setEndValue(1.0);
    connect(&m_move, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setState(0, false, true);
}

// The two flags act on separate parts: `mine` picks the ground and border, `enabled` the strength
// of the emoji and count. A reaction already given therefore stays purple when the button is
// disabled.
SongReactionButton::Look SongReactionButton::lookFor(bool mine, bool enabled)
{
    Look l;
    l.fill = mine ? QColor(0x8E, 0x44, 0xAD, 140) : QColor(255, 255, 255, 20);
    l.border = mine ? QColor(0x8E, 0x44, 0xAD) : QColor(255, 255, 255, 38);
    l.ink = enabled ? 1.0 : 0.4;
    return l;
}

// A stopped animation counts as finished. That covers a button that has never animated and a
// change applied with no duration, so lookNow returns m_to in both cases.
double SongReactionButton::lookProgress() const
{
    return m_move.state() == QAbstractAnimation::Running ? m_move.currentValue().toDouble() : 1.0;
}

SongReactionButton::Look SongReactionButton::lookNow() const
{
    const double t = lookProgress();
    if (t >= 1.0)
        return m_to;
    return {mix(m_from.fill, m_to.fill, t), mix(m_from.border, m_to.border, t),
            m_from.ink + (m_to.ink - m_from.ink) * t};
}

QColor SongReactionButton::fill() const
{
    return lookNow().fill;
}

QColor SongReactionButton::border() const
{
    return lookNow().border;
}

// Can be called repeatedly with the same values: the transition restarts only when the look
// differs, and the layout is disturbed only when the width may differ.
void SongReactionButton::setState(int count, bool mine, bool enabled)
{
    const Look target = lookFor(mine, enabled);
    // Both comparisons need the old fields, so they come before the assignments further down.
    const bool lookChanges = !m_set || mine != m_mine || enabled != m_enabled;
    // The width depends on whether a count is shown and on its number of digits: 0 to 1 and 9 to
    // 10 change it, 10 to 11 does not. The initial m_count of -1 has two characters, so the first
    // call with 0 also counts as a change.
    const bool sizeChanges = (count > 0) != (m_count > 0) ||
                             QString::number(count).size() != QString::number(m_count).size();
    if (lookChanges) {
        // Starts from the colours on screen, so a change in mid-transition does not jump. This
        // must be read before m_to is replaced and before the animation stops, since a stopped one
        // reports progress 1.
        m_from = m_set ? lookNow() : target;
        m_to = target;
        m_move.stop();
        const int ms = m_set ? UiMotion::duration(kLookMs) : 0;
        if (ms > 0) {
            m_move.setDuration(ms);
            m_move.start();
        }
    }
    m_set = true;
    m_count = count;
    m_mine = mine;
    m_enabled = enabled;
    // paintEvent draws from m_emoji and m_count, not from this text, so a change in the visible
    // format has to be made there as well.
    setText(count > 0 ? QStringLiteral("%1 %2").arg(m_emoji).arg(count) : m_emoji);
    const QString tip =
        mine ? QStringLiteral("Quitar reacción") : QStringLiteral("Reaccionar a la canción");
    setToolTip(enabled ? tip
                       : QStringLiteral("Las reacciones necesitan etiquetas IRCv3 en esta "
                                        "conexión"));
    setAccessibleName(QStringLiteral("%1 %2").arg(tip, m_emoji));
    setEnabled(enabled);
    // The layout asks for sizeHint again after this, so m_count must already hold the new value.
    if (sizeChanges)
        updateGeometry();
    update();
}

QFont SongReactionButton::emojiFont() const
{
    QFont f = font();
    // The colour emoji font first: text fonts carry monochrome look-alikes of some emoji.
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans")});
    f.setPixelSize(15);
    return f;
}

QFont SongReactionButton::countFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

int SongReactionButton::digitWidth() const
{
    // Every figure in a cell as wide as the widest, so a changing count does not jitter.
    const QFontMetrics fm(countFont());
    int w = 0;
    for (char c = '0'; c <= '9'; ++c)
        w = std::max(w, fm.horizontalAdvance(QLatin1Char(c)));
    return w;
}

// Uses the same paddings, gap and digit cells as paintEvent; a change to one must be made in both.
// For a count of 12 the width is the emoji plus 3, two digit cells and 14 of padding. With no
// votes the gap and digits are left out.
QSize SongReactionButton::sizeHint() const
{
    const QFontMetrics em(emojiFont());
    int w = em.horizontalAdvance(m_emoji);
    int h = em.height();
    if (m_count > 0) {
        w += kGap + digitWidth() * int(QString::number(m_count).size());
        h = std::max(h, QFontMetrics(countFont()).height());
    }
    return {w + 2 * kPadX, h + 2 * kPadY};
}

void SongReactionButton::paintEvent(QPaintEvent *)
{
    const Look look = lookNow();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(look.border, 1));
    p.setBrush(isDown() ? look.fill.lighter(130) : look.fill);
    p.drawRoundedRect(box, 12, 12);
    // The focus ring sits 2 px inside the border, and its radius drops from 12 to 10 to stay
    // parallel to it.
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
    }
    // Set after the box and focus ring are drawn, so a disabled button fades its emoji and count
    // to 0.4 but keeps its ground and border.
    p.setOpacity(look.ink);
    const QRect inner = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    p.setFont(emojiFont());
    p.setPen(Qt::white);
    const int emojiWidth = QFontMetrics(emojiFont()).horizontalAdvance(m_emoji);
    p.drawText(QRect(inner.left(), inner.top(), emojiWidth, inner.height()), Qt::AlignCenter,
               m_emoji);
    if (m_count > 0) {
        p.setFont(countFont());
        const int cell = digitWidth();
        int x = inner.left() + emojiWidth + kGap;
        for (QChar digit : QString::number(m_count)) {
            p.drawText(QRect(x, inner.top(), cell, inner.height()), Qt::AlignCenter, digit);
            x += cell;
        }
    }
}

// ---- SongPollCard ----

QString SongPollCard::timeLeftText(qint64 secondsLeft)
{
    // An open poll can be drawn after its end time has passed, so a negative remainder shows as
    // 0:00. 125 seconds gives 2:05, and 3600 gives 60:00 because there is no hours part.
    const qint64 s = std::max<qint64>(0, secondsLeft);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString SongPollCard::votesText(int total)
{
    return QStringLiteral("%1 voto%2").arg(total).arg(total == 1 ? QString() : QStringLiteral("s"));
}

// Builds the fixed parts once, with empty texts and no option rows; refresh fills them in. The
// notifier is held by reference and must outlive the card.
SongPollCard::SongPollCard(SongSocialNotifier &social, QWidget *parent)
    : QFrame(parent)
    , m_social(social)
{
    setObjectName(QStringLiteral("songPollCard"));
    // The object name in the selector limits the gradient to this frame, so child widgets do not
    // inherit it.
    setStyleSheet(QStringLiteral("QFrame#songPollCard { border-radius: 8px; background:"
                                 " qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2C1A4D,"
                                 " stop:1 #5B2A86); }"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(whiteLabel(QStringLiteral("🗳️"), 15, false, 1.0, this));
    m_title = whiteLabel(QString(), 12, true, 1.0, this);
    header->addWidget(m_title, 1);
    m_info = whiteLabel(QString(), 11, false, 0.75, this);
    m_info->setObjectName(QStringLiteral("pollInfo"));
    header->addWidget(m_info);
    m_dismiss = new QToolButton(this);
    m_dismiss->setIcon(RadioIcons::icon(RadioIcons::Glyph::close, QColor(255, 255, 255, 178), 15));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setToolTip(QStringLiteral("Cerrar resultado"));
    m_dismiss->setAccessibleName(QStringLiteral("Cerrar resultado"));
    // The card does not hide itself here. SongSocialBar::refresh hides it once the state no longer
    // holds a poll.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_social.dismissPollResult(); });
    header->addWidget(m_dismiss);
    v->addLayout(header);
    m_options = new QVBoxLayout;
    m_options->setSpacing(4);
    v->addLayout(m_options);
    auto *footer = new QHBoxLayout;
    m_footer = whiteLabel(QString(), 10, false, 0.6, this);
    footer->addWidget(m_footer, 1);
    m_end = new QPushButton(QStringLiteral("Cerrar ya"), this);
    m_end->setAccessibleName(QStringLiteral("Cerrar ya"));
    m_end->setFlat(true);
    m_end->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 11px;"
                                        " border: none; background: transparent; }"));
    connect(m_end, &QPushButton::clicked, this, [this] { m_social.endPoll(); });
    footer->addWidget(m_end);
    v->addLayout(footer);
}

// Rewrites the whole card from `poll`, so it serves for the open poll, each second of its
// countdown and its result.
void SongPollCard::refresh(const SongPoll &poll)
{
    const bool open = !poll.ended;
    const int total = poll.totalVotes();
    m_title->setText(open ? QStringLiteral("¿Qué suena después?") : QStringLiteral("Resultado"));
    m_info->setText(open ? timeLeftText(QDateTime::currentDateTimeUtc().secsTo(poll.endsAt)) +
                               QStringLiteral(" · ") + QString::number(total)
                         : votesText(total));
    m_dismiss->setVisible(!open);
    const QList<int> counts = poll.optionVotes();
    const std::optional<int> winner = poll.winner();
    const std::optional<int> mine = m_social.myVote();
    // Rows can be tapped only while the poll is open and the connection can send tags; the tooltip
    // below tells which of the two is missing.
    const bool tappable = open && m_social.canSendTags();
    // Rows are reused between refreshes and only the surplus or shortfall is adjusted at the end
    // of the list. Deleting a row also takes it out of the layout.
    while (m_rows.size() > poll.options.size())
        delete m_rows.takeLast();
    while (m_rows.size() < poll.options.size()) {
        auto *row = new PollOptionRow(this);
        m_options->addWidget(row);
        m_rows.append(row);
    }
    for (int i = 0; i < poll.options.size(); ++i) {
        // The cast holds because m_rows is filled only by the loop above, which appends nothing
        // but PollOptionRow.
        auto *row = static_cast<PollOptionRow *>(m_rows.at(i));
        // With no votes the share is 0 rather than a division by zero; 3 votes of 4 give 0.75. An
        // empty `mine` or `winner` equals no index, so no row is marked.
        row->setOption(poll.options.at(i), counts.value(i),
                       total > 0 ? double(counts.value(i)) / total : 0.0, mine == i, winner == i);
        row->setEnabled(tappable);
        row->setToolTip(tappable ? QStringLiteral("Votar por esta opción")
                        : open   ? QStringLiteral("Votar necesita etiquetas IRCv3 en esta "
                                                    "conexión")
                                 : QStringLiteral("La votación ha terminado"));
        // Queued: the vote redraws this card, and with it the row's own callback.
        if (tappable)
            row->setOnTap([this, i] {
                // `i` is copied, so the vote goes to the option this row showed at the last
                // refresh. With the card as context, a pending call is dropped if the card is
                // destroyed first.
                QMetaObject::invokeMethod(
                    this, [this, i] { m_social.vote(i); }, Qt::QueuedConnection);
            });
        else
            row->setOnTap({});
    }
    m_footer->setVisible(open);
    m_footer->setText(QStringLiteral("Lanzada por ") + poll.creator);
    m_end->setVisible(open && m_social.isOwnPoll());
}

// ---- RadioCountdownPanel ----

namespace {
// Below this the ring would squeeze the sidebar's channel list to a row or two.
constexpr int kCountdownMinWindowHeight = 680;
} // namespace

// The timer is only configured here; showEvent starts it and hideEvent stops it, so a hidden panel
// does not wake up each second.
RadioCountdownPanel::RadioCountdownPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("radioCountdown"));
    setAccessibleName(QStringLiteral("Minutos restantes"));
    setMinimumHeight(96);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &RadioCountdownPanel::tick);
}

int RadioCountdownPanel::minutes() const
{
    return RadioView::countdownMinutes(QDateTime::currentMSecsSinceEpoch());
}

QString RadioCountdownPanel::secondsText() const
{
    return QStringLiteral("00:") + RadioView::countdownSeconds(QDateTime::currentMSecsSinceEpoch());
}

// Within this class the name hides QWidget::geometry(). The ring is the largest centred square
// with a 4 px margin, which leaves room for the outer half of its 6 px pen. At 200 by 96 the side
// is 88 and the ring starts at (56, 4).
RadioCountdownPanel::Geometry RadioCountdownPanel::geometry() const
{
    const int side = std::min(height(), width()) - 8;
    return {side, QRectF((width() - side) / 2.0, 4, side, side)};
}

// Scales with the ring but never below 7 px: a side of 88 gives 7 and a side of 120 gives 10.
QFont RadioCountdownPanel::smallFont(int side) const
{
    QFont small = font();
    small.setPixelSize(std::max(7, side / 12));
    return small;
}

void RadioCountdownPanel::setBackground(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    // The attribute promises Qt that every pixel is painted, so it is set only for a valid, fully
    // opaque colour. Dropping the face then makes the next paint rebuild it on the new ground.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid() && colour.alpha() == 255);
    m_face = QPixmap();
    update();
}

// Must stay in line with where paintEvent puts the seconds, a third of the side below the ring's
// centre, or old digits would remain on screen. The 2 px above and below and the outward rounding
// leave room for antialiased edges.
QRect RadioCountdownPanel::secondsArea() const
{
    const Geometry g = geometry();
    if (g.side != m_lineSide) {
        m_lineSide = g.side;
        m_lineHeight = QFontMetricsF(smallFont(g.side)).height();
    }
    const qreal lineHeight = m_lineHeight;
    const qreal centre = g.ring.center().y() + g.side / 3.0;
    return QRectF(g.ring.left(), centre - lineHeight / 2 - 2, g.ring.width(), lineHeight + 4)
        .toAlignedRect();
}

void RadioCountdownPanel::tick()
{
    // m_faceMinutes is what the last built face shows. A different minute changes the ring and
    // number, so the whole panel is repainted.
    if (minutes() != m_faceMinutes)
        update();
    else
        update(secondsArea());
}

void RadioCountdownPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tick.start();
}

void RadioCountdownPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

void RadioCountdownPanel::paintEvent(QPaintEvent *)
{
    // Shown only over the radio bar's dark face (the station's own channel), whatever the
    // window's theme: the palette says nothing about that face.
    const QColor ink = Qt::white;
    const int m = minutes();
    const Geometry g = geometry();
    const qreal ratio = devicePixelRatioF();
    if (g.side <= 0)
        return;
    // The cached face is rebuilt for a new minute, after setBackground, after a resize, or on a
    // screen with another pixel ratio.
    if (m != m_faceMinutes || m_face.isNull() ||
        m_face.deviceIndependentSize().toSize() != size() || m_face.devicePixelRatio() != ratio) {
        m_faceMinutes = m;
        // Allocated in device pixels, so 200 by 96 at ratio 2 takes 400 by 192 and stays sharp.
        // The ratio is set before painting starts, which lets the drawing below use the widget's
        // own coordinates.
        m_face = QPixmap((QSizeF(size()) * ratio).toSize());
        m_face.setDevicePixelRatio(ratio);
        // On an opaque face the pixmap carries it, so a second's repaint covers its area.
        m_face.fill(testAttribute(Qt::WA_OpaquePaintEvent) ? m_background
                                                            : QColor(Qt::transparent));
        QPainter f(&m_face);
        f.setRenderHint(QPainter::Antialiasing);
        QPen track(QColor(ink.red(), ink.green(), ink.blue(), 50), 6);
        f.setPen(track);
        f.drawEllipse(g.ring);
        QPen fill(QColor(0x8E, 0x44, 0xAD), 6, Qt::SolidLine, Qt::RoundCap);
        f.setPen(fill);
        // Qt measures arcs in sixteenths of a degree from three o'clock, counter-clockwise. 90 *
        // 16 is the top, and the negative span runs clockwise: a fraction of 0.5 gives -2880, half
        // the ring.
        f.drawArc(g.ring, 90 * 16, -int(RadioView::countdownFraction(m) * 360 * 16));
        f.setPen(ink);
        QFont big = font();
        big.setPixelSize(g.side / 3);
        big.setBold(true);
        f.setFont(big);
        // Moving top and bottom by the same amount shifts the centred text without resizing its
        // box: the number goes up by an eighth of the side, the label down by a sixth.
        f.drawText(g.ring.adjusted(0, -g.side / 8.0, 0, -g.side / 8.0), Qt::AlignCenter,
                   QString::number(m));
        f.setFont(smallFont(g.side));
        f.drawText(g.ring.adjusted(0, g.side / 6.0, 0, g.side / 6.0), Qt::AlignCenter,
                   QStringLiteral("MINUTOS RESTANTES"));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(ink);
    const QFont small = smallFont(g.side);
    // The cached lines are laid out for one font, so a new font, such as after a resize, empties
    // the cache.
    if (small != m_secondsFont) {
        m_secondsFont = small;
        m_secondsTexts.clear();
    }
    const QString seconds = secondsText();
    auto it = m_secondsTexts.find(seconds);
    if (it == m_secondsTexts.end()) {
        if (m_secondsTexts.size() >= 120)
            m_secondsTexts.clear();
        QStaticText line(seconds);
        line.setTextFormat(Qt::PlainText);
        // Laid out with the same font the painter gets below; a different one would force a new
        // layout on drawing.
        line.prepare(QTransform(), small);
        it = m_secondsTexts.insert(seconds, line);
    }
    p.setFont(small);
    // Centred in its line as a centred drawText would place it.
    const QPointF centre = g.ring.adjusted(0, g.side / 3.0, 0, g.side / 3.0).center();
    // drawStaticText takes the top left corner, hence half the text's size off the centre.
    p.drawStaticText(centre - QPointF(it->size().width() / 2, it->size().height() / 2), *it);
}

// ---- SongSocialBar ----

SongSocialBar::SongSocialBar(AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_social(app.songSocial())
{
    // Both the app state and its notifier are held by reference and must outlive the bar.
    setObjectName(QStringLiteral("songSocialBar"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(6);
    m_reactions = new QFrame(this);
    m_reactions->setObjectName(QStringLiteral("songCard"));
    m_reactions->setStyleSheet(
        QStringLiteral("QFrame#songCard { background: #1A1A1A; border-radius: 4px; }"));
    auto *rv = new QVBoxLayout(m_reactions);
    rv->setContentsMargins(8, 6, 8, 6);
    rv->setSpacing(4);
    m_logo = new StationLogo(app.network(), m_reactions);
    m_logo->setFixedHeight(64);
    rv->addWidget(m_logo);
    m_caption = whiteLabel(QString(), 11, false, 0.7, m_reactions);
    m_caption->setObjectName(QStringLiteral("songCaption"));
    rv->addWidget(m_caption);
    auto *wrap = new QWidget(m_reactions);
    auto *flow = new FlowLayout(4, 4, wrap);
    for (const QString &emoji : SongSocialNotifier::reactionEmojis()) {
        auto *b = new SongReactionButton(emoji, wrap);
        flow->addWidget(b);
        m_buttons.append(b);
        // The emoji is copied into each handler, as the loop variable is gone by the time of a
        // click. The button's new look comes back through refresh.
        connect(b, &QAbstractButton::clicked, this, [this, emoji] { m_social.react(emoji); });
    }
    rv->addWidget(wrap);
    m_voteButton = new QPushButton(QStringLiteral("🗳️ Votar la siguiente"), m_reactions);
    m_voteButton->setAccessibleName(QStringLiteral("Votar la siguiente"));
    m_voteButton->setFixedHeight(28);
    m_voteButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-size: 12px; background: rgba(142,68,173,0.35);"
        " border: none; border-radius: 8px; padding: 4px 10px; }"));
    connect(m_voteButton, &QPushButton::clicked, this, [this] { openPollDialog(); });
    rv->addWidget(m_voteButton, 0, Qt::AlignLeft);
    v->addWidget(m_reactions);
    m_poll = new SongPollCard(m_social, this);
    v->addWidget(m_poll);
    m_countdown = new RadioCountdownPanel(this);
    v->addWidget(m_countdown);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &SongSocialBar::refresh);
    m_tagsRetry.setInterval(2000);
    // While tags cannot be sent, asks again every 2 seconds and redraws the bar once they can.
    connect(&m_tagsRetry, &QTimer::timeout, this, [this] {
        if (m_social.canSendTags()) {
            m_tagsRetry.stop();
            refresh();
        }
    });
    connect(&m_social, &StateNotifier::changed, this, &SongSocialBar::refresh);
    connect(&m_app.radio().openChannel, &StateNotifier::changed, this, &SongSocialBar::refresh);
    connect(&m_app.liveDj(), &StateNotifier::changed, this, &SongSocialBar::refresh);
    // Who may launch a poll follows the user's rank in the radio's channel.
    m_app.irc().channelListeners.add(this, [this](const QString &key) {
        if (RadioProvider::isRadioChannel(key))
            refresh();
    });
    // m_window is still null here, so this first pass assumes a tall window; showEvent corrects
    // it.
    refresh();
}

// At most one dialog is open: a second call returns the existing one. Closing deletes it, which
// clears the QPointer and allows a new one. open() does not block, so the pointer is returned
// while the dialog is showing.
SongPollDialog *SongSocialBar::openPollDialog()
{
    if (m_dialog)
        return m_dialog;
    const auto &status = m_app.radioStatus().value().status;
    // The next song is passed as an empty string when there is no status or it names none.
    const QString next = status && status->playingNext ? *status->playingNext : QString();
    m_dialog = new SongPollDialog(m_social, next, window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
    return m_dialog;
}

// Derives every visible part from the current state, so it can be called from any signal and in
// any order.
void SongSocialBar::refresh()
{
    const SongSocialState &s = m_social.value();
    const bool tags = m_social.canSendTags();
    // start() on a running timer begins its interval anew. Without the isActive check, the
    // one-second refreshes of an open poll would keep the 2-second retry from ever firing.
    if (tags)
        m_tagsRetry.stop();
    else if (!m_tagsRetry.isActive())
        m_tagsRetry.start();
    const bool song = s.songKey.has_value();
    // Nothing without a song on the air: the reactions and the vote button are about it.
    m_reactions->setVisible(song);
    // The logo is fetched the first time the card is shown, not for a radio never opened.
    if (song && m_logo->shown() == StationLogo::Shown::nothing &&
        RadioProvider::isRadioChannel(m_app.radio().openChannel.value()))
        m_logo->load(QUrl(m_app.irc().network().radioLogoUrl));
    m_caption->setText(tags ? QStringLiteral("¿Qué te parece esta canción?")
                            : QStringLiteral("Reacciones no disponibles en esta conexión"));
    for (SongReactionButton *b : std::as_const(m_buttons)) {
        b->setState(m_social.reactionCount(b->emoji()), m_social.reactedByMe(b->emoji()),
                    tags && song);
    }
    // An ended poll still counts as one, so the button returns only after its result is put away.
    // It sits inside the song card and is hidden with it when no song is on.
    m_voteButton->setVisible(!s.poll && tags && m_social.canLaunchPoll(m_app.irc().nick()));
    m_poll->setVisible(s.poll.has_value());
    if (s.poll)
        m_poll->refresh(*s.poll);
    // The time left has to be redrawn each second while the poll is open. Once it has ended the
    // result is fixed and the timer stops.
    if (s.poll && !s.poll->ended) {
        if (!m_tick.isActive())
            m_tick.start();
    } else {
        m_tick.stop();
    }
    // On a short window the sidebar's channel list keeps the room the ring would take, and
    // the card keeps its caption and reactions whole without the logo above them.
    const bool roomy = !m_window || m_window->height() >= kCountdownMinWindowHeight;
    m_logo->setVisible(roomy);
    // A poll takes the ring's room while it shows: squeezed, its rows would overlap.
    m_countdown->setVisible(roomy && !s.poll &&
                            m_app.radio().openChannel.value().toLower() ==
                                QStringLiteral("#vexariaradio"));
}

// The bar may be placed in its final window only after construction, so the window is looked up on
// showing. If it has changed, the filter moves from the old one to the new one and the height is
// judged again.
void SongSocialBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
        refresh();
    }
}

bool SongSocialBar::eventFilter(QObject *watched, QEvent *event)
{
    // Refreshes only when the height crosses 680: 700 to 690 does nothing, 690 to 670 hides the
    // ring and logo. The window already has its new height when this event arrives, so refresh
    // reads the right value.
    if (watched == m_window && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if ((resize->size().height() >= kCountdownMinWindowHeight) !=
            (resize->oldSize().height() >= kCountdownMinWindowHeight))
            refresh();
    }
    // The event is passed on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
