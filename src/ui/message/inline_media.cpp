/*
 * Serves GIFs, video posters and one audio track to code that paints messages without a widget per
 * item. A paint call looks its URL up in one shared registry, notes where it drew and starts
 * whatever loading is needed; when a frame, poster or audio state arrives, the noted places are
 * repainted and the paint call finds it. Places are used up by each repaint and noted again by the
 * next paint. Until install() has given a living context, neither GIFs nor posters are loaded.
 */
#include "ui/message/inline_media.h"

#include "services/media/media_player.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/message/message_media_body.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace InlineMedia {

namespace {

bool silentMedia()
{
    // Read once per process, so the variable has to be set before the first call.
    static const bool silent = qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1";
    return silent;
}

// Where something was painted, by widget, so that a change repaints only there.
using Places = QHash<QWidget *, QPair<QPointer<QWidget>, QRect>>;

void notePlace(Places &places, QPainter &painter, const QRectF &rect)
{
    QPaintDevice *device = painter.device();
    // A painter on a pixmap or image has no widget to update later, so nothing is noted.
    if (!device || device->devType() != QInternal::Widget)
        return;
    auto *widget = static_cast<QWidget *>(device);
    // Painter coordinates are mapped through the transform, and a pixel is added on each side for
    // smoothed edges: an untransformed 40 × 40 at (10, 10) becomes 42 × 42 at (9, 9).
    const QRect r = painter.transform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1);
    auto it = places.find(widget);
    if (it == places.end())
        places.insert(widget, {QPointer<QWidget>(widget), r});
    else
        it->second = it->second.united(r);
}

void repaint(Places &places)
{
    // Emptied before the updates, so places that are no longer painted drop out by themselves.
    const Places was = std::exchange(places, {});
    for (const auto &[widget, rect] : was) {
        if (widget && widget->isVisible())
            widget->update(rect);
    }
}

struct Gif
{
    AnimatedGifPlayer *player = nullptr;
    Places places;
};

class Registry : public QObject
{
public:
    using QObject::QObject;
    GuardedFetcher *fetcher = nullptr;
    QPointer<QObject> context;
    QHash<QString, Gif> gifs;

    // Posters: one video player opens each wanted video in turn, muted, up to its first frame.
    QHash<QString, QImage> posters;
    QStringList posterQueue;
    QString posterUrl;
    MediaPlayer *posterPlayer = nullptr;
    QHash<QString, Places> posterPlaces;

    MediaPlayer *player = nullptr;
    QString audioUrl;
    AudioState audio;
    Places audioPlaces;

    void clear()
    {
        // A player blocks its own signals while it is destroyed, so the frame handler does not run
        // against this hash during the loop.
        for (Gif &g : gifs)
            delete g.player;
        gifs.clear();
        posters.clear();
        posterQueue.clear();
        // Cleared before the stop: a frame or error that still arrives then finds no poster wanted
        // and is ignored.
        posterUrl.clear();
        if (posterPlayer)
            posterPlayer->stop();
        if (player)
            player->stop();
        audioUrl.clear();
        // Reset after the stop, because the player's handlers write to this state.
        audio = {};
        repaint(audioPlaces);
    }

    // The pointer leads into the hash and holds only until an entry is added or removed. Null
    // means not installed, or that the limit is reached with every player still marked as shown.
    Gif *gifFor(const QString &url)
    {
        if (auto it = gifs.find(url); it != gifs.end())
            return &*it;
        if (!context || !fetcher)
            return nullptr;
        // Bounded: GIFs not painted lately go first.
        if (!makeRoomForPlayer(gifs, kMaxGifs))
            return nullptr;
        Gif g;
        g.player = new AnimatedGifPlayer(fetcher, this);
        // Decoded at 1200 px wide at most: three times the 400 set here.
        g.player->setSize(400);
        connect(g.player, &AnimatedGifPlayer::frameChanged, this, [this, url] {
            // Looked up by URL each time, as entries can move or go while the player runs.
            auto it = gifs.find(url);
            if (it == gifs.end())
                return;
            // Shown again only once painted again.
            it->player->setShown(false);
            repaint(it->places);
        });
        g.player->setSource(url);
        return &*gifs.insert(url, std::move(g));
    }

    void changedAudio() { repaint(audioPlaces); }

    void wantPoster(const QString &url)
    {
        if (silentMedia() || !context || posters.contains(url) || posterUrl == url ||
            posterQueue.contains(url))
            return;
        // A request over the limit is dropped, but its place stays noted and a later paint asks
        // again.
        if (posterQueue.size() >= kMaxPosters)
            return;
        posterQueue.append(url);
        nextPoster();
    }

    void nextPoster()
    {
        // A non-empty posterUrl marks the player as busy, which keeps the queue to one video at a
        // time.
        if (!posterUrl.isEmpty() || posterQueue.isEmpty())
            return;
        posterUrl = posterQueue.takeFirst();
        if (!posterPlayer) {
            posterPlayer = new MediaPlayer(this);
            posterPlayer->sendFrames();
            connect(posterPlayer, &MediaPlayer::videoFrameChanged, this, [this](QImage image) {
                if (posterUrl.isEmpty())
                    return;
                // Limits what a kept poster takes: a 1200 × 800 frame is stored as 600 × 400.
                if (image.width() > 600)
                    image = image.scaledToWidth(600, Qt::SmoothTransformation);
                donePoster(image);
            });
            connect(posterPlayer, &MediaPlayer::errorOccurred, this,
                    [this] { donePoster(QImage()); });
        }
        posterPlayer->setSource(QUrl(posterUrl));
        posterPlayer->play();
        // A video that gives no frame in time does not hold up the others.
        QTimer::singleShot(kPosterTimeoutMs, this, [this, url = posterUrl] {
            // A timer left from a video that has already finished finds another URL, or none, and
            // does nothing.
            if (posterUrl == url)
                donePoster(QImage());
        });
    }

    // A failed video keeps an empty poster: it is not asked for again.
    void donePoster(const QImage &image)
    {
        // Taking the URL out first makes this run once per video, whichever of frame, error or
        // timeout comes first.
        const QString url = std::exchange(posterUrl, {});
        if (url.isEmpty())
            return;
        // At the limit all posters go at once; those still on screen are fetched again when next
        // painted.
        if (posters.size() >= kMaxPosters)
            posters.clear();
        posters.insert(url, image);
        // Stopped from the event loop: not from inside the sink's own signal.
        QTimer::singleShot(0, this, [this] {
            // A paint may have started the next video before this runs; posterUrl is then set and
            // that video must not be stopped.
            if (posterPlayer && posterUrl.isEmpty())
                posterPlayer->stop();
            nextPoster();
        });
        auto places = posterPlaces.take(url);
        repaint(places);
    }

    // Made on first use. Its handlers are the only writers of position and duration, and each
    // repaints the noted audio places.
    MediaPlayer *mediaPlayer()
    {
        if (player)
            return player;
        player = new MediaPlayer(this);
        connect(player, &MediaPlayer::playbackStateChanged, this, [this](MediaPlayer::State s) {
            audio.playing = s == MediaPlayer::State::playing;
            audio.loading = false;
            changedAudio();
        });
        connect(player, &MediaPlayer::durationChanged, this, [this](qint64 d) {
            audio.durationMs = d;
            changedAudio();
        });
        connect(player, &MediaPlayer::positionChanged, this, [this](qint64 p) {
            audio.positionMs = p;
            changedAudio();
        });
        connect(player, &MediaPlayer::errorOccurred, this, [this] {
            audio.loading = false;
            audio.playing = false;
            changedAudio();
        });
        return player;
    }

    // One track at a time. A first press sets loading and calls play(); the player's state change
    // then clears loading and sets playing, so the next press pauses. A press on another URL stops
    // the old track and starts from a blank state, even when the old one was still loading.
    void toggle(const QString &url)
    {
        if (url != audioUrl) {
            if (player)
                player->stop();
            audioUrl = url;
            audio = {};
        }
        if (audio.loading)
            return;
        if (silentMedia()) {
            audio.playing = !audio.playing;
            changedAudio();
            return;
        }
        MediaPlayer *p = mediaPlayer();
        if (audio.playing) {
            p->pause();
            return;
        }
        // Left alone for the same URL, so a paused track resumes where it was.
        if (p->source() != QUrl(url))
            p->setSource(QUrl(url));
        // Set before play(), so a state change signalled from inside that call is not overwritten.
        audio.loading = true;
        changedAudio();
        p->play();
    }
};

Registry &registry()
{
    static QPointer<Registry> r;
    // The registry belongs to the application object and goes with it; a later call then makes a
    // new one.
    if (!r)
        r = new Registry(QCoreApplication::instance());
    return *r;
}

} // namespace

void install(GuardedFetcher *fetcher, QObject *context)
{
    Registry &r = registry();
    r.clear();
    r.fetcher = fetcher;
    r.context = context;
    QObject::connect(context, &QObject::destroyed, &r, [] {
        Registry &reg = registry();
        reg.clear();
        reg.fetcher = nullptr;
    });
}

bool paintGif(QPainter &painter, const QRectF &rect, const QString &url, qreal radius)
{
    Gif *g = registry().gifFor(url);
    if (!g)
        return false;
    // Noted before the frame is checked, so the arrival of the first frame repaints this spot.
    notePlace(g->places, painter, rect);
    // Pairs with the frame handler, which turns it off: only a GIF painted again after its last
    // frame goes on to the next.
    g->player->setShown(true);
    const QImage &frame = g->player->frame();
    if (frame.isNull())
        return false;
    const QSizeF scaled = QSizeF(frame.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    // The crop is in frame pixels: 1200 × 600 in a 200 × 200 rect scales to 400 × 200, so the
    // middle 600 × 600 is taken, starting at x = 300.
    const QSizeF crop(frame.width() * rect.width() / scaled.width(),
                      frame.height() * rect.height() / scaled.height());
    const QRectF source(
        QPointF((frame.width() - crop.width()) / 2, (frame.height() - crop.height()) / 2), crop);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, frame, source);
    painter.restore();
    return true;
}

bool paintVideoPoster(QPainter &painter, const QRectF &rect, const QString &url)
{
    Registry &r = registry();
    const auto it = r.posters.constFind(url);
    if (it == r.posters.constEnd()) {
        notePlace(r.posterPlaces[url], painter, rect);
        r.wantPoster(url);
        return false;
    }
    const QImage &poster = *it;
    // An empty poster stands for a video that failed or timed out; nothing is noted or asked for.
    if (poster.isNull())
        return false;
    // Fitted whole, not cropped: 600 × 400 in 300 × 300 is drawn 300 × 200 with 50 px left free
    // above and below.
    const QSizeF size = QSizeF(poster.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF at(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2,
                    size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(at, poster);
    painter.restore();
    return true;
}

// Looks up without creating. The player can be deleted when room is made for another GIF, so do
// not hold on to the pointer.
AnimatedGifPlayer *gifPlayerFor(const QString &url)
{
    const auto it = registry().gifs.constFind(url);
    return it == registry().gifs.constEnd() ? nullptr : it->player;
}

AudioState audioState(const QString &url)
{
    const Registry &r = registry();
    // Every URL other than the current one reads as stopped at zero.
    return r.audioUrl == url ? r.audio : AudioState{};
}

void toggleAudio(const QString &url)
{
    registry().toggle(url);
}

QString audioToolTip(const QString &url)
{
    return audioState(url).playing ? QStringLiteral("Pausar") : QStringLiteral("Reproducir");
}

QString timesText(qint64 positionMs, qint64 durationMs)
{
    auto text = [](qint64 ms) {
        // Whole seconds, rounded down, with negatives taken as 0: 65,432 ms gives "1:05". Minutes
        // run on past the hour, so 3,661,000 ms gives "61:01".
        const qint64 s = std::max<qint64>(0, ms) / 1000;
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    };
    return text(positionMs) + QStringLiteral(" / ") + text(durationMs);
}

void paintAudio(QPainter &painter, const QRectF &button, const QRectF &times, const QString &url,
                const QFont &font, const QColor &colour)
{
    Registry &r = registry();
    // Button and times are noted as one area, since a state change can alter both.
    notePlace(r.audioPlaces, painter, button.united(times));
    const AudioState s = audioState(url);
    painter.save();
    if (s.loading) {
        const qreal d = button.width() / 2;
        paintLoadingSpinner(&painter,
                            QRectF(button.center().x() - d / 2, button.center().y() - d / 2, d, d),
                            Qt::white);
    } else {
        // Drawn, not a glyph: the emoji font would colour a pause sign.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const QPointF c = button.center();
        const qreal h = button.height() * 0.36;
        if (s.playing) {
            // The bars lie evenly about the centre, from 0.4 to 1.4 bar widths on either side; a
            // 40 px button gives h = 14.4 and bars about 4.6 px wide.
            const qreal bar = h * 0.32;
            painter.drawRect(QRectF(c.x() - bar * 1.4, c.y() - h / 2, bar, h));
            painter.drawRect(QRectF(c.x() + bar * 0.4, c.y() - h / 2, bar, h));
        } else {
            const QPointF tri[3] = {{c.x() - h * 0.38, c.y() - h / 2},
                                    {c.x() - h * 0.38, c.y() + h / 2},
                                    {c.x() + h * 0.5, c.y()}};
            painter.drawPolygon(tri, 3);
        }
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(times, Qt::AlignLeft | Qt::AlignVCenter,
                     timesText(s.positionMs, s.durationMs));
    painter.restore();
}

} // namespace InlineMedia
