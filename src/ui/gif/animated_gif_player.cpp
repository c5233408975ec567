#include "ui/gif/animated_gif_player.h"

#include "services/web/guarded_fetcher.h"
#include "ui/gif/gif_frames.h"
#include "ui/motion.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Frames decode here, never on the event loop; a few threads serve every player.
QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

qint64 steadyNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Runs work on the decode pool and done on context's thread, only while context lives.
template <typename T>
void offLoop(QObject *context, std::function<T()> work, std::function<void(T)> done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&decodePool(), std::move(work)));
}

} // namespace

AnimatedGifPlayer::AnimatedGifPlayer(GuardedFetcher *fetcher, QObject *parent)
    : QObject(parent)
    , m_fetcher(fetcher)
    , m_now(steadyNow)
    , m_slot(SharedTicker::frames(), this, [this] { tick(); })
{
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this,
            &AnimatedGifPlayer::updateTicking);
}

AnimatedGifPlayer::~AnimatedGifPlayer()
{
    // Listeners are often the parent, already half destroyed: tell nobody.
    const QSignalBlocker quiet(this);
    dispose();
}

bool AnimatedGifPlayer::isGif(const QByteArray &bytes)
{
    return GifFrames::isGif(bytes);
}

QByteArray AnimatedGifPlayer::dataAddressBytes(const QString &address)
{
    const qsizetype comma = address.indexOf(u',');
    const QString payload = comma < 0 ? address : address.mid(comma + 1);
    const auto decoded = QByteArray::fromBase64Encoding(
        payload.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

void AnimatedGifPlayer::setSize(qreal side)
{
    if (qFuzzyCompare(side, m_size))
        return;
    const bool grows = side > m_size;
    m_size = side;
    // Frames decoded for a smaller side look soft: decode again at the new one.
    if (grows && (m_decoder || m_loading)) {
        if (!m_url.isEmpty()) {
            const QString url = m_url;
            dispose();
            load(url);
        } else if (!m_bytes.isEmpty()) {
            dispose();
            decode(m_bytes, ++m_generation);
        }
    }
}

void AnimatedGifPlayer::setSource(const QString &address)
{
    const QString url = address.trimmed();
    if (url == m_url)
        return;
    m_url = url;
    if (url.isEmpty()) {
        dispose();
        m_loadedUrl.clear();
        if (!m_bytes.isEmpty())
            decode(m_bytes, ++m_generation);
        Q_EMIT frameChanged();
        return;
    }
    if (url == m_loadedUrl && (m_decoder || m_loading))
        return;
    dispose();
    load(url);
}

void AnimatedGifPlayer::setBytes(const QByteArray &bytes)
{
    if (bytes.isSharedWith(m_bytes) || bytes == m_bytes)
        return;
    m_bytes = bytes;
    if (!m_url.isEmpty())
        return;
    dispose();
    if (!bytes.isEmpty())
        decode(bytes, ++m_generation);
    Q_EMIT frameChanged();
}

void AnimatedGifPlayer::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    updateTicking();
}

void AnimatedGifPlayer::load(const QString &url)
{
    const int generation = ++m_generation;
    m_loadedUrl = url;
    if (url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const QByteArray bytes = dataAddressBytes(url);
        if (bytes.isEmpty())
            return fail();
        decode(bytes, generation);
        return;
    }
    if (!m_fetcher)
        return fail();
    m_loading = true;
    m_fetcher->fetch(
        QUrl(url), GuardedFetcher::Kind::picture, this,
        [this, generation](const GuardedFetchResult &r) {
            if (generation != m_generation)
                return;
            m_loading = false;
            if (!r.ok || r.status != 200 || !isGif(r.body))
                return fail();
            decode(r.body, generation);
        },
        kFetchTimeoutMs);
}

void AnimatedGifPlayer::decode(const QByteArray &bytes, int generation)
{
    if (!isGif(bytes))
        return fail();
    const int width = m_size > 0 ? qRound(3 * m_size) : 0;
    const int kept = m_keptSide;
    m_loading = true;
    offLoop<std::shared_ptr<GifFrames>>(
        this, [bytes, width, kept] { return GifFrames::open(bytes, width, kept); },
        [this, generation](std::shared_ptr<GifFrames> decoder) {
            if (generation != m_generation)
                return; // released with the last reference
            m_loading = false;
            if (!decoder)
                return fail();
            m_decoder = std::move(decoder);
            m_frameError = false;
            updateTicking();
            nextFrame(m_now());
        });
}

void AnimatedGifPlayer::nextFrame(qint64 due)
{
    if (!m_decoder || m_busy || m_frameError)
        return;
    if (!m_frame.isNull() && !m_shown)
        return;
    m_busy = true;
    const int generation = m_generation;
    std::shared_ptr<GifFrames> decoder = m_decoder;
    auto show = [this, generation, due](std::optional<GifFrames::Frame> frame) {
        if (generation != m_generation)
            return; // the frame goes with this copy
        m_busy = false;
        if (!frame) {
            // A frame that does not decode ends the playing; one already shown stays.
            m_frameError = true;
            m_slot.setActive(false);
            if (m_frame.isNull())
                fail();
            return;
        }
        m_frame = std::move(frame->image);
        ++m_framesShown;
        // Timed from when the frame was due, so decoding time does not slow the GIF.
        m_nextFrameAt = due + std::max(kShortestFrameMs, frame->delayMs);
        Q_EMIT frameChanged();
    };
    if (decoder->complete()) {
        show(decoder->next()); // from memory
        return;
    }
    offLoop<std::optional<GifFrames::Frame>>(
        this, [decoder] { return decoder->next(); }, std::move(show));
}

void AnimatedGifPlayer::tick()
{
    // A beat a little early still counts; a frame on time keeps its schedule, a late one
    // starts a new one, so a busy loop never makes the GIF run fast to catch up.
    const qint64 now = m_now();
    constexpr qint64 kSlackMs = 10;
    if (now + kSlackMs < m_nextFrameAt)
        return;
    nextFrame(now - m_nextFrameAt < kShortestFrameMs ? m_nextFrameAt : now);
}

void AnimatedGifPlayer::updateTicking()
{
    const bool on = m_decoder && !m_frameError && m_shown && !UiMotion::animationsOff();
    m_slot.setActive(on);
    // Shown again after a while: the next frame comes on the next beat, not all missed ones.
    if (on && m_nextFrameAt < m_now() - kShortestFrameMs)
        m_nextFrameAt = m_now();
}

void AnimatedGifPlayer::dispose()
{
    ++m_generation;
    m_slot.setActive(false);
    m_decoder.reset();
    m_frame = QImage();
    m_busy = false;
    m_loading = false;
    m_frameError = false;
    m_framesShown = 0;
    if (m_failed) {
        m_failed = false;
        Q_EMIT failedChanged();
    }
}

void AnimatedGifPlayer::fail()
{
    m_loading = false;
    m_slot.setActive(false);
    if (!m_failed) {
        m_failed = true;
        Q_EMIT failedChanged();
    }
}
