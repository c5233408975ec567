#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One participant of a voice room's stage, as the room list and the room state keep it.
struct StageParticipant
{
    QString nick;
    QString role = QStringLiteral("voice");
    bool hand = false;
    qint64 joinedAt = 0;

    // Exactly the keys "nick", "role", "hand" and "joinedAt".
    QJsonObject toJson() const;
    // Missing nick -> empty, missing role -> "voice", hand only for the boolean true, joinedAt 0
    // unless it is an integer.
    static StageParticipant fromJson(const QJsonObject &json);

    bool operator==(const StageParticipant &) const = default;
};

// A room of the network's voice-channel service: a voice room ("voz") or a stream ("stream").
struct VoiceRoom
{
    QString id;
    QString name;
    QString mode = QStringLiteral("voz");
    QString owner;
    bool hasPassword = false;
    QList<StageParticipant> participants;

    // Throws AppError for an entry that is not an object or has a field of the wrong type.
    static VoiceRoom fromJson(const QJsonValue &json);

    bool operator==(const VoiceRoom &) const = default;
};

struct VoiceRoomTimings
{
    int requestTimeoutMs = 10000;
    int pollIntervalMs = 10000;
};

// The app-wide list of voice rooms the chat screen shows, refreshed from the network's web
// server. Failed refreshes change nothing and say nothing.
class VoiceRoomList : public QObject
{
    Q_OBJECT
public:
    // webApiBase: the web server's base address (NetworkConfig "webApiBase"). A network access
    // manager given here must outlive the list; without one the list makes its own on first
    // use.
    explicit VoiceRoomList(QString webApiBase, QNetworkAccessManager *network = nullptr,
                           VoiceRoomTimings timings = {}, QObject *parent = nullptr);
    ~VoiceRoomList() override;

    const QList<VoiceRoom> &rooms() const { return m_rooms; }
    std::optional<QString> error() const { return m_error; }
    // The room operations report their failures here; a successful refresh clears it.
    void setError(const std::optional<QString> &error) { m_error = error; }
    bool hasHttpClient() const { return bool(m_network); }

    // GET <base>/api/voice_channels.php?action=list. quiet: no change signal.
    QCoro::Task<> refresh(bool quiet = false);

    // Refreshes now and then every pollIntervalMs, unless the poll already runs.
    void startPolling();
    void stopPolling();
    bool polling() const { return m_pollTimer.isActive(); }

    // After this no answer changes the list any more.
    void dispose();
    bool disposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    QString m_base;
    VoiceRoomTimings m_timings;
    // Shared with the requests in flight, so a list destroyed mid-request never takes the
    // manager (and the reply) away from under them.
    std::shared_ptr<QNetworkAccessManager> m_network;
    QList<VoiceRoom> m_rooms;
    std::optional<QString> m_error;
    bool m_disposed = false;
    QTimer m_pollTimer;
};
