#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class AnimatedGifPlayer;
class GuardedFetcher;
class QObject;
class QPainter;

// Media that plays inside message rows: a GIF link plays on its own GIF player wherever its
// row is painted, and a voice recording plays from its bar, one at a time. A paint says where
// it drew; each new frame or player change repaints those places. A video shows its first
// frame. A GIF advances only while
// its row is painted, so rows scrolled away cost nothing.
//
// Tests only: with TERTULIX_TEST_SILENT_SOUNDS=1 no media backend is started; a voice
// recording's button still switches between playing and paused.
namespace InlineMedia {

// GIFs are fetched through the guarded fetcher; until `context` goes.
void install(GuardedFetcher *fetcher, QObject *context);

// Draws the GIF's current frame covering `rect`, cut to its rounded corners; false while no
// frame is decoded (the row's still picture stays).
bool paintGif(QPainter &painter, const QRectF &rect, const QString &url, qreal radius);

struct AudioState
{
    bool playing = false;
    bool loading = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
};
AudioState audioState(const QString &url);
// Plays the recording (stopping another one) or pauses it.
void toggleAudio(const QString &url);
// What a click on the recording's bar does: "Pausar" while it plays, else "Reproducir".
QString audioToolTip(const QString &url);
// The play or pause mark (a spinner while loading) in `button`, and the times in `times`.
void paintAudio(QPainter &painter, const QRectF &button, const QRectF &times, const QString &url,
                const QFont &font, const QColor &colour);
// "m:ss / m:ss"; minutes are not padded.
QString timesText(qint64 positionMs, qint64 durationMs);

// A video's first frame fitted inside `rect` at its aspect ratio, on black; false while none
// is known (videos are opened one after another, each only until its first frame).
bool paintVideoPoster(QPainter &painter, const QRectF &rect, const QString &url);

constexpr int kMaxGifs = 64;
constexpr int kMaxPosters = 64;
constexpr int kPosterTimeoutMs = 15000;

} // namespace InlineMedia
