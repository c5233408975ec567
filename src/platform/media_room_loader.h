#pragma once

#include "base/media_room_source.h"
#include "models/network_config.h"

#include <QPointer>
#include <QStringList>

// The media service from its own module, loaded on the first call. The web engine under it is
// large and sets up a GL context when it loads; linked into the app it would load before the
// first window, whether a call is ever made or not.
class MediaRoomLoader : public MediaRoomSource
{
    Q_OBJECT
public:
    // Where the module is looked for, in order: beside the executable (a build tree), then in
    // the installed library folder.
    static QStringList defaultModulePaths();

    // `network`: handed to the service, whose calls go to its token service and media server.
    explicit MediaRoomLoader(NetworkConfig network, QStringList modulePaths = defaultModulePaths(),
                             QObject *parent = nullptr);

    QCoro::Task<bool> connect(QString roomId, QString identity, bool canPublish) override;
    void disconnect() override;
    bool hasRoom() const override { return m_service && m_service->hasRoom(); }
    bool defaultMute() const override { return m_service && m_service->defaultMute(); }
    QList<MediaParticipant> participants() const override;
    QCoro::Task<bool> setMicrophone(bool on) override;
    QCoro::Task<bool> setCamera(bool on) override;
    QHash<QString, QString> presence() const override;
    QByteArray videoFrame(const QString &identity) const override;
    void setVideoShown(bool shown) override;

    // The service once loaded; none before the first call or when the module is missing.
    MediaRoomSource *service() const { return m_service; }

private:
    MediaRoomSource *load();

    NetworkConfig m_network;
    QStringList m_paths;
    QPointer<MediaRoomSource> m_service;
    bool m_failed = false;
};
