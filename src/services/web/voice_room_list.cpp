/*
 * Keeps a list of voice rooms in step with the web server by polling it. A timer tick or a direct
 * call runs refresh(), which fetches the JSON, parses every entry into a fresh list and swaps that
 * in only when all of them parsed; changed() then tells listeners, unless the call was quiet. The
 * disposed flag and a QPointer to the list are checked after the wait, so an answer that comes too
 * late is dropped.
 */
#include "services/web/voice_room_list.h"

#include "base/app_error.h"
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
    // The range test also keeps the cast below defined: 12.0 gives 12, while 12.5 and 1e300 give
    // none.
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

} // namespace

QJsonObject StageParticipant::toJson() const
{
    return QJsonObject{{QStringLiteral("nick"), nick},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("hand"), hand},
                       {QStringLiteral("joinedAt"), joinedAt}};
}

StageParticipant StageParticipant::fromJson(const QJsonObject &json)
{
    StageParticipant p;
    p.nick = json.value(QLatin1String("nick")).toString();
    const QJsonValue role = json.value(QLatin1String("role"));
    // Participants are read leniently: a value of the wrong type falls back to a default here,
    // where the same mistake in a room's own text fields throws.
    p.role = role.isString() ? role.toString() : QStringLiteral("voice");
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
    // Checked but not stored. Only a missing key is let through: null or "5" throws, unlike the
    // text fields, where null counts as missing.
    const QJsonValue created = object.value(QLatin1String("created"));
    if (!created.isUndefined() && !integerOf(created))
        throw AppError(QStringLiteral("Sala de voz: «created» no es un entero"));
    const QJsonValue participants = object.value(QLatin1String("participants"));
    if (!participants.isUndefined() && !participants.isNull()) {
        if (!participants.isArray())
            throw AppError(QStringLiteral("Sala de voz: «participants» no es una lista"));
        for (const QJsonValue &p : participants.toArray()) {
            if (!p.isObject())
                throw AppError(QStringLiteral("Sala de voz: participante que no es un objeto"));
            room.participants.append(StageParticipant::fromJson(p.toObject()));
        }
    }
    return room;
}

VoiceRoomList::VoiceRoomList(QString webApiBase, QNetworkAccessManager *network,
                             VoiceRoomTimings timings, QObject *parent)
    : QObject(parent)
    , m_base(std::move(webApiBase))
    , m_timings(timings)
{
    // The empty deleter makes this a borrowed pointer: the caller's manager is never deleted from
    // here, while one made in refresh() is deleted with its last holder.
    if (network)
        m_network = std::shared_ptr<QNetworkAccessManager>(network, [](QNetworkAccessManager *) {});
    m_pollTimer.setInterval(m_timings.pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { refresh(); });
}

VoiceRoomList::~VoiceRoomList()
{
    m_disposed = true;
}

void VoiceRoomList::dispose()
{
    // Stopping the timer prevents new polls; the flag makes a refresh already waiting for its
    // answer give up when it resumes.
    m_disposed = true;
    m_pollTimer.stop();
}

void VoiceRoomList::startPolling()
{
    if (m_disposed || m_pollTimer.isActive())
        return;
    m_pollTimer.start();
    // The timer first fires after a whole interval, so this call fills the list without that wait.
    // The task is not awaited; refresh() runs on by itself.
    refresh();
}

void VoiceRoomList::stopPolling()
{
    m_pollTimer.stop();
}

QCoro::Task<> VoiceRoomList::refresh(bool quiet)
{
    if (m_disposed)
        co_return;
    if (!m_network)
        m_network = std::make_shared<QNetworkAccessManager>();
    // Both locals live in the coroutine frame: the first keeps the manager alive across the wait,
    // the second tells afterwards whether the list still exists.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    QPointer<VoiceRoomList> self(this);

    QString base = m_base;
    // Two trailing slashes are cut as well as one, so the path below never starts with a double
    // slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + QStringLiteral("/api/voice_channels.php"));
    url.setQuery(QUrlQuery{{QStringLiteral("action"), QStringLiteral("list")}});

    const WebResponse response =
        co_await webGet(*network, QNetworkRequest(url), m_timings.requestTimeoutMs);
    // The order matters: m_disposed is a member and may be read only once self shows that the list
    // is still there.
    if (!self || m_disposed)
        co_return;
    // The status is unset when no HTTP answer came, and an unset optional differs from 200, so
    // network errors leave here too.
    if (response.status != 200)
        co_return;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        co_return;
    const QJsonValue list = doc.object().value(QLatin1String("rooms"));
    if (!list.isArray())
        co_return;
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
