#pragma once

#include "ui/motion/shared_ticker.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class GifFrames;
class GuardedFetcher;

// Plays one animated GIF: loads it from an http(s) address through the guarded fetcher (12 s,
// the fetcher's picture cap), from a "data:image/gif;base64," address or from bytes; decodes
// its frames off the event loop at three times the drawn side; advances them on the shared
// 100 ms beat (a frame shorter than 100 ms lasts 100 ms). It advances only while shown and
// motion is allowed, and leaves the beat meanwhile, so a hidden player costs nothing. What is
// drawn is the caller's: frame() while there is one, the caller's still fallback once failed()
// is set. Every load has a generation: a late download or frame of an older one is dropped.
//
//   auto *gif = new AnimatedGifPlayer(&app.guardedFetcher(), this);
//   gif->setSize(40);
//   gif->setSource(url);
//   connect(gif, &AnimatedGifPlayer::frameChanged, this, qOverload<>(&QWidget::update));
//   gif->setShown(true);   // from showEvent; false from hideEvent
class AnimatedGifPlayer : public QObject
{
    Q_OBJECT
public:
    explicit AnimatedGifPlayer(GuardedFetcher *fetcher = nullptr, QObject *parent = nullptr);
    ~AnimatedGifPlayer() override;

    static constexpr int kFetchTimeoutMs = 12000;
    static constexpr int kShortestFrameMs = 100;

    // More than 6 bytes beginning with "GIF8".
    static bool isGif(const QByteArray &bytes);
    // The bytes after the first "," of a data address, base64-decoded; empty when none.
    static QByteArray dataAddressBytes(const QString &address);

    // The drawn side; frames are decoded at round(3 × side) wide.
    void setSize(qreal side);
    qreal size() const { return m_size; }
    // Frames kept in memory after the first loop are scaled to this side (pixels) when it is
    // smaller than the decoded one; 0 keeps them as decoded.
    void setKeptSide(int pixels) { m_keptSide = pixels; }
    // An http(s) or "data:image/gif;base64," address; empty stops.
    void setSource(const QString &address);
    QString source() const { return m_url; }
    // Used while no address is set.
    void setBytes(const QByteArray &bytes);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    const QImage &frame() const { return m_frame; }
    bool failed() const { return m_failed; }
    bool isLoading() const { return m_loading; }
    bool isTicking() const { return m_slot.isActive(); }
    int generation() const { return m_generation; }
    // Frames shown since the last load (tests, the benchmark).
    int framesShown() const { return m_framesShown; }

    // The clock frames are timed by (tests); milliseconds, steady.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void frameChanged();
    void failedChanged();

private:
    void load(const QString &url);
    void decode(const QByteArray &bytes, int generation);
    void nextFrame(qint64 due);
    void tick();
    void updateTicking();
    void dispose();
    void fail();

    GuardedFetcher *m_fetcher;
    qreal m_size = 0;
    int m_keptSide = 0;
    QString m_url;
    QString m_loadedUrl;
    QByteArray m_bytes;
    bool m_shown = false;
    int m_generation = 0;
    std::shared_ptr<GifFrames> m_decoder;
    QImage m_frame;
    bool m_busy = false;
    bool m_loading = false;
    bool m_failed = false;
    bool m_frameError = false;
    qint64 m_nextFrameAt = 0;
    int m_framesShown = 0;
    std::function<qint64()> m_now;
    TickerSlot m_slot;
};

// Bounds a set of players: at `limit` entries, those not painted lately (not shown) are
// deleted with their entries. True when there is room for one more. The values hold `player`.
template<typename Hash> bool makeRoomForPlayer(Hash &entries, qsizetype limit)
{
    if (entries.size() < limit)
        return true;
    for (auto e = entries.begin(); e != entries.end();) {
        if (!e->player->isShown()) {
            delete e->player;
            e = entries.erase(e);
        } else {
            ++e;
        }
    }
    return entries.size() < limit;
}
