#include "services/media/media_player.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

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
    static const CreateMediaBackendPlayer create = [] {
        for (const QString &path : MediaPlayer::modulePaths()) {
            if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (auto f = reinterpret_cast<CreateMediaBackendPlayer>(
                    library.resolve(kMediaBackendEntryPoint))) {
                TLOG(QStringLiteral("🎵 [Media] Módulo multimedia cargado: %1").arg(path));
                return f;
            }
            TLOG(QStringLiteral("❌ [Media] Módulo multimedia no válido (%1): %2")
                     .arg(path, library.errorString()));
        }
        TLOG(QStringLiteral("❌ [Media] Sin módulo multimedia (buscado en %1)")
                 .arg(MediaPlayer::modulePaths().join(QStringLiteral(", "))));
        return CreateMediaBackendPlayer(nullptr);
    }();
    return create;
}

} // namespace

QStringList MediaPlayer::modulePaths()
{
    // Absolute paths only: never the working folder or a library path from the environment.
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList paths{dir + QStringLiteral("/libtertulix-multimedia.so"),
                      dir + QStringLiteral("/../lib/tertulix/libtertulix-multimedia.so")};
#ifdef TERTULIX_BUILD_MULTIMEDIA_MODULE
    paths.append(QStringLiteral(TERTULIX_BUILD_MULTIMEDIA_MODULE));
#endif
    return paths;
}

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , m_relay(std::make_unique<Relay>(this))
{
    if (CreateMediaBackendPlayer create = backendFactory())
        m_backend = create(m_relay.get());
}

MediaPlayer::~MediaPlayer()
{
    if (m_backend)
        m_backend->dispose();
}

void MediaPlayer::setSource(const QUrl &url)
{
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
