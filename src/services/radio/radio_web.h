#pragma once

#include "models/radio_station.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The radio station's status as the network's status endpoint reports it.
struct RadioStatus
{
    bool ok = false;
    qint64 fetchedAt = 0;
    std::optional<QString> error;
    QString channel = QStringLiteral("#VexariaRadio");
    bool isLive = false;
    QString streamerName;
    QString nowPlaying;
    QString artist;
    QString title;
    bool isRequest = false;
    std::optional<QString> playingNext;

    bool operator==(const RadioStatus &) const = default;
};

// What a now-playing API says of one station.
struct RadioNowPlaying
{
    std::optional<QString> songText; // text, else "artist - title", else title
    bool isLive = false;
    QString streamerName;
    bool operator==(const RadioNowPlaying &) const = default;
};

namespace RadioWeb {

inline constexpr QStringView kStationListPath = u"/static/plugins/stations.json";
inline constexpr QStringView kStatusPath = u"/api/vexaria_radio_status.php";
inline constexpr QStringView kMainNowPlayingPath = u"/api/nowplaying/vexaria_radio";
inline constexpr QStringView kPrivateNowPlayingPath = u"/api/nowplaying/1";

// The status object; none when a member has the wrong type.
std::optional<RadioStatus> parseStatus(const QJsonObject &obj);
// GET <webApiBase>/api/vexaria_radio_status.php; throws AppError with the server's error,
// "Estado de radio no disponible", "HTTP <code>" or the network's failure.
QCoro::Task<RadioStatus> fetchStatus(QNetworkAccessManager &network, QString webApiBase,
                                     int timeoutMs);

// The station list file's array; none when the body is not a JSON array.
std::optional<QList<RadioStation>> parseStationList(const QByteArray &body);
// Each candidate address in turn, the first HTTP 200 wins; none when all failed.
QCoro::Task<std::optional<QList<RadioStation>>>
fetchStationList(QNetworkAccessManager &network, QStringList candidates, int timeoutMs);

RadioNowPlaying parseNowPlaying(const QJsonObject &obj);
// None unless HTTP 200 with a JSON object.
QCoro::Task<std::optional<RadioNowPlaying>> fetchNowPlaying(QNetworkAccessManager &network,
                                                            QString url, int timeoutMs);

} // namespace RadioWeb
