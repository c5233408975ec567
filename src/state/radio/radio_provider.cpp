/*
 * Holds the radio's stations, selection, volume and favourites in one observable state, and turns
 * user actions into calls on the radio service. The active station is a copy of a list entry, so
 * an update has to reach both. Saved preferences load first, timers then enrich the stations with
 * fetched details, and a play goes through selection, a short settle delay and the service. The
 * state can change while a coroutine waits, so the refreshes read it again before they write.
 */
#include "state/radio/radio_provider.h"

#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "models/web_address.h"
#include "services/radio/radio_service.h"
#include "services/radio/radio_web.h"
#include "state/app/app_start.h"
#include "state/app/preference_store.h"
#include "state/radio/radio_notifiers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kVolumeKey = QStringLiteral("radio_volume");
const QString kStarredKey = QStringLiteral("radio_starred");
const QString kActiveKey = QStringLiteral("radio_active");

// Text that isn't a JSON array gives an empty list, and entries that aren't strings are skipped.
// Names are mapped before the duplicate check, so two old names that map to the same station leave
// one favourite.
QStringList decodeStarred(const QString &json)
{
    QStringList out;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString())
            continue;
        const QString name = RadioStations::mapLegacyStationName(v.toString());
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

QString encodeStarred(const QStringList &names)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

// The live suffix of a now-playing description and the song text the station shows.
void applyNowPlaying(RadioStation &station, const QString &baseDescription,
                     const RadioNowPlaying &now)
{
    // Starts from the base text each time, not from the station's own description, so repeated
    // refreshes don't pile up live suffixes: base "Pop" with streamer "nova" gives "Pop 🔴 EN VIVO
    // (nova)" however often it runs.
    QString description = baseDescription;
    if (now.isLive) {
        description += now.streamerName.isEmpty()
                           ? QStringLiteral(" 🔴 EN VIVO")
                           : QStringLiteral(" 🔴 EN VIVO (%1)").arg(now.streamerName);
        station.currentSong = now.streamerName.isEmpty()
                                  ? QStringLiteral("Emisión en directo")
                                  : QStringLiteral("En directo: %1").arg(now.streamerName);
    } else {
        station.currentSong = now.songText;
    }
    station.description = description;
}

} // namespace

RadioProvider::RadioProvider(PreferenceStore &preferences, QNetworkAccessManager &network,
                             NetworkConfig config, RadioService &service,
                             RadioStatusNotifier &status, RadioTimings timings, QObject *parent)
    : ValueNotifier({}, parent)
    , m_preferences(preferences)
    , m_network(network)
    , m_config(std::move(config))
    , m_service(service)
    , m_status(status)
    , m_timings(timings)
{
    // Loaded on the next turn, as the first screen asks for the radio while it is built.
    QTimer::singleShot(0, this, [this] { loadPreferences(); });
    connect(&m_stationTimer, &QTimer::timeout, this,
            [this] { StartUp::runDetached(refreshStations(), QStringLiteral("RadioProvider")); });
    m_stationTimer.start(m_timings.stationRefreshMs);
    // Shared by two timers: the one-shot brings the first answer early (5 s by default), the
    // repeating one follows every 60 s. Both requests run detached, so neither waits for the
    // other.
    auto nowPlaying = [this] {
        StartUp::runDetached(refreshMainNowPlaying(), QStringLiteral("RadioProvider"));
        StartUp::runDetached(refreshPrivateSessionNowPlaying(), QStringLiteral("RadioProvider"));
    };
    connect(&m_nowPlayingTimer, &QTimer::timeout, this, nowPlaying);
    m_nowPlayingTimer.start(m_timings.nowPlayingMs);
    m_firstNowPlaying.setSingleShot(true);
    connect(&m_firstNowPlaying, &QTimer::timeout, this, nowPlaying);
    m_firstNowPlaying.start(m_timings.firstNowPlayingMs);
}

RadioProvider::~RadioProvider()
{
    m_stationTimer.stop();
    m_nowPlayingTimer.stop();
    m_firstNowPlaying.stop();
}

bool RadioProvider::isRadioChannel(const QString &channel)
{
    const QString c = channel.trimmed().toLower();
    return c == QLatin1String("#vexariaradio") || c == QLatin1String("#parlanet");
}

// An open "#parlanet" is returned in the letter case of the open key. A status channel that is
// blank after trimming counts as missing.
QString RadioProvider::socialChannel() const
{
    if (openChannel.value().trimmed().compare(u"#parlanet", Qt::CaseInsensitive) == 0)
        return openChannel.value().trimmed();
    if (const std::optional<RadioStatus> &s = m_status.value().status;
        s && !s->channel.trimmed().isEmpty())
        return s->channel.trimmed();
    return RadioStations::kMainChannel.toString();
}

void RadioProvider::loadPreferences()
{
    // A stored value outside 0 to 1 is pulled into the range, so 1.7 loads as 1.0.
    const double volume = std::clamp(m_preferences.getDouble(kVolumeKey, kDefaultVolume), 0.0, 1.0);
    const QString storedStarred = m_preferences.getString(kStarredKey);
    const QStringList starred = decodeStarred(storedStarred);
    // The favourites must be in the state before selectInitialStation runs, since it reads them
    // when no station was saved.
    RadioState s = value();
    s.volume = volume;
    s.starred = starred;
    set(std::move(s));
    // Stays empty when the key is absent, which differs from a saved name that is unknown: the
    // first lets the favourites decide, the second ends at the first station.
    std::optional<QString> active;
    if (m_preferences.contains(kActiveKey))
        active = m_preferences.getString(kActiveKey);
    const std::optional<QString> mapped = RadioStations::mapLegacyStationName(active);
    selectInitialStation(mapped);
    if (active && RadioStations::isLegacyStationName(*active))
        m_preferences.setString(kActiveKey, *mapped);
    // Searches the raw JSON text, because the decoded list already holds the mapped names.
    if (storedStarred.contains(QLatin1String("Callejera")) ||
        storedStarred.contains(QLatin1String("Coralia")) ||
        storedStarred.contains(QLatin1String("Melodar")))
        m_preferences.setString(kStarredKey, encodeStarred(starred));
}

void RadioProvider::savePreferences()
{
    m_preferences.setDouble(kVolumeKey, value().volume);
    m_preferences.setString(kStarredKey, encodeStarred(value().starred));
    // With no active station, the name saved earlier is left as it was.
    if (value().activeStation)
        m_preferences.setString(kActiveKey, value().activeStation->name);
}

// Tries the preferred name, or without one the favourites, or without those the main station;
// whichever applies falls back to the first station when it finds no match. List order decides
// among favourites, not the order in which they were starred. It also resets the station list to
// the built-in one, which drops details fetched earlier.
void RadioProvider::selectInitialStation(std::optional<QString> preferred)
{
    preferred = RadioStations::mapLegacyStationName(preferred);
    const QList<RadioStation> stations = RadioStations::builtInStations(m_config);
    auto named = [&stations](const QString &name) -> std::optional<RadioStation> {
        for (const RadioStation &s : stations) {
            if (RadioStations::hasStationName(s, name))
                return s;
        }
        return std::nullopt;
    };
    std::optional<RadioStation> choice;
    if (!stations.isEmpty()) {
        if (preferred) {
            choice = named(*preferred).value_or(stations.first());
        } else if (!value().starred.isEmpty()) {
            for (const RadioStation &s : stations) {
                if (value().starred.contains(s.name)) {
                    choice = s;
                    break;
                }
            }
            if (!choice)
                choice = stations.first();
        } else {
            choice = named(RadioStations::kMainStationName.toString()).value_or(stations.first());
        }
    }
    RadioState s = value();
    s.stations = stations;
    s.activeStation = choice;
    s.playbackError = false;
    set(std::move(s));
}

// Writes to both the list entry and the active copy, which are separate values; updating just one
// would leave them showing different songs.
void RadioProvider::replaceStation(const RadioStation &station)
{
    RadioState s = value();
    for (RadioStation &st : s.stations) {
        if (st.name == station.name)
            st = station;
    }
    if (s.activeStation && s.activeStation->name == station.name)
        s.activeStation = station;
    set(std::move(s));
}

QCoro::Task<> RadioProvider::refreshStations()
{
    // The answer only enriches entries that exist and adds none, so without stations there is
    // nothing to ask for.
    if (value().stations.isEmpty())
        co_return;
    const QString address = webAddress(m_config.webApiBase, RadioWeb::kStationListPath);
    QPointer<RadioProvider> self(this);
    // The same address twice: one failed try is not the end of the refresh.
    QStringList candidates{address, address};
    const std::optional<QList<RadioStation>> fetched = co_await RadioWeb::fetchStationList(
        m_network, std::move(candidates), m_timings.fetchTimeoutMs);
    if (!self || !fetched)
        co_return;
    // If the fetched list repeats a name, the later entry replaces the earlier one.
    QHash<QString, RadioStation> byName;
    for (const RadioStation &f : *fetched)
        byName.insert(f.name, f);
    // Read after the wait, so a volume or selection changed in the meantime is kept.
    RadioState s = value();
    for (RadioStation &st : s.stations) {
        const auto it = byName.constFind(st.name);
        if (it != byName.cend()) {
            // A detail the fetched entry lacks leaves the present value in place.
            if (it->genre)
                st.genre = it->genre;
            if (it->bitrate)
                st.bitrate = it->bitrate;
            if (it->currentSong)
                st.currentSong = it->currentSong;
        } else if (s.activeStation && s.activeStation->name == st.name &&
                   s.activeStation->currentSong && s.activeStation->currentSong != st.currentSong) {
            // The active copy is about to be overwritten from the list, so a song that only it
            // holds is moved into the list entry first; otherwise this refresh would lose it.
            st.currentSong = s.activeStation->currentSong;
        }
    }
    if (s.activeStation) {
        for (const RadioStation &st : s.stations) {
            if (st.name == s.activeStation->name) {
                s.activeStation = st;
                break;
            }
        }
    }
    set(std::move(s));
}

// A timeout of 0 or less, such as the default -1, means the usual fetch timeout. When no answer
// comes, the station keeps its last song and description.
QCoro::Task<> RadioProvider::refreshMainNowPlaying(int timeoutMs)
{
    const auto has = [this] {
        return std::any_of(value().stations.cbegin(), value().stations.cend(),
                           [](const RadioStation &s) { return RadioStations::isMainStation(s); });
    };
    if (!has())
        co_return;
    QPointer<RadioProvider> self(this);
    const std::optional<RadioNowPlaying> now = co_await RadioWeb::fetchNowPlaying(
        m_network, webAddress(m_config.radioStreamingBase, RadioWeb::kMainNowPlayingPath),
        timeoutMs > 0 ? timeoutMs : m_timings.fetchTimeoutMs);
    if (!self || !now)
        co_return;
    // Works on a copy of the entry and leaves the loop right after replaceStation, which sets a
    // new state; going on would walk a list that has just been replaced.
    for (RadioStation st : value().stations) {
        if (!RadioStations::isMainStation(st))
            continue;
        applyNowPlaying(st, RadioStations::builtInStations(m_config).first().description, *now);
        replaceStation(st);
        break;
    }
}

QCoro::Task<> RadioProvider::refreshPrivateSessionNowPlaying()
{
    const RadioStation *session = privateSessionStation();
    if (!session)
        co_return;
    // The pointer leads into the current state, which may be replaced during the wait, so the name
    // is copied and the station looked up again afterwards.
    const QString name = session->name;
    QPointer<RadioProvider> self(this);
    const std::optional<RadioNowPlaying> now = co_await RadioWeb::fetchNowPlaying(
        m_network, webAddress(m_config.radioMediaServerBase, RadioWeb::kPrivateNowPlayingPath),
        m_timings.fetchTimeoutMs);
    if (!self || !now)
        co_return;
    for (RadioStation st : value().stations) {
        if (st.name != name)
            continue;
        applyNowPlaying(st, m_config.privateDjStationDescription, *now);
        replaceStation(st);
        break;
    }
}

// The pointer is good only until the state is next set. An entry that counts as the main station
// is skipped even if it bears the private name, so the two now-playing refreshes don't write to
// the same entry.
const RadioStation *RadioProvider::privateSessionStation() const
{
    for (const RadioStation &s : value().stations) {
        if (s.name == m_config.privateDjStationName && !RadioStations::isMainStation(s))
            return &s;
    }
    return nullptr;
}

// Choosing the main station first asks for its current song, with a short timeout (1.5 s by
// default) so a slow server holds up the selection only briefly; other stations are selected at
// once. The choice is saved, but playback isn't started here.
QCoro::Task<> RadioProvider::setActiveStation(RadioStation station)
{
    QPointer<RadioProvider> self(this);
    if (RadioStations::isMainStation(station)) {
        co_await refreshMainNowPlaying(m_timings.selectRefreshMs);
        if (!self)
            co_return;
        // The refresh updated the list, not the caller's copy, so the fresh entry is taken from
        // there.
        for (const RadioStation &s : value().stations) {
            if (RadioStations::isMainStation(s)) {
                station = s;
                break;
            }
        }
    }
    RadioState s = value();
    s.activeStation = station;
    s.playbackError = false;
    set(std::move(s));
    savePreferences();
}

QString RadioProvider::playFailureText(const QString &stationName, const QString &error)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString why = QString(error).replace(space, QStringLiteral(" ")).trimmed();
    if (error.contains(QLatin1String("CORS")) || error.contains(QLatin1String("Failed to load")))
        return QStringLiteral("No se pudo reproducir %1\n\nEl servidor de radio puede tener "
                              "restricciones de CORS.\nIntenta con otra estación.")
            .arg(stationName);
    // Cut after white space runs are collapsed, so they don't use up the limit: a 300-character
    // error without such runs becomes its first 220 characters plus "…".
    if (why.size() > 220)
        why = why.left(220) + QStringLiteral("…");
    // Both values go into one arg call, so a "%2" inside the station name isn't taken for a
    // placeholder.
    return QStringLiteral("No se pudo reproducir %1\n\nError: %2\nIntenta con otra estación.")
        .arg(stationName, why);
}

// Plays whatever is selected once the settle delay ends, so a selection changed during the delay
// is the one that starts. With first set, a failure leaves isPlaying alone and shows a short red
// notice instead of the longer closable one.
QCoro::Task<> RadioProvider::startSelected(bool first)
{
    QPointer<RadioProvider> self(this);
    co_await delayOwnedBy(this, m_timings.playSettleMs);
    if (!value().activeStation)
        co_return;
    // Copied because the selection may change while playStation is pending, and a failure notice
    // must name the station that was tried.
    const RadioStation station = *value().activeStation;
    TLOG(QStringLiteral("🎵 [RadioControls] Estación actualizada%1: %2")
             .arg(first ? QStringLiteral(" (primera)") : QString(), station.name));
    TLOG(QStringLiteral("🎵 [RadioControls] URL a reproducir: %1").arg(station.source));
    QString error;
    try {
        co_await m_service.playStation(station);
    } catch (const AppError &e) {
        error = e.message();
    }
    if (!self)
        co_return;
    // The text stays null when playStation returns without throwing, which is how success is told
    // apart.
    if (error.isNull()) {
        RadioState s = value();
        s.isPlaying = true;
        s.playbackError = false;
        set(std::move(s));
        co_return;
    }
    RadioState s = value();
    s.playbackError = true;
    if (!first)
        s.isPlaying = false;
    set(std::move(s));
    if (first)
        Q_EMIT notice(QStringLiteral("Error al reproducir la radio: %1").arg(error), 3000, 2);
    else
        Q_EMIT notice(playFailureText(station.name, error), 6000, 3, true);
}

// A given station wins over the active one. With neither, the first in the list is selected and
// started; with no stations at all, only the built-in list is loaded and nothing plays, so it
// takes another call to start.
QCoro::Task<> RadioProvider::play(std::optional<RadioStation> station)
{
    const std::optional<RadioStation> target = station ? station : value().activeStation;
    // Handed over before any start, so playback begins at the volume the state shows.
    m_service.setVolume(value().volume);
    if (!target && value().stations.isEmpty()) {
        Q_EMIT notice(QStringLiteral("No hay estaciones de radio disponibles. Cargando..."), 2000,
                      0);
        selectInitialStation();
        co_return;
    }
    if (!target) {
        co_await setActiveStation(value().stations.first());
        co_await startSelected(true);
        co_return;
    }
    co_await setActiveStation(*target);
    setPlaybackError(false);
    co_await startSelected(false);
}

QCoro::Task<> RadioProvider::playFromList(RadioStation station)
{
    QPointer<RadioProvider> self(this);
    co_await setActiveStation(station);
    co_await delayOwnedBy(this, m_timings.playSettleMs);
    if (!value().activeStation)
        co_return;
    const RadioStation chosen = *value().activeStation;
    TLOG(QStringLiteral("🎵 [RadioStationsList] Estación actualizada: %1").arg(chosen.name));
    TLOG(QStringLiteral("🎵 [RadioStationsList] URL a reproducir: %1").arg(chosen.source));
    bool ok = true;
    try {
        co_await m_service.playStation(chosen);
    } catch (const AppError &) {
        ok = false;
    }
    if (!self)
        co_return;
    // setActiveStation has already cleared playbackError, so success only has to set isPlaying. A
    // failure raises the error flag and leaves isPlaying as it was.
    if (ok)
        setPlaying(true);
    else
        setPlaybackError(true);
}

QCoro::Task<> RadioProvider::step(int delta)
{
    QList<RadioStation> candidates;
    for (const RadioStation &s : value().stations) {
        if (value().starred.contains(s.name))
            candidates.append(s);
    }
    // Stepping among fewer than two favourites would lead nowhere new, so the whole list is used
    // instead.
    if (candidates.size() < 2)
        candidates = value().stations;
    if (candidates.isEmpty())
        co_return;
    qsizetype i = -1;
    if (value().activeStation) {
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            if (candidates[k].name == value().activeStation->name) {
                i = k;
                break;
            }
        }
    }
    const qsizetype n = candidates.size();
    // Adding n keeps the index from going negative, as % keeps the sign: with n = 3, i = 0 and
    // delta = -1, -1 % 3 is -1, plus 3 is 2, the last station. When the active station isn't a
    // candidate, a step back begins at the end and a step forward at the start.
    const qsizetype next = i < 0 ? (delta < 0 ? n - 1 : 0) : ((i + delta) % n + n) % n;
    // While nothing plays, stepping only changes the selection; during playback it also starts the
    // new station.
    if (!value().isPlaying)
        co_await setActiveStation(candidates[next]);
    else
        co_await play(candidates[next]);
}

void RadioProvider::pause()
{
    m_service.pause();
    setPlaying(false);
}

void RadioProvider::stop()
{
    m_service.stop();
    setPlaying(false);
}

void RadioProvider::setVolume(double volume)
{
    RadioState s = value();
    s.volume = std::clamp(volume, 0.0, 1.0);
    // Taken before the state is moved away, so the service gets the clamped value.
    const double v = s.volume;
    set(std::move(s));
    savePreferences();
    m_service.setVolume(v);
}

// Unmuting goes to the default, not to the earlier volume: 0.4 becomes 0, then 0.85. Both steps go
// through setVolume and are therefore saved.
void RadioProvider::toggleMute()
{
    setVolume(value().volume > 0 ? 0.0 : kDefaultVolume);
}

void RadioProvider::toggleFavourite(const RadioStation &station)
{
    RadioState s = value();
    // removeOne returns false when the name is absent, so one call serves as both the test and the
    // removal.
    if (!s.starred.removeOne(station.name))
        s.starred.append(station.name);
    set(std::move(s));
    savePreferences();
}

bool RadioProvider::isFavourite(const RadioStation &station) const
{
    return value().starred.contains(station.name);
}

void RadioProvider::setPlaying(bool playing)
{
    // An unchanged flag returns early, so no equal state is set.
    if (value().isPlaying == playing)
        return;
    RadioState s = value();
    s.isPlaying = playing;
    set(std::move(s));
}

void RadioProvider::setPlaybackError(bool error)
{
    if (value().playbackError == error)
        return;
    RadioState s = value();
    s.playbackError = error;
    set(std::move(s));
}
