/*
 * Shows one call in its own window and turns clicks into calls on MediaCallState, which holds the
 * call's real state. Each changed signal runs refresh(), which picks the page, redresses the
 * buttons and lets rebuildGrid() replace the tiles if the participants differ. Camera pictures
 * take a shorter path: videoChanged leads to showVideoOf(), which hands the new bytes to the
 * matching tile without touching the grid. Tiles hold a copy of their participant and are never
 * updated with a new one, only replaced. The connection starts once, from the event loop after the
 * first show, and both closing and destroying the window leave the call.
 */
#include "screens/rooms/media_call_screen.h"

#include "screens/composer/composer_icons.h"
#include "ui/drawn_icon.h"
#include "ui/motion/spinner.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

const QColor kMutedRed(0xE5, 0x39, 0x35);

// The glyph, struck through when off.
QPixmap switchIcon(ComposerIcons::Glyph glyph, bool on, const QColor &colour, int size, qreal dpr)
{
    // The stroke runs from 15% to 85% of the side and is a tenth of it thick, but at least 2: a 26
    // px icon gets 2.6, a 14 px one gets 2 instead of 1.4.
    QPixmap pixmap = ComposerIcons::pixmap(glyph, colour, size, dpr);
    if (on)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, qMax(2.0, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.15, size * 0.15), QPointF(size * 0.85, size * 0.85));
    return pixmap;
}

// A handset lying down: the hang-up sign.
QPixmap hangUpIcon(const QColor &colour, int size, qreal dpr)
{
    // At ratio 2 a 26 px icon gets a 52 x 52 bitmap, while the painter goes on working in units of
    // 26. The bitmap has to be filled first because a new QPixmap holds undefined content.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal w = size, h = size;
    // The outline runs along the outer arch from left to right, round the right end piece, back
    // along the flatter inner arch and round the left end. The points are fractions of the size,
    // so the shape scales with it.
    path.moveTo(w * 0.08, h * 0.62);
    path.cubicTo(w * 0.08, h * 0.30, w * 0.92, h * 0.30, w * 0.92, h * 0.62);
    path.lineTo(w * 0.72, h * 0.70);
    path.lineTo(w * 0.66, h * 0.52);
    path.cubicTo(w * 0.56, h * 0.47, w * 0.44, h * 0.47, w * 0.34, h * 0.52);
    path.lineTo(w * 0.28, h * 0.70);
    path.closeSubpath();
    p.fillPath(path, colour);
    return pixmap;
}

// A red disc with a white "!" whose font height is two thirds of the side, 32 px for the 48 px
// sign on the error page.
QPixmap errorIcon(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kMutedRed);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, size, size));
    QFont f;
    f.setBold(true);
    f.setPixelSize(size * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("!"));
    return pixmap;
}

// A control's icon, drawn anew for each pixel ratio it shows at.
QIcon controlIcon(std::function<QPixmap(qreal)> draw)
{
    // The drawing function is moved into the callback, so it has to own what it uses: callers
    // capture by value, since a reference to their locals would dangle once they return. The 26
    // here matches the icon size set in controlButton().
    return drawnIcon(26, [draw = std::move(draw)](QIcon &into, qreal dpr) {
        into.addPixmap(draw(dpr));
    });
}

// Gives the bar's buttons their common look. Text, icon and click handling are left to the caller,
// and the parent owns the button.
QToolButton *controlButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(26, 26));
    // Room for the longest label ("Parar video").
    b->setMinimumWidth(110);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { color: rgba(255,255,255,179); font-size: 11pt; border: none;"
        " background: rgba(255,255,255,28); border-radius: 14px; padding: 8px 12px; }"
        "QToolButton:hover { background: rgba(255,255,255,48); }"
        "QToolButton:disabled { color: rgba(255,255,255,80); }"));
    return b;
}

} // namespace

ParticipantTile::ParticipantTile(const MediaParticipant &participant, bool showsVideo,
                                 QWidget *parent)
    : QWidget(parent)
    , m_participant(participant)
    , m_video(showsVideo)
{
    // For a local, muted participant named Ana with the camera on this gives "Ana (tú), micrófono
    // silenciado, cámara activa". The three values are filled in by one arg() call, so a "%1"
    // inside a name stays as typed. The text is set only here, which is enough because a changed
    // participant gets a new tile.
    const QString name = MediaCallState::displayName(participant);
    setAccessibleName(
        QStringLiteral("%1%2%3").arg(name.isEmpty() ? QStringLiteral("Participante") : name,
                                     participant.local ? QStringLiteral(" (tú)") : QString(),
                                     participant.muted ? QStringLiteral(", micrófono silenciado")
                                                       : QStringLiteral(", micrófono activo")) +
        (showsVideo ? QStringLiteral(", cámara activa") : QString()));
    setMinimumSize(160, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ParticipantTile::setPicture(const QByteArray &jpeg)
{
    // Empty bytes remove the picture and bring the avatar back. A tile built without video stores
    // a picture too, but showsPicture() keeps it from being drawn.
    if (jpeg.isEmpty())
        m_picture = QImage();
    else if (!m_picture.loadFromData(jpeg, "JPEG"))
        return; // a damaged picture: the last good one stays
    update();
}

void ParticipantTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px outline on whole pixels; on the bare edge, half of it
    // would fall outside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    // Black goes behind a camera picture because the fitted picture can leave bars at its sides or
    // above and below.
    p.setBrush(showsPicture() ? QColor(Qt::black) : QColor(0x1E, 0x1E, 0x24));
    p.drawRoundedRect(frame, 14, 14);

    const QString name = MediaCallState::displayName(m_participant);
    if (showsPicture()) {
        // The camera fills the tile, fitted inside it, under the label strip.
        QPainterPath clip;
        clip.addRoundedRect(frame, 14, 14);
        // The clip cuts the picture's corners to the tile's rounding. It is undone by restore()
        // before the label strip is painted.
        p.save();
        p.setClipPath(clip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // In a 260 x 200 frame a 640 x 480 picture becomes 260 x 195, with 2.5 px of black above
        // and below.
        const QSizeF size = QSizeF(m_picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(frame.center().x() - size.width() / 2,
                           frame.center().y() - size.height() / 2, size.width(), size.height()),
                    m_picture);
        p.restore();
        paintLabelStrip(p, name);
        return;
    }
    // The avatar: the initial in a circle of radius 34, the name and the muted sign below.
    const QPointF centre(width() / 2.0, height() / 2.0 - 24);
    // The circle's centre sits 24 px above the middle to leave room for the name. In a tile 200 px
    // high it is at 76, so the circle spans 42 to 110 and the name starts at 118.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5C, 0x6B, 0xC0));
    p.drawEllipse(centre, 34, 34);
    QFont initial = font();
    initial.setBold(true);
    initial.setPixelSize(26);
    p.setFont(initial);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 34, centre.y() - 34, 68, 68), Qt::AlignCenter,
               MediaCallState::initialOf(m_participant));

    QFont nameFont = font();
    nameFont.setPixelSize(15);
    p.setFont(nameFont);
    const QFontMetrics fm(nameFont);
    // The name keeps 20 px free on each side, and a muted one gives up 24 more for the sign: a 260
    // px wide tile leaves 220 px, or 196 when muted. The text is shortened to twice that width
    // because it may wrap onto two lines.
    const int nameWidth = qMax(40, width() - 40);
    const int iconSpace = m_participant.muted ? 24 : 0;
    const QString shown = fm.elidedText(name, Qt::ElideRight, (nameWidth - iconSpace) * 2);
    const QRect nameRect(20, int(centre.y() + 42), nameWidth - iconSpace, fm.height() * 2);
    p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    if (m_participant.muted) {
        const QPixmap off = switchIcon(ComposerIcons::Glyph::microphone, false, kMutedRed, 18,
                                       devicePixelRatioF());
        // Measures the text as it was wrapped and centred, so that the sign follows its real right
        // edge and not that of the whole rectangle. The 6 px gap and the 18 px sign use up the 24
        // px kept free above.
        const QRect used = fm.boundingRect(nameRect, Qt::AlignHCenter | Qt::TextWordWrap, shown);
        p.drawPixmap(used.right() + 6, used.top(), off);
    }

    // The camera is on and its first picture is on its way: its sign in the top right corner.
    if (m_video) {
        p.drawPixmap(width() - 8 - 18, 8,
                     ComposerIcons::pixmap(ComposerIcons::Glyph::videoCamera, Qt::white, 18,
                                           devicePixelRatioF()));
    }
    paintLabelStrip(p, name);
}

// Painted last in both looks of the tile, so it lies over the camera picture or the avatar. It
// sets its own pen, brush and font and does not put the old ones back.
void ParticipantTile::paintLabelStrip(QPainter &p, const QString &name)
{
    // Bottom left: microphone and name.
    QFont small = font();
    small.setPixelSize(12);
    const QFontMetrics sm(small);
    // At most two lines of at most 120 px.
    const QString label = sm.elidedText(name, Qt::ElideRight, 2 * 120 - 8);
    // Wrapping anywhere lets a long name without spaces break onto the second line.
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere;
    // The measured rectangle can outgrow the one it was given, so it is cut back to 120 px by two
    // lines before the strip is sized from it.
    const QRect text = sm.boundingRect(QRect(0, 0, 120, 2 * sm.height()), flags, label)
                           .intersected(QRect(0, 0, 120, 2 * sm.height()));
    // Left padding, microphone, gap, text and right padding: a 60 px wide text makes a 94 px
    // strip. The first three add up to the 26 px at which the text is drawn below, so the two have
    // to change together.
    const int stripWidth = 8 + 14 + 4 + text.width() + 8;
    // At least one line high, so an empty name still leaves room for the microphone.
    const int stripHeight = std::max(text.height(), sm.height()) + 8;
    const QRectF strip(8, height() - 8 - stripHeight, stripWidth, stripHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawRoundedRect(strip, 8, 8);
    // The second argument means "on", hence the negation: a muted microphone is red and struck
    // through, an open one plain white.
    const QPixmap mic = switchIcon(ComposerIcons::Glyph::microphone, !m_participant.muted,
                                   m_participant.muted ? kMutedRed : QColor(Qt::white), 14,
                                   devicePixelRatioF());
    p.drawPixmap(QPointF(strip.left() + 8, strip.center().y() - 7), mic);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(QRectF(strip.left() + 26, strip.top() + 4, 120, stripHeight - 8), flags, label);
}

// Qt::Window gives the screen a window of its own even when it has a parent. The state object is
// created first because the title and the buttons set up below already read from it.
MediaCallScreen::MediaCallScreen(MediaRoomSource *media, CallRequest request, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_state(new MediaCallState(media, std::move(request), this))
{
    // A QWidget subclass paints a style sheet background only with this attribute set. The object
    // name is what the sheet's selector matches, which keeps the black off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("mediaCallScreen"));
    setStyleSheet(QStringLiteral("#mediaCallScreen { background: black; }"
                                 "QLabel { color: white; }"));
    setWindowTitle(m_state->title());
    setAccessibleName(m_state->title());
    resize(900, 640);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new QLabel(m_state->title(), this);
    m_title->setStyleSheet(QStringLiteral("QLabel { font-size: 16pt; font-weight: 600;"
                                          " padding: 12px 16px; background: #121212; }"));
    m_title->setAccessibleName(m_state->title());
    // A long room name ends in an ellipsis rather than holding the window wide.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    // Connecting.
    auto *waiting = new QWidget(m_body);
    auto *waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->addStretch();
    m_spinner = new SpinnerWidget(36, waiting);
    m_spinner->setColour(Qt::white);
    waitingColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_status = new QLabel(QStringLiteral("Conectando..."), waiting);
    m_status->setAlignment(Qt::AlignCenter);
    waitingColumn->addWidget(m_status);
    waitingColumn->addStretch();
    // refresh() selects pages by index, so the order of the addWidget() calls on m_body matters: 0
    // is connecting, 1 the error, 2 the participants.
    m_body->addWidget(waiting);

    // The error.
    auto *failed = new QWidget(m_body);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch();
    auto *icon = new QLabel(failed);
    icon->setPixmap(errorIcon(48, icon->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QStringLiteral("Error"));
    failedColumn->addWidget(icon);
    m_errorText = new QLabel(failed);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("QLabel { font-size: 13pt; padding: 8px; }"));
    failedColumn->addWidget(m_errorText);
    auto *failedButtons = new QHBoxLayout;
    failedButtons->addStretch();
    m_close = new QPushButton(QStringLiteral("Cerrar"), failed);
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_retry = new QPushButton(QStringLiteral("Reintentar"), failed);
    m_retry->setAccessibleName(QStringLiteral("Reintentar"));
    m_retry->setDefault(true);
    failedButtons->addWidget(m_close);
    failedButtons->addWidget(m_retry);
    failedButtons->addStretch();
    failedColumn->addLayout(failedButtons);
    failedColumn->addStretch();
    m_body->addWidget(failed);

    // The participants.
    m_grid = new QWidget(m_body);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(12, 12, 12, 12);
    m_gridLayout->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("Sin participantes"), m_grid);
    m_empty->setAlignment(Qt::AlignCenter);
    // Shares cell (0, 0) with the first tile; rebuildGrid() hides it as soon as there is somebody
    // to show.
    m_gridLayout->addWidget(m_empty, 0, 0);
    m_body->addWidget(m_grid);

    // The control bar.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("callControlBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#callControlBar { background: rgba(0,0,0,221); }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(18);
    row->addStretch();
    m_mic = controlButton(bar);
    m_camera = controlButton(bar);
    m_leave = controlButton(bar);
    m_leave->setText(QStringLiteral("Salir"));
    m_leave->setIcon(controlIcon([](qreal dpr) { return hangUpIcon(kMutedRed, 26, dpr); }));
    m_leave->setAccessibleName(QStringLiteral("Salir de la llamada"));
    m_leave->setToolTip(QStringLiteral("Salir de la llamada"));
    row->addWidget(m_mic);
    row->addWidget(m_camera);
    row->addWidget(m_leave);
    row->addStretch();
    column->addWidget(bar);
    // Decided once for the life of the window; refresh() changes whether these buttons are
    // enabled, not whether they are visible.
    m_mic->setVisible(m_state->showsMicrophone());
    m_camera->setVisible(m_state->showsCamera());

    connect(m_mic, &QToolButton::clicked, this, [this] { m_state->toggleMicrophone(); });
    connect(m_camera, &QToolButton::clicked, this, [this] { m_state->toggleCamera(); });
    // The button passes true, whereas closing or destroying the window passes false, as the window
    // is then already going away.
    connect(m_leave, &QToolButton::clicked, this, [this] { m_state->leave(true); });
    // Retrying calls connectRoom() directly, since start() does nothing after its first run.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state->connectRoom(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_state, &MediaCallState::changed, this, &MediaCallScreen::refresh);
    connect(m_state, &MediaCallState::left, this, &MediaCallScreen::left);
    connect(m_state, &MediaCallState::videoChanged, this, &MediaCallScreen::showVideoOf);
    connect(m_state, &MediaCallState::closeRequested, this, &QWidget::close);
    // Fills in the button texts, icons and starting page, which are otherwise set only when the
    // state reports a change.
    refresh();
}

// The state is a child of this widget and is deleted later, by the QObject destructor, so it can
// still be used here. After a normal close this is a further call to leave(), which therefore has
// to accept being called again.
MediaCallScreen::~MediaCallScreen()
{
    // Disposing the screen leaves without closing anything.
    m_state->leave(false);
}

void MediaCallScreen::start()
{
    if (m_started)
        return;
    // Set before connecting, so a call that comes back in while connectRoom() runs finds the work
    // already begun.
    m_started = true;
    m_state->connectRoom();
}

void MediaCallScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A zero timer runs start() once control is back in the event loop, and it is dropped if the
    // screen is destroyed first. Showing the window twice before then queues two calls, of which
    // the second returns at once.
    if (!m_started)
        QTimer::singleShot(0, this, &MediaCallScreen::start);
}

void MediaCallScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QMargins margins = m_title->contentsMargins();
    // Shortens the full title from the state, not the label's present text; otherwise a title cut
    // in a narrow window could not grow back. The 32 covers the 16 px side paddings of the label's
    // style: 900 px with no margins leaves 868 for text.
    m_title->setText(m_title->fontMetrics().elidedText(m_state->title(), Qt::ElideRight,
                                                       m_title->width() - margins.left() -
                                                           margins.right() - 32));
}

void MediaCallScreen::closeEvent(QCloseEvent *event)
{
    m_state->leave(false);
    QWidget::closeEvent(event);
}

// The tiles are looked up among the grid's children instead of being kept in a second list, so a
// deleted tile drops out by itself.
QList<ParticipantTile *> MediaCallScreen::tiles() const
{
    return m_grid->findChildren<ParticipantTile *>(Qt::FindDirectChildrenOnly);
}

void MediaCallScreen::refresh()
{
    // The microphone and camera can be used only while this holds: not connecting, no error and
    // not left.
    const bool connected = !m_state->connecting() && m_state->error().isEmpty() &&
                           !m_state->hasLeft();
    // A call that has been left no longer shows the spinner, even if it was still connecting: it
    // falls through to the error if there is one, else to the participants.
    if (m_state->connecting() && !m_state->hasLeft())
        m_body->setCurrentIndex(0);
    else if (!m_state->error().isEmpty())
        m_body->setCurrentIndex(1);
    else
        m_body->setCurrentIndex(2);
    m_errorText->setText(m_state->error());

    const QString why = connected ? QString() : QStringLiteral("Disponible al conectar a la sala");
    const QColor white(Qt::white);
    m_mic->setText(m_state->micOn() ? QStringLiteral("Silenciar") : QStringLiteral("Activar"));
    // Both values are copied into the function, as it can be called after refresh() has returned.
    m_mic->setIcon(controlIcon([on = m_state->micOn(), white](qreal dpr) {
        return switchIcon(ComposerIcons::Glyph::microphone, on, white, 26, dpr);
    }));
    m_mic->setAccessibleName(m_state->micOn() ? QStringLiteral("Silenciar el micrófono")
                                              : QStringLiteral("Activar el micrófono"));
    m_mic->setToolTip(connected ? m_mic->accessibleName() : why);
    m_mic->setEnabled(connected);
    m_camera->setText(m_state->camOn() ? QStringLiteral("Parar video") : QStringLiteral("Video"));
    m_camera->setIcon(controlIcon([on = m_state->camOn(), white](qreal dpr) {
        return switchIcon(ComposerIcons::Glyph::videoCamera, on, white, 26, dpr);
    }));
    m_camera->setAccessibleName(m_state->camOn() ? QStringLiteral("Parar el video")
                                                 : QStringLiteral("Activar el video"));
    m_camera->setToolTip(connected ? m_camera->accessibleName() : why);
    m_camera->setEnabled(connected);
    // Stays usable while connecting and after an error, so the user can leave without ever being
    // connected.
    m_leave->setEnabled(!m_state->hasLeft());
    rebuildGrid();
}

void MediaCallScreen::rebuildGrid()
{
    const QList<MediaParticipant> people = m_state->participants();
    // refresh() also runs for changes that do not concern the participants, and then the tiles
    // stay. The second test asks that tiles exist exactly when people do. At the first call both
    // lists are empty, so it returns here and "Sin participantes" stays in view.
    if (people == m_shown && !tiles().isEmpty() == !people.isEmpty())
        return;
    m_shown = people;
    for (ParticipantTile *tile : tiles()) {
        m_gridLayout->removeWidget(tile);
        // Deleted at once, not with deleteLater(), so that tiles() does not find old tiles next to
        // the new ones. The loop walks a list of its own, which the deletion does not alter.
        delete tile;
    }
    m_empty->setVisible(people.isEmpty());
    // Used as a divisor below, so it has to be at least 1 whenever there are participants.
    m_columns = MediaCallState::columnsFor(int(people.size()));
    for (qsizetype i = 0; i < people.size(); ++i) {
        auto *tile = new ParticipantTile(people[i], m_state->showsVideoOf(people[i]), m_grid);
        // Hands over the picture the state already has, so a rebuilt tile need not wait for the
        // next videoChanged to show it.
        tile->setPicture(m_state->videoOf(people[i]));
        // Fills the rows from left to right: with 3 columns, index 4 lands in row 1, column 1.
        m_gridLayout->addWidget(tile, int(i) / m_columns, int(i) % m_columns);
        tile->show();
    }
}

void MediaCallScreen::showVideoOf(const QString &identity)
{
    // Each tile with this identity is updated, and an identity without a tile is ignored;
    // rebuildGrid() fetches its picture if a tile is made for it later.
    for (ParticipantTile *tile : tiles()) {
        if (tile->participant().identity == identity)
            tile->setPicture(m_state->videoOf(tile->participant()));
    }
}
