#include "services/radio/radio_web.h"

#include "base/app_error.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// A member that must be of one type when present.
bool typed(const QJsonObject &obj, const char *key, QJsonValue::Type type)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() || v.type() == type;
}

// An object member, {} when missing; false when present with another type.
bool objectMember(const QJsonObject &obj, const char *key, QJsonObject &out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        out = {};
        return true;
    }
    if (!v.isObject())
        return false;
    out = v.toObject();
    return true;
}

QString text(const QJsonObject &obj, const char *key, const QString &fallback = {})
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

bool exactlyTrue(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

} // namespace

namespace RadioWeb {

std::optional<RadioStatus> parseStatus(const QJsonObject &obj)
{
    using T = QJsonValue::Type;
    QJsonObject station, live, nowPlaying, listeners, stream, lucero, next;
    if (!objectMember(obj, "station", station) || !objectMember(obj, "live", live) ||
        !objectMember(obj, "now_playing", nowPlaying) ||
        !objectMember(obj, "listeners", listeners) || !objectMember(obj, "stream", stream) ||
        !objectMember(obj, "lucero", lucero) || !objectMember(obj, "playing_next", next))
        return std::nullopt;
    const bool typesOk =
        typed(obj, "fetched_at", T::Double) && typed(obj, "error", T::String) &&
        typed(obj, "channel", T::String) && typed(obj, "dj_room", T::String) &&
        typed(station, "name", T::String) && typed(station, "description", T::String) &&
        typed(station, "listen_url", T::String) && typed(station, "public_player_url", T::String) &&
        typed(live, "streamer_name", T::String) && typed(live, "label", T::String) &&
        typed(nowPlaying, "display", T::String) && typed(nowPlaying, "artist", T::String) &&
        typed(nowPlaying, "title", T::String) && typed(nowPlaying, "art_url", T::String) &&
        typed(nowPlaying, "playlist", T::String) && typed(nowPlaying, "elapsed_label", T::String) &&
        typed(nowPlaying, "remaining_label", T::String) && typed(next, "display", T::String) &&
        typed(stream, "format", T::String) && typed(stream, "bitrate", T::Double) &&
        typed(listeners, "current", T::Double) && typed(listeners, "unique", T::Double) &&
        typed(lucero, "commands", T::Array);
    if (!typesOk)
        return std::nullopt;
    for (const QJsonValue &c : lucero.value(QLatin1String("commands")).toArray()) {
        if (!c.isObject())
            return std::nullopt;
        const QJsonObject command = c.toObject();
        if (!typed(command, "command", T::String) || !typed(command, "description", T::String))
            return std::nullopt;
    }
    RadioStatus s;
    s.ok = exactlyTrue(obj, "ok");
    s.fetchedAt = qint64(obj.value(QLatin1String("fetched_at")).toDouble());
    if (const QJsonValue e = obj.value(QLatin1String("error")); e.isString())
        s.error = e.toString();
    s.channel = text(obj, "channel", s.channel);
    s.isLive = exactlyTrue(live, "is_live");
    s.streamerName = text(live, "streamer_name");
    s.nowPlaying = text(nowPlaying, "display");
    s.artist = text(nowPlaying, "artist");
    s.title = text(nowPlaying, "title");
    s.isRequest = exactlyTrue(nowPlaying, "is_request");
    if (obj.contains(QLatin1String("playing_next")) &&
        next.value(QLatin1String("display")).isString())
        s.playingNext = next.value(QLatin1String("display")).toString();
    return s;
}

QCoro::Task<RadioStatus> fetchStatus(QNetworkAccessManager &network, QString webApiBase,
                                     int timeoutMs)
{
    QNetworkRequest request(QUrl(webAddress(webApiBase, kStatusPath)));
    const WebResponse r = co_await webGet(network, request, timeoutMs);
    if (!r.status)
        throw AppError(r.error);
    if (*r.status != 200)
        throw AppError(QStringLiteral("HTTP %1").arg(*r.status));
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject())
        throw AppError(QStringLiteral("Respuesta de estado de radio no válida"));
    const std::optional<RadioStatus> status = parseStatus(doc.object());
    if (!status)
        throw AppError(QStringLiteral("Respuesta de estado de radio no válida"));
    if (!status->ok)
        throw AppError(status->error.value_or(QStringLiteral("Estado de radio no disponible")));
    co_return *status;
}

std::optional<QList<RadioStation>> parseStationList(const QByteArray &body)
{
    if (!body.trimmed().startsWith('['))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray())
        return std::nullopt;
    QList<RadioStation> out;
    for (const QJsonValue &v : doc.array()) {
        if (v.isObject())
            out.append(RadioStation::fromJson(v.toObject()));
    }
    return out;
}

QCoro::Task<std::optional<QList<RadioStation>>>
fetchStationList(QNetworkAccessManager &network, QStringList candidates, int timeoutMs)
{
    for (const QString &address : candidates) {
        const WebResponse r = co_await webGet(network, QNetworkRequest(QUrl(address)), timeoutMs);
        if (r.status && *r.status == 200)
            co_return parseStationList(r.body);
    }
    co_return std::nullopt;
}

RadioNowPlaying parseNowPlaying(const QJsonObject &obj)
{
    const QJsonObject song =
        obj.value(QLatin1String("now_playing")).toObject().value(QLatin1String("song")).toObject();
    const QString artist = text(song, "artist").trimmed();
    const QString title = text(song, "title").trimmed();
    const QString songText = text(song, "text").trimmed();
    RadioNowPlaying n;
    if (!songText.isEmpty())
        n.songText = songText;
    else if (!artist.isEmpty() && !title.isEmpty())
        n.songText = artist + QStringLiteral(" - ") + title;
    else if (!title.isEmpty())
        n.songText = title;
    const QJsonObject live = obj.value(QLatin1String("live")).toObject();
    n.isLive = exactlyTrue(live, "is_live");
    n.streamerName = text(live, "streamer_name").trimmed();
    return n;
}

QCoro::Task<std::optional<RadioNowPlaying>> fetchNowPlaying(QNetworkAccessManager &network,
                                                            QString url, int timeoutMs)
{
    const WebResponse r = co_await webGet(network, QNetworkRequest(QUrl(url)), timeoutMs);
    if (!r.status || *r.status != 200)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject())
        co_return std::nullopt;
    co_return parseNowPlaying(doc.object());
}

} // namespace RadioWeb
