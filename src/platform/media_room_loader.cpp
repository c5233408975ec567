#include "platform/media_room_loader.h"

#include "base/completion.h"
#include "base/log.h"
#include "models/network_config.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

using CreateService = MediaRoomSource *(*)(const NetworkConfig *);

const char kEntryPoint[] = "tertulix_create_media_room";

} // namespace

// The module binds to the app's copy of this code when it loads. Holding one address from each
// piece keeps all of them in every executable that can load it, whatever else it links.
struct MediaModuleImports
{
    decltype(&Completion::complete) complete;
    decltype(&webPost) post;
    decltype(&webAddress) address;
    decltype(&NetworkConfig::current) network;
    decltype(&Log::write) log;
};
extern const MediaModuleImports kMediaModuleImports;
const MediaModuleImports kMediaModuleImports{&Completion::complete, &webPost, &webAddress,
                                             &NetworkConfig::current, &Log::write};

QStringList MediaRoomLoader::defaultModulePaths()
{
    // Absolute paths from the executable's own folder only: never the working folder or a
    // library path from the environment.
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/libtertulix-media.so"),
            dir + QStringLiteral("/../lib/tertulix/libtertulix-media.so")};
}

MediaRoomLoader::MediaRoomLoader(NetworkConfig network, QStringList modulePaths, QObject *parent)
    : MediaRoomSource(parent)
    , m_network(std::move(network))
    , m_paths(std::move(modulePaths))
{}

MediaRoomSource *MediaRoomLoader::load()
{
    if (m_service || m_failed)
        return m_service;
    for (const QString &path : std::as_const(m_paths)) {
        if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // Every symbol bound now: a module that does not fit this build fails here, not in
        // the middle of a call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        auto create = reinterpret_cast<CreateService>(library.resolve(kEntryPoint));
        if (!create) {
            TLOG(QStringLiteral("❌ [LiveKit] Módulo de llamadas no válido (%1): %2")
                     .arg(path, library.errorString()));
            continue;
        }
        // The module stays loaded for the rest of the run: its code is the service's.
        MediaRoomSource *service = create(&m_network);
        if (!service)
            continue;
        service->setParent(this);
        QObject::connect(service, &MediaRoomSource::roomChanged, this,
                         &MediaRoomSource::roomChanged);
        QObject::connect(service, &MediaRoomSource::roomDisconnected, this,
                         &MediaRoomSource::roomDisconnected);
        QObject::connect(service, &MediaRoomSource::presenceChanged, this,
                         &MediaRoomSource::presenceChanged);
        QObject::connect(service, &MediaRoomSource::videoFrameChanged, this,
                         &MediaRoomSource::videoFrameChanged);
        TLOG(QStringLiteral("📞 [LiveKit] Módulo de llamadas cargado: %1").arg(path));
        m_service = service;
        return m_service;
    }
    m_failed = true;
    TLOG(QStringLiteral("❌ [LiveKit] Sin módulo de llamadas (buscado en %1)")
             .arg(m_paths.join(QStringLiteral(", "))));
    return nullptr;
}

QCoro::Task<bool> MediaRoomLoader::connect(QString roomId, QString identity, bool canPublish)
{
    QPointer<MediaRoomSource> service = load();
    if (!service)
        co_return false;
    co_return co_await service->connect(std::move(roomId), std::move(identity), canPublish);
}

void MediaRoomLoader::disconnect()
{
    if (m_service)
        m_service->disconnect();
}

QList<MediaParticipant> MediaRoomLoader::participants() const
{
    return m_service ? m_service->participants() : QList<MediaParticipant>();
}

QCoro::Task<bool> MediaRoomLoader::setMicrophone(bool on)
{
    QPointer<MediaRoomSource> service = m_service;
    if (!service)
        co_return false;
    co_return co_await service->setMicrophone(on);
}

QCoro::Task<bool> MediaRoomLoader::setCamera(bool on)
{
    QPointer<MediaRoomSource> service = m_service;
    if (!service)
        co_return false;
    co_return co_await service->setCamera(on);
}

QHash<QString, QString> MediaRoomLoader::presence() const
{
    return m_service ? m_service->presence() : QHash<QString, QString>();
}

QByteArray MediaRoomLoader::videoFrame(const QString &identity) const
{
    return m_service ? m_service->videoFrame(identity) : QByteArray();
}

void MediaRoomLoader::setVideoShown(bool shown)
{
    if (m_service)
        m_service->setVideoShown(shown);
}
