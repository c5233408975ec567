/*
 * Shows one media item in a dialog that deletes itself when closed. The constructor picks one of
 * three paths by kind: a player with button and times for video and audio, an animated player for
 * a GIF, or a picture from the preview store. GIF frames and pictures are painted by the dialog
 * itself, under its child widgets; signals from their sources only update state and ask for a
 * repaint. Playback state, position and duration are held in members that the player's signals and
 * setPlaying() write and updateTimes() turns into text. The player may be missing, so its uses are
 * guarded.
 */
#include "media_viewer.h"

#include "services/media/media_player.h"
#include "state/app/app_state.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/message_media.h"
#include "ui/gif/animated_gif_player.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

bool silentMedia()
{
    // Read once and kept for the whole process, so the variable has to be set before the first
    // viewer opens.
    static const bool silent = qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1";
    return silent;
}

bool isWebAddress(const QString &url)
{
    const QUrl u(url);
    return u.isValid() && (u.scheme() == u"https" || u.scheme() == u"http");
}

} // namespace

MediaViewer::MediaViewer(AppState &app, const QString &url, int kind, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_url(url)
    , m_kind(kind)
    , m_back(new QToolButton(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("mediaViewer"));
    // Closing destroys the object, so it has to be created with new, and a pointer to it must not
    // be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind == MessageMedia::video   ? QStringLiteral("Video")
                   : kind == MessageMedia::audio ? QStringLiteral("Audio de voz")
                                                 : QStringLiteral("Imagen"));
    setAccessibleName(windowTitle());
    setStyleSheet(QStringLiteral("QDialog#mediaViewer { background: black; }"
                                 "QLabel { color: white; }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    m_back->setText(QStringLiteral("←  Atrás"));
    m_back->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back->setToolTip(QStringLiteral("Atrás"));
    m_back->setAccessibleName(QStringLiteral("Atrás"));
    m_back->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent;"
                                         " border: none; font-size: 15px; padding: 6px; }"));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, &QDialog::close);
    top->addWidget(m_back);
    top->addStretch(1);
    v->addLayout(top);

    m_status->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("mediaStatus"));

    const bool playable = kind == MessageMedia::video || kind == MessageMedia::audio;
    if (playable) {
        // m_player stays null for an address that is not http or https, and in silent mode. The
        // controls are built all the same.
        if (!silentMedia() && isWebAddress(url))
            m_player = new MediaPlayer(this);
        if (kind == MessageMedia::video) {
            // The module's video widget; a plain area where there is no player.
            m_video = m_player ? m_player->createVideoView(this) : nullptr;
            // Keeps the layout the same with and without a player: some widget takes the stretch
            // above the controls.
            if (!m_video)
                m_video = new QWidget(this);
            m_video->setAccessibleName(QStringLiteral("Video"));
            v->addWidget(m_video, 1);
        } else {
            auto *mic = new QLabel(QStringLiteral("🎤  Audio de voz"), this);
            mic->setAlignment(Qt::AlignCenter);
            QFont f = mic->font();
            f.setPointSize(18);
            mic->setFont(f);
            v->addStretch(1);
            v->addWidget(mic);
        }
        v->addWidget(m_status);
        auto *bar = new QHBoxLayout;
        bar->addStretch(1);
        m_play = new QPushButton(this);
        m_play->setObjectName(QStringLiteral("mediaPlay"));
        m_play->setMinimumSize(56, 56);
        m_play->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #2196F3;"
                                             " border-radius: 28px; font-size: 20px; }"));
        connect(m_play, &QPushButton::clicked, this, &MediaViewer::togglePlay);
        bar->addWidget(m_play);
        m_times = new QLabel(this);
        m_times->setObjectName(QStringLiteral("mediaTimes"));
        m_times->setAccessibleName(QStringLiteral("Tiempo"));
        bar->addWidget(m_times);
        bar->addStretch(1);
        v->addLayout(bar);
        if (kind == MessageMedia::audio)
            v->addStretch(1);
        if (m_player) {
            // The handlers are connected before setSource() below, so a signal sent while the
            // source is being set is not missed.
            connect(m_player, &MediaPlayer::playbackStateChanged, this,
                    [this](MediaPlayer::State s) {
                        m_playing = s == MediaPlayer::State::playing;
                        updateTimes();
                    });
            connect(m_player, &MediaPlayer::durationChanged, this, [this](qint64 d) {
                m_duration = d;
                updateTimes();
            });
            connect(m_player, &MediaPlayer::positionChanged, this, [this](qint64 p) {
                m_position = p;
                updateTimes();
            });
            connect(m_player, &MediaPlayer::errorOccurred, this, [this](const QString &text) {
                m_status->setText(QStringLiteral("No se pudo reproducir: ") + text);
                // After an error the button offers play again, whether or not the player also
                // reports a change of state.
                m_playing = false;
                updateTimes();
            });
            m_player->setSource(QUrl(url));
        } else if (!isWebAddress(url)) {
            m_status->setText(QStringLiteral("Dirección no válida"));
            // The disabled button is also what keeps this case from playing: setPlaying() below
            // gets false, and togglePlay() returns early.
            m_play->setEnabled(false);
            m_play->setToolTip(QStringLiteral("Solo se reproducen direcciones http o https"));
        }
        updateTimes();
        // Playback starts by itself as the viewer opens. In silent mode the button is enabled too,
        // so m_playing turns true with no player behind it.
        setPlaying(m_play->isEnabled());
    } else {
        v->addStretch(1);
        v->addWidget(m_status);
        v->addStretch(1);
        if (kind == MessageMedia::gif) {
            m_gif = new AnimatedGifPlayer(&app.guardedFetcher(), this);
            m_gif->setSize(1600.0 / 3);
            connect(m_gif, &AnimatedGifPlayer::frameChanged, this, qOverload<>(&QWidget::update));
            // The text follows the failed state both ways: it is cleared when the player no longer
            // reports a failure.
            connect(m_gif, &AnimatedGifPlayer::failedChanged, this, [this] {
                m_status->setText(m_gif->failed() ? QStringLiteral("🖼 Imagen no disponible")
                                                  : QString());
            });
            m_gif->setSource(url);
            m_gif->setShown(true);
        } else {
            LinkPreviewStore &store = app.linkPreviews();
            // Copies the store's present state for this address into the viewer. Status none
            // counts as failed, loading shows a waiting text, and otherwise the label is emptied
            // so that it doesn't cover the picture.
            auto take = [this, &store] {
                const LinkPreviewStore::Picture pic = store.picture(m_url);
                m_picture = pic.image;
                m_pictureFailed = pic.status == LinkPreviewStore::Status::none;
                m_status->setText(m_pictureFailed ? QStringLiteral("🖼 Imagen no disponible")
                                  : pic.status == LinkPreviewStore::Status::loading
                                      ? QStringLiteral("Cargando imagen...")
                                      : QString());
                update();
            };
            connect(&store, &LinkPreviewStore::changed, this, [this, take](const QString &link) {
                // The store's signal is for all links, so changes to other pictures are passed
                // over.
                if (link == m_url)
                    take();
            });
            // The first look, for a picture the store may already have. It comes after the
            // connection, so a later arrival runs take() again.
            take();
        }
    }
}

MediaViewer::~MediaViewer()
{
    // Stopped here, while the button and labels that the player's signal handlers write to still
    // exist; the base class destroys the child widgets after this body.
    if (m_player)
        m_player->stop();
}

void MediaViewer::togglePlay()
{
    // Does nothing for a picture or GIF, which have no button, and for an address that can't be
    // played.
    if (!m_play || !m_play->isEnabled())
        return;
    setPlaying(!m_playing);
}

void MediaViewer::setPlaying(bool on)
{
    if (m_player) {
        if (on)
            m_player->play();
        else
            m_player->pause();
    }
    // Set at once without waiting for the player's signal, so the button reacts immediately and
    // also works with no player. A state the player reports later overwrites it.
    m_playing = on;
    updateTimes();
}

QString MediaViewer::timesText() const
{
    return m_times ? m_times->text() : QString();
}

void MediaViewer::updateTimes()
{
    // Pictures and GIFs have neither the button nor the times label.
    if (!m_play)
        return;
    // Symbol, tooltip and accessible name tell what a click will do, not what is going on.
    m_play->setText(m_playing ? QStringLiteral("⏸") : QStringLiteral("▶"));
    m_play->setToolTip(m_playing ? QStringLiteral("Pausar") : QStringLiteral("Reproducir"));
    m_play->setAccessibleName(m_play->toolTip());
    m_times->setText(MessageMedia::playbackText(m_position, m_duration));
}

QRectF MediaViewer::pictureRect(const QSize &picture) const
{
    // Leaves 56 pixels above for the back button's row and 12 on the other sides. In a window of
    // 1024 x 668 the area is 1000 x 600; a picture of 2000 x 1000 becomes 1000 x 500 at zoom 1,
    // placed at (12, 106). A larger zoom grows it around the same centre and past the area.
    const QRectF area = rect().adjusted(12, 56, -12, -12);
    if (picture.isEmpty() || area.isEmpty())
        return {};
    QSizeF size = QSizeF(picture).scaled(area.size(), Qt::KeepAspectRatio) * m_zoom;
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void MediaViewer::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // The black has to be laid down first, as the picture usually leaves bars beside it or above
    // and below.
    p.fillRect(rect(), Qt::black);
    const QImage &image = m_gif ? m_gif->frame() : m_picture;
    if (image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(image.size()), image);
}

void MediaViewer::wheelEvent(QWheelEvent *event)
{
    const QImage &image = m_gif ? m_gif->frame() : m_picture;
    // With no frame or picture yet there is nothing to zoom, and the event gets its default
    // handling.
    if (image.isNull())
        return QDialog::wheelEvent(event);
    // From contained up to twice the size that covers the window.
    const QSizeF contained = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
    // For a 2000 x 1000 image in a 1000 x 800 window, contained is 1000 x 500 and covered is 1600
    // x 800, so the limit is 2 * 1600 / 1000 = 3.2.
    const QSizeF covered = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const double most = contained.width() > 0 ? 2.0 * covered.width() / contained.width() : 1.0;
    const double step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    // The limit is worked out anew on each event, so after a resize the next wheel step also
    // brings an older zoom back into range.
    m_zoom = std::clamp(m_zoom * step, 1.0, std::max(1.0, most));
    update();
    event->accept();
}

void MediaViewer::keyPressEvent(QKeyEvent *event)
{
    // Space gets here when no focused button has used it for its own click.
    if (event->key() == Qt::Key_Space && m_play) {
        togglePlay();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MediaViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The picture's place is computed from the window's size while painting, so a resize needs no
    // more than a repaint.
    update();
}
