#pragma once

#include "base/media_room_source.h"
#include "models/network_config.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class Completion;
class QNetworkAccessManager;
class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

struct MediaRoomTimings
{
    int tokenTimeoutMs = 10000;
    // The page starting its engine and reporting that it is ready.
    int pageLoadTimeoutMs = 60000;
    // The media client's own connection limits are 10 s each; this only guards a page that
    // never answers.
    int joinTimeoutMs = 60000;
    int switchTimeoutMs = 20000;
};

// What the call page and the app say to each other over the web channel. Everything goes as
// data: no value is ever put into script text.
class MediaPageBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Called by the page.
    Q_INVOKABLE void pageReady() { Q_EMIT ready(); }
    Q_INVOKABLE void joined(bool ok, const QString &error) { Q_EMIT joinFinished(ok, error); }
    Q_INVOKABLE void participantsChanged(const QVariantList &list) { Q_EMIT participants(list); }
    Q_INVOKABLE void participantJoined(const QString &identity) { Q_EMIT arrived(identity); }
    Q_INVOKABLE void participantLeft(const QString &identity) { Q_EMIT departed(identity); }
    Q_INVOKABLE void roomEnded() { Q_EMIT ended(); }
    Q_INVOKABLE void switchDone(int id, bool ok) { Q_EMIT switched(id, ok); }
    Q_INVOKABLE void videoFrame(const QString &identity, const QString &picture)
    {
        Q_EMIT frame(identity, picture);
    }
    Q_INVOKABLE void videoEnded(const QString &identity) { Q_EMIT frameEnded(identity); }

Q_SIGNALS:
    // To the page.
    void joinRequested(const QVariantMap &config);
    void leaveRequested();
    void microphoneRequested(int id, bool on);
    void cameraRequested(int id, bool on);
    void videoShownRequested(bool shown);
    // From the page.
    void ready();
    void joinFinished(bool ok, const QString &error);
    void participants(const QVariantList &list);
    void arrived(const QString &identity);
    void departed(const QString &identity);
    void ended();
    void switched(int id, bool ok);
    void frame(const QString &identity, const QString &picture);
    void frameEnded(const QString &identity);
};

// The JPEG bytes of a camera picture the page sends ("data:image/jpeg;base64,..."); empty for
// anything else or a picture larger than `maxBytes`.
QByteArray cameraPictureBytes(const QString &picture, qsizetype maxBytes);

// The media service through a hidden web page that runs the LiveKit client bundled with the
// app: the token comes from the network's token endpoint, the page joins the room with it.
class MediaRoomService : public MediaRoomSource
{
    Q_OBJECT
public:
    // `network`: whose token service and media server the calls use (the app's own).
    explicit MediaRoomService(NetworkConfig network, MediaRoomTimings timings = {},
                              QObject *parent = nullptr);
    ~MediaRoomService() override;

    QCoro::Task<bool> connect(QString roomId, QString identity, bool canPublish) override;
    void disconnect() override;
    bool hasRoom() const override { return m_connected; }
    bool defaultMute() const override { return m_defaultMute; }
    QList<MediaParticipant> participants() const override { return m_participants; }
    QCoro::Task<bool> setMicrophone(bool on) override;
    QCoro::Task<bool> setCamera(bool on) override;
    QHash<QString, QString> presence() const override { return m_presence; }
    QByteArray videoFrame(const QString &identity) const override
    {
        return m_frames.value(identity);
    }
    void setVideoShown(bool shown) override;

    // The token for a room: the token text, "__PASSWORD_REQUIRED__" on 403, none otherwise
    // (another status, no answer within the limit).
    QCoro::Task<std::optional<QString>> requestToken(QString roomId, QString identity,
                                                     bool isOwner);
    // The page's address; nothing else is ever loaded into it.
    static QUrl pageUrl();
    // Loads the page once (a connect does it by itself); throws AppError when it fails.
    QCoro::Task<> preparePage();
    QWebEnginePage *page() const { return m_page; }

    // Camera pictures kept at once, and the size of one.
    static constexpr int kMaxPictures = 32;
    static constexpr qsizetype kMaxPictureBytes = 2 * 1024 * 1024;

private:
    QCoro::Task<bool> runConnect(QString roomId, QString identity, bool canPublish);
    QCoro::Task<bool> runSwitch(bool camera, bool on);
    void readParticipants(const QVariantList &list);
    void readPicture(const QString &identity, const QString &picture);
    void dropPicture(const QString &identity);
    void setPresence(const QString &identity, const std::optional<QString> &room);
    QString scrubbed(QString text) const;

    NetworkConfig m_endpoints;
    MediaRoomTimings m_timings;
    QNetworkAccessManager *m_network;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    MediaPageBridge *m_bridge;
    QPointer<Completion> m_pageReady;
    QPointer<Completion> m_pending;
    bool m_pendingResult = false;
    bool m_connected = false;
    bool m_defaultMute = false;
    QString m_room;
    QString m_identity;
    // Held only while joining, to keep it out of any error text.
    QString m_secrets[2];
    QList<MediaParticipant> m_participants;
    QHash<QString, QString> m_presence;
    QHash<QString, QByteArray> m_frames;
    int m_nextSwitch = 0;
};
