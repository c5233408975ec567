// The multimedia module: QtMultimedia behind the app's MediaBackendPlayer. The app loads it when
// its first player is made; it uses nothing of the app's code.
#include "services/media/media_backend.h"

#include <QAudioOutput>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// Joins a QMediaPlayer to the backend interface: commands go straight to m_player, and its signals
// reach the listener in the interface's own enums. The object frees itself through dispose(),
// since the interface gives callers no public destructor.
class QtMediaPlayer final : public QObject, public MediaBackendPlayer
{
public:
    explicit QtMediaPlayer(Listener *listener)
        : m_listener(listener)
    {
        m_player.setAudioOutput(&m_output);
        // The callbacks for state and status ignore Qt's argument and call state() and status(),
        // so events and direct queries use one conversion. Each callback tests m_listener, which
        // dispose() sets to null.
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this] {
            if (m_listener)
                m_listener->stateChanged(state());
        });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this] {
            if (m_listener)
                m_listener->statusChanged(status());
        });
        connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
            if (m_listener)
                m_listener->positionChanged(ms);
        });
        connect(&m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (m_listener)
                m_listener->durationChanged(ms);
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) {
                    if (m_listener)
                        m_listener->failed(text);
                });
    }

    void dispose() override
    {
        // Cleared before stop(), because stopping can emit signals at once and they must not reach
        // a listener that is going away. Deletion waits for the event loop, so a call on the stack
        // from this object can still return.
        m_listener = nullptr;
        m_player.stop();
        deleteLater();
    }
    void setSource(const QUrl &url) override { m_player.setSource(url); }
    QUrl source() const override { return m_player.source(); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    // Values outside the range are clamped: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    void setVolume(double volume) override { m_output.setVolume(float(qBound(0.0, volume, 1.0))); }

    State state() const override
    {
        switch (m_player.playbackState()) {
        case QMediaPlayer::PlayingState:
            return State::playing;
        case QMediaPlayer::PausedState:
            return State::paused;
        case QMediaPlayer::StoppedState:
            break;
        }
        return State::stopped;
    }

    // A value outside the listed cases falls through to none, as state() falls back to stopped.
    Status status() const override
    {
        switch (m_player.mediaStatus()) {
        case QMediaPlayer::NoMedia:
            return Status::none;
        case QMediaPlayer::LoadingMedia:
            return Status::loading;
        case QMediaPlayer::LoadedMedia:
            return Status::loaded;
        case QMediaPlayer::StalledMedia:
            return Status::stalled;
        case QMediaPlayer::BufferingMedia:
            return Status::buffering;
        case QMediaPlayer::BufferedMedia:
            return Status::buffered;
        case QMediaPlayer::EndOfMedia:
            return Status::ended;
        case QMediaPlayer::InvalidMedia:
            return Status::invalid;
        }
        return Status::none;
    }

    qint64 position() const override { return m_player.position(); }

    // The view belongs to its Qt parent. Another call makes another widget and moves the video
    // output to it.
    QWidget *createVideoView(QWidget *parent) override
    {
        auto *view = new QVideoWidget(parent);
        m_player.setVideoOutput(view);
        return view;
    }

    void sendFrames() override
    {
        // A repeated call changes nothing, so frames are not delivered twice.
        if (m_sink)
            return;
        m_sink = new QVideoSink(this);
        // Detaching the output is what silences playback; setVolume() still changes m_output, but
        // nothing plays into it.
        m_player.setAudioOutput(nullptr);
        m_player.setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            // Frames that are invalid or convert to a null image are dropped, so the listener gets
            // real images only.
            if (!m_listener || !f.isValid())
                return;
            const QImage image = f.toImage();
            if (!image.isNull())
                m_listener->frameChanged(image);
        });
    }

private:
    // Not owned. It has to stay alive until dispose().
    Listener *m_listener;
    // The output outlives the player that plays into it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
    QPointer<QVideoSink> m_sink;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be found by the text in
// kMediaBackendEntryPoint. Name and signature must stay in step with that constant and
// CreateMediaBackendPlayer. The caller ends the object's life with dispose().
extern "C" Q_DECL_EXPORT MediaBackendPlayer *
tertulix_create_media_player(MediaBackendPlayer::Listener *listener)
{
    return new QtMediaPlayer(listener);
}
