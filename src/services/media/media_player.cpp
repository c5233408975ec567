/*
 * Puts a QObject with signals in front of a backend that is loaded at run time. The constructor
 * asks backendFactory() for the module's entry point and hands the new backend a Relay; calls go
 * down through m_backend, and events come back through the Relay as signals. Without the module
 * m_backend stays null, and the methods then do nothing or return a neutral value, except play(),
 * which reports the failure.
 */
#include "services/media/media_player.h"

#include "base/app_module.h"

#include <QTimer>

// Turns the backend's listener calls into the owner's signals, with the values unchanged. The
// owner holds the relay, so the plain pointer back to it stays good for the relay's whole life.
struct MediaPlayer::Relay final : MediaBackendPlayer::Listener
{
    MediaPlayer *owner;
    explicit Relay(MediaPlayer *o)
        : owner(o)
    {}
    void stateChanged(State s) override { Q_EMIT owner->playbackStateChanged(s); }
    void statusChanged(Status s) override { Q_EMIT owner->mediaStatusChanged(s); }
    void positionChanged(qint64 ms) override { Q_EMIT owner->positionChanged(ms); }
    void durationChanged(qint64 ms) override { Q_EMIT owner->durationChanged(ms); }
    void failed(const QString &text) override { Q_EMIT owner->errorOccurred(text); }
    void frameChanged(const QImage &frame) override { Q_EMIT owner->videoFrameChanged(frame); }
};

namespace {

const QString kMissing = QStringLiteral("falta el módulo multimedia de la app");

// Loaded once, by the first player; it stays for the rest of the run.
CreateMediaBackendPlayer backendFactory()
{
    // A null result is kept too, so a module that was not found by the first player is not looked
    // for again in this run.
    static const auto create = reinterpret_cast<CreateMediaBackendPlayer>(AppModule::entry(
        MediaPlayer::modulePaths(), kMediaBackendEntryPoint, QStringLiteral("Media")));
    return create;
}

} // namespace

QStringList MediaPlayer::modulePaths()
{
    return AppModule::paths(QStringLiteral("libtertulix-multimedia.so"));
}

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , m_relay(std::make_unique<Relay>(this))
{
    // The relay is built in the initialiser list, before the backend that receives its address.
    if (CreateMediaBackendPlayer create = backendFactory())
        m_backend = create(m_relay.get());
}

MediaPlayer::~MediaPlayer()
{
    // The body runs before the members are destroyed, so the backend lets go of the relay while it
    // still exists. The backend is freed through dispose() and not by delete, as its interface has
    // a protected destructor.
    if (m_backend)
        m_backend->dispose();
}

void MediaPlayer::setSource(const QUrl &url)
{
    // Kept here as well, so source() answers without a backend.
    m_source = url;
    if (m_backend)
        m_backend->setSource(url);
}

void MediaPlayer::play()
{
    if (m_backend) {
        m_backend->play();
        return;
    }
    // From the loop, as the backend reports its own failures.
    QTimer::singleShot(0, this, [this] { Q_EMIT errorOccurred(kMissing); });
}

void MediaPlayer::pause()
{
    if (m_backend)
        m_backend->pause();
}

void MediaPlayer::stop()
{
    if (m_backend)
        m_backend->stop();
}

void MediaPlayer::setVolume(double volume)
{
    if (m_backend)
        m_backend->setVolume(volume);
}

MediaPlayer::State MediaPlayer::playbackState() const
{
    return m_backend ? m_backend->state() : State::stopped;
}

MediaPlayer::Status MediaPlayer::mediaStatus() const
{
    return m_backend ? m_backend->status() : Status::none;
}

qint64 MediaPlayer::position() const
{
    return m_backend ? m_backend->position() : 0;
}

QWidget *MediaPlayer::createVideoView(QWidget *parent)
{
    return m_backend ? m_backend->createVideoView(parent) : nullptr;
}

void MediaPlayer::sendFrames()
{
    if (m_backend)
        m_backend->sendFrames();
}
