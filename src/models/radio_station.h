#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct NetworkConfig;

// One radio station. Its name is its identity: favourites, the selection and the station list
// file all match stations by name.
struct RadioStation
{
    QString id;
    QString name = QStringLiteral("Radio");
    QString description;
    QString source;                  // the stream address
    std::optional<QString> namesite; // the public player page
    std::optional<QString> salon;    // the IRC channel
    std::optional<QString> genre;
    std::optional<QString> bitrate;
    std::optional<QString> currentSong;

    // An HLS stream: never watched for stalls, never given a volume, paused by flag only.
    bool isHls() const { return source.contains(QLatin1String(".m3u8")); }

    // One element of the station list file; values of the wrong type count as missing.
    static RadioStation fromJson(const QJsonObject &obj);
    bool operator==(const RadioStation &) const = default;
};

namespace RadioStations {

inline constexpr QStringView kMainStationName = u"Vexaria_Radio";
inline constexpr QStringView kMainChannel = u"#VexariaRadio";

// The main station and the DJ's private session, built afresh on each call.
QList<RadioStation> builtInStations(const NetworkConfig &network);
// The former sister stations "Callejera", "Coralia" and "Melodar" are read as the main
// station; any other name passes (exact, case-sensitive).
std::optional<QString> mapLegacyStationName(const std::optional<QString> &name);
QString mapLegacyStationName(const QString &name);
bool isLegacyStationName(const QString &name);
bool isMainStation(const RadioStation &station);
bool hasStationName(const RadioStation &station, const QString &name);

} // namespace RadioStations
