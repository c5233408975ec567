#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QUrl;

// One participant of a voice room, as the room list keeps it.
struct VoiceRoomParticipant
{
    QString nick;
    QString role = QStringLiteral("voice");
    bool hand = false;
    qint64 joinedAt = 0;

    // Exactly the keys "nick", "role", "hand" and "joinedAt".
    QJsonObject toJson() const;
    // Missing nick -> empty, missing role -> "voice", hand only for the boolean true, joinedAt 0
    // unless it is an integer.
    static VoiceRoomParticipant fromJson(const QJsonObject &json);

    bool operator==(const VoiceRoomParticipant &) const = default;
};

// A room of the network's voice-channel service: a voice room ("voz") or a stream ("stream").
struct VoiceRoom
{
    QString id;
    QString name;
    QString mode = QStringLiteral("voz");
    QString owner;
    bool hasPassword = false;
    QList<VoiceRoomParticipant> participants;

    // Throws AppError for an entry that is not an object or has a field of the wrong type.
    static VoiceRoom fromJson(const QJsonValue &json);

    bool operator==(const VoiceRoom &) const = default;
};

struct VoiceRoomTimings
{
    int requestTimeoutMs = 10000;
    int pollIntervalMs = 10000;
    int heartbeatIntervalMs = 15000;
};

// The app-wide voice and stream rooms of the network's voice-channel service: the list the
// chat screen shows, refreshed from the web server, and the user's own room (join, leave,
// heartbeat, create, delete, roles). Failed refreshes change nothing and say nothing; failed
// actions leave their reason in error().
class VoiceRoomService : public QObject
{
    Q_OBJECT
public:
    // The service's answer to a join that needs a password, or whose password was wrong.
    static inline const QString passwordRequired = QStringLiteral("__PASSWORD_REQUIRED__");

    // webApiBase: the web server's base address (NetworkConfig "webApiBase"). A network access
    // manager given here must outlive the service; without one it makes its own on first use.
    explicit VoiceRoomService(QString webApiBase, QNetworkAccessManager *network = nullptr,
                              VoiceRoomTimings timings = {}, QObject *parent = nullptr);
    ~VoiceRoomService() override;

    const QList<VoiceRoom> &rooms() const { return m_rooms; }
    // The listed room with that id.
    std::optional<VoiceRoom> room(const QString &id) const;
    std::optional<QString> error() const { return m_error; }
    // The room operations report their failures here; a successful refresh clears it.
    void setError(const std::optional<QString> &error) { m_error = error; }
    bool hasHttpClient() const { return bool(m_network); }
    // The room the user is in (after a successful join), and the user's role there.
    std::optional<QString> currentRoom() const { return m_currentRoom; }
    QString role() const { return m_role; }
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }

    // GET <base>/api/voice_channels.php?action=list. quiet: no change signal.
    QCoro::Task<> refresh(bool quiet = false);

    // Refreshes now and then every pollIntervalMs, unless the poll already runs.
    void startPolling();
    void stopPolling();
    bool polling() const { return m_pollTimer.isActive(); }

    // One POST of the members, in this order, as a JSON object. The answer's object when the
    // status is 2xx and the body an object; otherwise none, with error() saying why.
    QCoro::Task<std::optional<QJsonObject>> postAction(QList<std::pair<QString, QJsonValue>> body);

    // The user's role in the room, or passwordRequired, or none (error() may say why).
    QCoro::Task<std::optional<QString>> join(QString nick, QString password, QString role,
                                             VoiceRoom room);
    QCoro::Task<> leave(QString nick);
    QCoro::Task<bool> deleteRoom(QString roomId, QString nick);
    // promote: true to make the target a co-streamer, false to make it a spectator. The
    // user's role afterwards, or none when the service refused.
    QCoro::Task<std::optional<QString>> setRole(bool promote, QString nick, QString roomId,
                                                QString target);
    // The created room as listed afterwards (by name, else the first listed), or none.
    QCoro::Task<std::optional<VoiceRoom>> createRoom(QString mode, QString name, QString nick,
                                                     QString password);

    // After this no answer changes anything any more.
    void dispose();
    bool disposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    QNetworkAccessManager &network();
    QUrl endpoint() const;
    void forgetCurrentRoom();
    QCoro::Task<> sendHeartbeat();

    QString m_base;
    VoiceRoomTimings m_timings;
    // Shared with the requests in flight, so a service destroyed mid-request never takes the
    // manager (and the reply) away from under them.
    std::shared_ptr<QNetworkAccessManager> m_network;
    QList<VoiceRoom> m_rooms;
    std::optional<QString> m_error;
    std::optional<QString> m_currentRoom;
    QString m_currentNick; // who joined it, for the heartbeat
    QString m_role = QStringLiteral("voice");
    bool m_disposed = false;
    QTimer m_pollTimer;
    QTimer m_heartbeatTimer;
};
