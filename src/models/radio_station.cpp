/*
 * Turns station-list JSON into RadioStation values, builds the two configured stations and decides
 * which names stand for the main one. Parsing has no failure result: a missing or mistyped member
 * leaves its field at the default, so a station can come back with an empty source. The name
 * helpers compare exactly, with no trimming or case folding.
 */
#include "models/radio_station.h"

#include "models/network_config.h"
#include "models/web_address.h"

namespace {

// A member as text: strings as they are, numbers written out; anything else is missing.
std::optional<QString> textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // QString::number(double) keeps six significant digits, so 1234567 would read
        // "1.23457e+06"; whole numbers go through qint64 to keep all their digits. 96.5 fails this
        // test and is written by the line below.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    return std::nullopt;
}

} // namespace

RadioStation RadioStation::fromJson(const QJsonObject &obj)
{
    RadioStation s;
    // Falls back to the name when the id is neither text nor number, then to an empty string. A
    // numeric id 7 becomes "7"; an id that is present but empty stays empty.
    s.id = textOf(obj.value(QLatin1String("id")))
               .value_or(textOf(obj.value(QLatin1String("name"))).value_or(QString()));
    if (const QJsonValue v = obj.value(QLatin1String("name")); v.isString())
        s.name = v.toString();
    if (const QJsonValue v = obj.value(QLatin1String("description")); v.isString())
        s.description = v.toString();
    if (const QJsonValue v = obj.value(QLatin1String("source")); v.isString())
        s.source = v.toString();
    // Stricter than textOf: a number counts as missing here. An empty string is still a present
    // value.
    auto optionalText = [&obj](const char *key) -> std::optional<QString> {
        const QJsonValue v = obj.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    s.namesite = optionalText("namesite");
    s.salon = optionalText("salon");
    s.genre = optionalText("genre");
    s.bitrate = textOf(obj.value(QLatin1String("bitrate")));
    s.currentSong = optionalText("current_song");
    // An empty "current_song" is present, so it keeps the second key from being read.
    if (!s.currentSong)
        s.currentSong = optionalText("currentArtistSong");
    return s;
}

namespace RadioStations {

QList<RadioStation> builtInStations(const NetworkConfig &network)
{
    RadioStation main;
    main.id = QStringLiteral("vexaria1");
    main.name = kMainStationName.toString();
    main.description = QStringLiteral("Vexaria Radio - Canal #VexariaRadio en IRC Parlanet");
    main.source =
        webAddress(network.radioStreamingBase, QStringLiteral("/listen/vexaria_radio/radio.mp3"));
    main.namesite = webAddress(network.radioStreamingBase, QStringLiteral("/public/vexaria_radio"));
    main.salon = kMainChannel.toString();
    main.genre = QStringLiteral("VARIEDAD");
    main.bitrate = QStringLiteral("128");

    RadioStation dj;
    // One key serves as the id and as the path segment of both addresses: "abc" gives
    // "/listen/abc/radio.mp3" and "/public/abc".
    const QString key = network.privateDjStationKey;
    dj.id = key;
    dj.name = network.privateDjStationName;
    dj.description = network.privateDjStationDescription;
    dj.source =
        webAddress(network.radioMediaServerBase, QStringLiteral("/listen/%1/radio.mp3").arg(key));
    dj.namesite = webAddress(network.radioMediaServerBase, QStringLiteral("/public/%1").arg(key));
    dj.genre = QStringLiteral("EN VIVO");
    dj.bitrate = QStringLiteral("192");
    return {main, dj};
}

bool isLegacyStationName(const QString &name)
{
    return name == QLatin1String("Callejera") || name == QLatin1String("Coralia") ||
           name == QLatin1String("Melodar");
}

QString mapLegacyStationName(const QString &name)
{
    return isLegacyStationName(name) ? kMainStationName.toString() : name;
}

std::optional<QString> mapLegacyStationName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    // The dereferenced value is a QString, so this picks the overload above and does not call
    // itself.
    return mapLegacyStationName(*name);
}

bool isMainStation(const RadioStation &station)
{
    return station.name == kMainStationName;
}

bool hasStationName(const RadioStation &station, const QString &name)
{
    return station.name == name;
}

} // namespace RadioStations
