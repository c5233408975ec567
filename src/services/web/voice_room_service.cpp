/*
 * Talks to the voice-channel endpoint: refresh() reads the room list with a GET, and the user's
 * actions go out as JSON through postAction(). An action that succeeds updates the user's own
 * room, nick and role where they are affected, then join, deletion, role change and creation
 * refresh the list quietly and emit changed() once, so listeners see both updates together. While
 * the user is in a room, a timer sends heartbeats with the room and nick stored by join().
 * Coroutines may outlive the service, so each checks a QPointer after a wait before it touches
 * members again.
 */
#include "services/web/voice_room_service.h"

#include "base/app_error.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <exception>

namespace {

// An integer as JSON carries it: a whole number within the exact range of a double.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond this limit neighbouring integers share one double, so the value could not be trusted
    // to be the one sent. 15000.0 gives 15000; 0.5 gives none.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9007199254740991.0)
        return std::nullopt;
    return qint64(d);
}

QString textField(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw AppError(QStringLiteral("Sala de voz: «%1» no es texto").arg(QLatin1String(key)));
    return value.toString();
}

// One value as compact JSON text.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object at its top level, so the value is wrapped in
    // an array and the brackets are cut off: ["ana"] has 7 bytes, and the 5 from index 1 are "ana"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QJsonObject VoiceRoomParticipant::toJson() const
{
    return QJsonObject{{QStringLiteral("nick"), nick},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("hand"), hand},
                       {QStringLiteral("joinedAt"), joinedAt}};
}

VoiceRoomParticipant VoiceRoomParticipant::fromJson(const QJsonObject &json)
{
    VoiceRoomParticipant p;
    p.nick = json.value(QLatin1String("nick")).toString();
    const QJsonValue role = json.value(QLatin1String("role"));
    p.role = role.isString() ? role.toString() : QStringLiteral("voice");
    // Only the JSON boolean true raises the hand; 1 or "true" leaves it down.
    p.hand = json.value(QLatin1String("hand")) == QJsonValue(true);
    p.joinedAt = integerOf(json.value(QLatin1String("joinedAt"))).value_or(0);
    return p;
}

VoiceRoom VoiceRoom::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        throw AppError(QStringLiteral("Sala de voz: la entrada no es un objeto"));
    const QJsonObject object = json.toObject();
    VoiceRoom room;
    room.id = textField(object, "id", {});
    room.name = textField(object, "name", {});
    room.mode = textField(object, "mode", QStringLiteral("voz"));
    room.owner = textField(object, "owner", {});
    room.hasPassword = object.value(QLatin1String("hasPassword")) == QJsonValue(true);
    // The value is validated and then dropped. One bad "created" makes the entry throw, and
    // refresh() then discards the whole answer.
    const QJsonValue created = object.value(QLatin1String("created"));
    if (!created.isUndefined() && !integerOf(created))
        throw AppError(QStringLiteral("Sala de voz: «created» no es un entero"));
    const QJsonValue participants = object.value(QLatin1String("participants"));
    // A room without participants, or with null for them, is valid and gets an empty list.
    if (!participants.isUndefined() && !participants.isNull()) {
        if (!participants.isArray())
            throw AppError(QStringLiteral("Sala de voz: «participants» no es una lista"));
        for (const QJsonValue &p : participants.toArray()) {
            if (!p.isObject())
                throw AppError(QStringLiteral("Sala de voz: participante que no es un objeto"));
            room.participants.append(VoiceRoomParticipant::fromJson(p.toObject()));
        }
    }
    return room;
}

VoiceRoomService::VoiceRoomService(QString webApiBase, QNetworkAccessManager *network,
                                   VoiceRoomTimings timings, QObject *parent)
    : QObject(parent)
    , m_base(std::move(webApiBase))
    , m_timings(timings)
{
    // A caller's manager is held with an empty deleter, so releasing m_network never deletes it.
    if (network)
        m_network = std::shared_ptr<QNetworkAccessManager>(network, [](QNetworkAccessManager *) {});
    m_pollTimer.setInterval(m_timings.pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { refresh(); });
    // Only the interval is set here; the heartbeat starts in join() and stops in
    // forgetCurrentRoom() or dispose().
    m_heartbeatTimer.setInterval(m_timings.heartbeatIntervalMs);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] { sendHeartbeat(); });
}

VoiceRoomService::~VoiceRoomService()
{
    m_disposed = true;
}

std::optional<VoiceRoom> VoiceRoomService::room(const QString &id) const
{
    // Returns a copy, so it stays valid when a later refresh replaces the list.
    for (const VoiceRoom &r : m_rooms) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

void VoiceRoomService::dispose()
{
    m_disposed = true;
    m_pollTimer.stop();
    m_heartbeatTimer.stop();
    // Drops this object's share only. Requests in flight hold their own and finish with it, then
    // find m_disposed set.
    m_network.reset();
}

void VoiceRoomService::startPolling()
{
    if (m_disposed || m_pollTimer.isActive())
        return;
    m_pollTimer.start();
    refresh();
}

void VoiceRoomService::stopPolling()
{
    m_pollTimer.stop();
}

QNetworkAccessManager &VoiceRoomService::network()
{
    // Creates the manager on first use. Callers test m_disposed first, since a call after
    // dispose() would create a new one.
    if (!m_network)
        m_network = std::make_shared<QNetworkAccessManager>();
    return *m_network;
}

QUrl VoiceRoomService::endpoint() const
{
    return QUrl(webAddress(m_base, u"/api/voice_channels.php"));
}

QCoro::Task<> VoiceRoomService::refresh(bool quiet)
{
    if (m_disposed)
        co_return;
    // Called for its effect: it makes sure m_network is set before the shared pointer is copied.
    // The copy then keeps the manager alive across the wait, even if dispose() resets the member.
    network();
    const std::shared_ptr<QNetworkAccessManager> manager = m_network;
    QPointer<VoiceRoomService> self(this);

    QUrl url = endpoint();
    url.setQuery(QUrlQuery{{QStringLiteral("action"), QStringLiteral("list")}});
    const WebResponse response =
        co_await webGet(*manager, QNetworkRequest(url), m_timings.requestTimeoutMs);
    // self comes first because m_disposed cannot be read once the service is gone.
    if (!self || m_disposed)
        co_return;
    if (response.status != 200)
        co_return;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        co_return;
    const QJsonValue list = doc.object().value(QLatin1String("rooms"));
    if (!list.isArray())
        co_return;
    // Entries gather in a local list, so an exception halfway leaves m_rooms untouched.
    QList<VoiceRoom> rooms;
    try {
        for (const QJsonValue &entry : list.toArray())
            rooms.append(VoiceRoom::fromJson(entry));
    } catch (const std::exception &) {
        co_return; // one bad entry leaves the whole list as it was
    }
    m_rooms = std::move(rooms);
    m_error.reset();
    if (!quiet)
        Q_EMIT changed();
}

QCoro::Task<std::optional<QJsonObject>>
VoiceRoomService::postAction(QList<std::pair<QString, QJsonValue>> body)
{
    if (m_disposed)
        co_return std::nullopt;
    // The service reads the members in the order it documents; QJsonObject would sort them.
    QByteArray text = "{";
    for (const auto &[key, value] : body) {
        // A size of 1 means only the opening brace is there, so the first member gets no comma. A
        // leave body becomes {"action":"leave","room":"r1","nick":"ana"}.
        if (text.size() > 1)
            text += ',';
        text += jsonText(key) + ':' + jsonText(value);
    }
    text += '}';

    network();
    const std::shared_ptr<QNetworkAccessManager> manager = m_network;
    QPointer<VoiceRoomService> self(this);
    QNetworkRequest request(endpoint());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A failure explains this action only, never an earlier one.
    m_error.reset();
    const WebResponse response =
        co_await webPost(*manager, request, text, m_timings.requestTimeoutMs);
    if (!self || m_disposed)
        co_return std::nullopt;
    // No status means no HTTP answer at all, so the transport's own error text is the reason; it
    // must be handled before the status is dereferenced.
    if (!response.status) {
        m_error = response.error;
        co_return std::nullopt;
    }
    const int status = *response.status;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    // A 2xx answer whose body is not a JSON object fails too, so the error can read "HTTP 200".
    if (status < 200 || status > 299 || parseError.error != QJsonParseError::NoError ||
        !doc.isObject()) {
        m_error = QStringLiteral("HTTP %1").arg(status);
        co_return std::nullopt;
    }
    const QJsonObject reply = doc.object();
    // A refusal inside a 2xx answer is still returned to the caller, with its text in m_error;
    // callers must test "ok" themselves through succeeded(). The password marker is left out of
    // m_error because join() hands it back as its result.
    const QJsonValue refusal = reply.value(QLatin1String("error"));
    if (reply.value(QLatin1String("ok")) != QJsonValue(true) && refusal.isString() &&
        !refusal.toString().isEmpty() && refusal.toString() != passwordRequired)
        m_error = refusal.toString();
    co_return reply;
}

namespace {

// "action", "room", "nick": the body of most actions.
QList<std::pair<QString, QJsonValue>> roomBody(const QString &action, const QString &room,
                                              const QString &nick)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("room"), room},
            {QStringLiteral("nick"), nick}};
}

bool succeeded(const std::optional<QJsonObject> &reply)
{
    // "ok" must be the boolean true; a missing reply, a missing key or 1 all count as failure.
    return reply && reply->value(QLatin1String("ok")) == QJsonValue(true);
}

} // namespace

QCoro::Task<std::optional<QString>> VoiceRoomService::join(QString nick, QString password,
                                                           QString role, VoiceRoom room)
{
    // The parameters are taken by value, so room and nick are still valid after the waits below.
    // An empty role or password is left out of the body instead of being sent as "".
    QList<std::pair<QString, QJsonValue>> body{{QStringLiteral("action"), QStringLiteral("join")},
                                               {QStringLiteral("room"), room.id},
                                               {QStringLiteral("nick"), nick}};
    if (!role.isEmpty())
        body.append({QStringLiteral("role"), role});
    if (!password.isEmpty())
        body.append({QStringLiteral("password"), password});
    QPointer<VoiceRoomService> self(this);
    QCoro::Task<std::optional<QJsonObject>> posting = postAction(std::move(body));
    const std::optional<QJsonObject> reply = co_await std::move(posting);
    if (!self || m_disposed)
        co_return std::nullopt;
    if (!succeeded(reply)) {
        // toString() gives an empty string for a missing or non-text error, so such a refusal
        // falls through to none.
        if (reply && reply->value(QLatin1String("error")).toString() == passwordRequired)
            co_return passwordRequired;
        co_return std::nullopt;
    }
    // State changes only after the service has accepted. A failed join therefore leaves an earlier
    // room, its nick and its heartbeat as they were.
    m_currentRoom = room.id;
    m_currentNick = nick;
    // The service's own word on the role wins. Without it the room's mode decides: "stream" gives
    // "viewer", anything else "voice", whatever role was asked for.
    const QJsonValue myRole = reply->value(QLatin1String("myRole"));
    if (myRole.isString() && !myRole.toString().isEmpty())
        m_role = myRole.toString();
    else
        m_role = room.mode == QLatin1String("stream") ? QStringLiteral("viewer")
                                                      : QStringLiteral("voice");
    m_heartbeatTimer.start();
    // Quiet, because changed() is emitted below once for the membership and the list together. A
    // failed refresh does not undo the join.
    QCoro::Task<> refreshing = refresh(true);
    co_await std::move(refreshing);
    if (!self)
        co_return std::nullopt;
    Q_EMIT changed();
    co_return std::optional<QString>(QString(m_role)); // a copy: GCC 12 moves a co_returned member
}

void VoiceRoomService::forgetCurrentRoom()
{
    // Stopping the timer first keeps the rule that heartbeats run only while a room is set. The
    // role returns to its initial value.
    m_heartbeatTimer.stop();
    m_currentRoom.reset();
    m_currentNick.clear();
    m_role = QStringLiteral("voice");
}

QCoro::Task<> VoiceRoomService::leave(QString nick)
{
    // Copied before the state is cleared, since the POST below still needs the room's id.
    const std::optional<QString> was = m_currentRoom;
    forgetCurrentRoom();
    // The list shows the room left at once; the service hears of it meanwhile.
    Q_EMIT changed();
    // Without a room nothing is posted, though listeners were already notified.
    if (!was)
        co_return;
    QCoro::Task<std::optional<QJsonObject>> posting =
        postAction(roomBody(QStringLiteral("leave"), *was, nick));
    co_await std::move(posting);
}

QCoro::Task<> VoiceRoomService::sendHeartbeat()
{
    // The nick stored at join time is sent. The reply is ignored here, but a failure still shows
    // in error() as for other actions.
    if (!m_currentRoom)
        co_return;
    QCoro::Task<std::optional<QJsonObject>> posting =
        postAction(roomBody(QStringLiteral("heartbeat"), *m_currentRoom, m_currentNick));
    co_await std::move(posting);
}

QCoro::Task<bool> VoiceRoomService::deleteRoom(QString roomId, QString nick)
{
    QPointer<VoiceRoomService> self(this);
    QCoro::Task<std::optional<QJsonObject>> posting =
        postAction(roomBody(QStringLiteral("delete"), roomId, nick));
    const std::optional<QJsonObject> reply = co_await std::move(posting);
    if (!self || m_disposed || !succeeded(reply))
        co_return false;
    // An unset current room never equals an id, so deleting a room the user is not in leaves their
    // state and heartbeat alone.
    if (m_currentRoom == roomId)
        forgetCurrentRoom();
    QCoro::Task<> refreshing = refresh(true);
    co_await std::move(refreshing);
    if (!self)
        co_return false;
    Q_EMIT changed();
    // True reports the deletion itself; a refresh that failed does not change it.
    co_return true;
}

QCoro::Task<std::optional<QString>> VoiceRoomService::setRole(bool promote, QString nick,
                                                              QString roomId, QString target)
{
    QPointer<VoiceRoomService> self(this);
    QCoro::Task<std::optional<QJsonObject>> posting = postAction(
        {{QStringLiteral("action"), promote ? QStringLiteral("promote") : QStringLiteral("demote")},
         {QStringLiteral("room"), roomId},
         {QStringLiteral("nick"), nick},
         {QStringLiteral("target"), target}});
    const std::optional<QJsonObject> reply = co_await std::move(posting);
    if (!self || m_disposed || !succeeded(reply))
        co_return std::nullopt;
    QCoro::Task<> refreshing = refresh(true);
    co_await std::move(refreshing);
    if (!self)
        co_return std::nullopt;
    // Only a change to the user's own role is recorded, comparing nicks without case: "Ana"
    // promoting "ana" becomes "streamer". For another target the result is the user's unchanged
    // role.
    if (target.toLower() == nick.toLower())
        m_role = promote ? QStringLiteral("streamer") : QStringLiteral("viewer");
    Q_EMIT changed();
    co_return std::optional<QString>(QString(m_role)); // a copy: GCC 12 moves a co_returned member
}

QCoro::Task<std::optional<VoiceRoom>> VoiceRoomService::createRoom(QString mode, QString name,
                                                                   QString nick, QString password)
{
    QList<std::pair<QString, QJsonValue>> body{{QStringLiteral("action"), QStringLiteral("create")},
                                               {QStringLiteral("name"), name},
                                               {QStringLiteral("mode"), mode},
                                               {QStringLiteral("nick"), nick}};
    if (!password.isEmpty())
        body.append({QStringLiteral("password"), password});
    QPointer<VoiceRoomService> self(this);
    QCoro::Task<std::optional<QJsonObject>> posting = postAction(std::move(body));
    const std::optional<QJsonObject> reply = co_await std::move(posting);
    if (!self || m_disposed || !succeeded(reply))
        co_return std::nullopt;
    QCoro::Task<> refreshing = refresh(true);
    co_await std::move(refreshing);
    if (!self)
        co_return std::nullopt;
    Q_EMIT changed();
    // The reply is used only for its "ok"; the room is looked up by exact name in the refreshed
    // list. With two rooms of that name, the first listed is returned.
    for (const VoiceRoom &r : m_rooms) {
        if (r.name == name)
            co_return r;
    }
    // constFirst() below needs a list that is not empty.
    if (m_rooms.isEmpty())
        co_return std::nullopt;
    co_return VoiceRoom(m_rooms.constFirst());
}
