/*
 * Plays one radio station at a time and tries to bring it back when it stops, ends or freezes.
 * playStation() goes through start() to playStationWeb(), which makes a new RadioPlayer and tests
 * its state after timed waits before the station counts as playing. From then on a repeating
 * watchdog reports frozen positions to stall(), while the player's own stop or end goes to
 * webRetry(). Both leave an action in m_recoveryAction for the one-shot m_recovery timer, so at
 * most one recovery is waiting. pause() and stop() set m_suppressRecovery to hold these paths
 * back, and start() clears it.
 */
#include "services/radio/radio_service.h"

#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/radio/radio_player.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

QString radioPlayerStateName(RadioService::PlayerState state)
{
    switch (state) {
    case RadioService::PlayerState::stopped:
        return QStringLiteral("stopped");
    case RadioService::PlayerState::playing:
        return QStringLiteral("playing");
    case RadioService::PlayerState::paused:
        return QStringLiteral("paused");
    case RadioService::PlayerState::completed:
        return QStringLiteral("completed");
    case RadioService::PlayerState::disposed:
        return QStringLiteral("disposed");
    }
    return QString();
}

RadioService::RadioService(RadioServiceTimings timings, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
{
    m_recovery.setSingleShot(true);
    connect(&m_recovery, &QTimer::timeout, this, [this] {
        // The action is moved into a local before it runs: start() calls cancelRecovery(), which
        // empties m_recoveryAction and would otherwise destroy the function being executed.
        if (auto action = std::exchange(m_recoveryAction, {}))
            action();
    });
    connect(&m_watchdog, &QTimer::timeout, this, &RadioService::watchdogTick);
}

RadioService::~RadioService()
{
    m_watchdog.stop();
    m_recovery.stop();
}

// The first attempt is immediate and later ones wait longer. With a stallStepMs of 1000 and a
// limit above 3, attempts 1, 2 and 3 wait 0, 2000 and 3000 ms. No value means that no attempt is
// to be made: the number is below 1 or has reached kStallLimit.
std::optional<int> RadioService::stallDelayMs(int attempt, const RadioServiceTimings &timings)
{
    if (attempt < 1 || attempt >= kStallLimit)
        return std::nullopt;
    return attempt == 1 ? 0 : attempt * timings.stallStepMs;
}

std::optional<RadioService::PlayerState> RadioService::playerState() const
{
    if (!m_player)
        return std::nullopt;
    return m_player->state();
}

void RadioService::init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The desktop has no audio session to configure: the player's output is the session.
    TLOG(QStringLiteral("🎵 [RadioService] Servicio de radio listo"));
}

void RadioService::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    // For an HLS station the volume is only stored; playStationWeb() gives the stored value to the
    // next player it makes.
    if (m_currentStation && m_currentStation->isHls())
        return;
    if (m_player)
        m_player->setVolume(m_volume);
}

void RadioService::stopAppSounds()
{
    if (m_stopAppSounds)
        m_stopAppSounds();
}

void RadioService::setPlaying(bool playing)
{
    // Emits for a real change of the flag alone, so code that sets or clears the station emits
    // playbackChanged itself.
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT playbackChanged();
}

void RadioService::cancelRecovery()
{
    m_recovery.stop();
    m_recoveryAction = {};
}

void RadioService::dropPlayer(RadioPlayer *player)
{
    if (!player)
        return;
    // Signals are cut first, or the stop below could look like a broken stream and ask for a
    // retry. deleteLater() allows a player to be dropped from inside one of its own signals.
    player->disconnect(this);
    player->stop();
    player->release();
    player->deleteLater();
    // Another player may already be the current one, and it must stay in place.
    if (m_player == player)
        m_player = nullptr;
}

QCoro::Task<> RadioService::playStation(RadioStation station)
{
    co_await start(std::move(station), false);
}

// The station is taken by value because this coroutine outlives the timer action that held it.
// Nobody awaits it, so an AppError is caught here; if recovery is not suppressed, the failure
// counts as a further stall.
QCoro::Task<> RadioService::recoverStall(RadioStation station)
{
    QString error;
    try {
        co_await start(station, false);
    } catch (const AppError &e) {
        error = e.message();
    }
    // A null string means that nothing was thrown; an empty but non-null message still counts as
    // an error.
    if (error.isNull())
        co_return;
    TLOG(QStringLiteral("⚠️ [RadioService] Falló la recuperación: %1").arg(error));
    if (!m_suppressRecovery)
        stall(QStringLiteral("recuperación fallida"));
}

QCoro::Task<> RadioService::retryAfterStop(RadioStation station)
{
    QString error;
    try {
        // The retry keeps its count, or the limit and the growing waits would never apply.
        co_await start(station, true);
    } catch (const AppError &e) {
        error = e.message();
    }
    if (error.isNull())
        co_return;
    TLOG(QStringLiteral("⚠️ [RadioService Web] Error en reconexión: %1").arg(error));
    // start() can fail after its own stop() has set this flag, and later recoveries would then be
    // held back.
    m_suppressRecovery = false;
}

// Drops any waiting recovery, stops a station that is playing, tries the new one up to twice and
// then starts the watchdog. A second failure leaves as an AppError before the last two statements,
// so the watchdog is not started in that case.
QCoro::Task<> RadioService::start(RadioStation station, bool keepRetryCount)
{
    TLOG(QStringLiteral("🎵 [RadioService] playStation llamado para: %1 (%2)")
             .arg(station.name, station.source));
    m_suppressRecovery = false;
    cancelRecovery();
    if (!keepRetryCount)
        m_webRetryCount = 0;
    stopAppSounds();
    if (m_isPlaying && m_currentStation) {
        // stop() sets the retry count to zero, so it is carried across the call to honour
        // keepRetryCount.
        const int retries = m_webRetryCount;
        stop();
        m_webRetryCount = retries;
        co_await delayOwnedBy(this, m_timings.stopSettleMs);
    }
    // Kept apart from m_currentStation, which stop() and a failed attempt clear. stall() and
    // webRetry() fall back on this copy.
    m_recoverStation = station;
    TLOG(QStringLiteral("🎵 [RadioService] Reproduciendo: %1 (%2)")
             .arg(station.name, station.source));
    // The message is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the second attempt has to wait.
    QString firstError;
    try {
        co_await playStationWeb(station);
    } catch (const AppError &e) {
        firstError = e.message();
    }
    if (!firstError.isNull()) {
        TLOG(QStringLiteral("🔁 [RadioService] Primer intento falló, reintentando: %1")
                 .arg(firstError));
        co_await delayOwnedBy(this, m_timings.secondAttemptMs);
        co_await playStationWeb(station);
    }
    m_suppressRecovery = false;
    startWatchdog();
}

QCoro::Task<> RadioService::playStationWeb(RadioStation station)
{
    TLOG(QStringLiteral("📻 [RadioService Web] _playStationWeb llamado para: %1").arg(station.name));
    TLOG(QStringLiteral("📻 [RadioService Web] URL de la estación: %1").arg(station.source));
    // Only the address is compared: a playing station with the same source is left alone even if
    // its name differs.
    if (m_currentStation && m_currentStation->source == station.source && m_isPlaying)
        co_return;

    if (m_player) {
        dropPlayer(m_player);
        co_await delayOwnedBy(this, m_timings.releaseSettleMs);
    }
    auto *player = new RadioPlayer(this);
    m_player = player;
    player->setVolume(m_volume);
    // While this coroutine waits, stop() or another start may drop the player. The guarded pointer
    // turns null once it is deleted, and m_player shows whether it is still the current one;
    // replaced() tests both before the raw pointer is used again.
    QPointer<RadioPlayer> mine(player);
    QString error;
    bool cancelled = false;
    const auto replaced = [this, mine] { return !mine || m_player != mine; };
    try {
        if (station.source.trimmed().isEmpty())
            throw AppError(QStringLiteral("URL de la estación está vacía"));
        connect(player, &RadioPlayer::stateChanged, this, [this, player](PlayerState state) {
            // While m_isPlaying is false, a stop is left to the checks further down. Once the
            // station is confirmed, it means the stream broke off. The flag is cleared before the
            // retry, so start() then finds nothing playing to stop.
            if (state == PlayerState::stopped && m_isPlaying && m_player == player) {
                setPlaying(false);
                webRetry();
            }
        });
        connect(player, &RadioPlayer::logLine, this, [](const QString &line) {
            TLOG(QStringLiteral("📻 [RadioService Web] Log: %1").arg(line));
        });
        player->setSource(QUrl(station.source));
        player->resume();
        co_await delayOwnedBy(this, m_timings.startCheckMs);
        if (replaced()) {
            cancelled = true;
            throw AppError(QStringLiteral("Reproduccion cancelada"));
        }
        PlayerState state = player->state();
        // Connected after the first wait, so a stream that ends before this point asks for no
        // retry here and is caught by the state test after the next wait.
        connect(player, &RadioPlayer::completed, this, [this, player] {
            if (m_player != player)
                return;
            setPlaying(false);
            if (!m_suppressRecovery)
                webRetry();
        });
        if (state == PlayerState::stopped)
            throw AppError(QStringLiteral(
                "No se pudo iniciar la reproducción. El servidor puede tener restricciones CORS o "
                "la URL no es válida."));

        co_await delayOwnedBy(this, m_timings.confirmMs);
        if (replaced()) {
            cancelled = true;
            throw AppError(QStringLiteral("Reproduccion cancelada"));
        }
        state = player->state();
        // A stopped or paused player gets one more resume() and one more confirmMs; after that
        // only playing is accepted.
        if (state == PlayerState::stopped || state == PlayerState::paused) {
            player->resume();
            co_await delayOwnedBy(this, m_timings.confirmMs);
            if (replaced()) {
                cancelled = true;
                throw AppError(QStringLiteral("Reproduccion cancelada"));
            }
            state = player->state();
            if (state != PlayerState::playing) {
                const QString why = player->lastError().isEmpty()
                                        ? QStringLiteral("No se pudo iniciar la reproducción "
                                                         "después de varios intentos")
                                        : player->lastError();
                throw AppError(QStringLiteral("No se pudo iniciar la reproducción. Estado: %1, "
                                              "Error: %2")
                                   .arg(radioPlayerStateName(state), why));
            }
        } else if (state != PlayerState::playing) {
            // A stream that is over as soon as it began never played.
            throw AppError(QStringLiteral("La emisión terminó nada más empezar (estado %1)")
                               .arg(radioPlayerStateName(state)));
        }
        // Set only after the confirmation, so m_currentStation does not name a station that failed
        // to start.
        m_currentStation = station;
        setPlaying(true);
        Q_EMIT playbackChanged(); // the station, also when it was playing already
        TLOG(QStringLiteral("✅ [RadioService Web] Reproducción confirmada: %1").arg(station.name));
    } catch (const AppError &e) {
        error = e.message();
    }
    if (error.isNull())
        co_return;
    if (cancelled) {
        // A newer start owns the service now; this one only cleans up after itself.
        dropPlayer(mine);
        throw AppError(error);
    }
    TLOG(QStringLiteral("❌ [RadioService Web] Error al reproducir: %1").arg(error));
    // The flag, the station and the player are all put back before the error goes on to start(),
    // whose second attempt then begins without a player.
    setPlaying(false);
    m_currentStation.reset();
    Q_EMIT playbackChanged();
    dropPlayer(mine);
    TLOG(QStringLiteral("❌ [RadioService Web] Error reproduciendo %1: %2 (%3)")
             .arg(station.name, error, station.source));
    throw AppError(error);
}

// Recovery is suppressed before the player is paused, so neither a watchdog tick nor a waiting
// retry resumes it. The player is kept. For an HLS station only the flag changes and the player is
// not touched.
void RadioService::pause()
{
    stopAppSounds();
    m_suppressRecovery = true;
    m_watchdog.stop();
    cancelRecovery();
    m_webRetryCount = 0;
    if (m_currentStation && m_currentStation->isHls()) {
        setPlaying(false);
        return;
    }
    if (m_player)
        m_player->pause();
    setPlaying(false);
}

void RadioService::stop()
{
    stopAppSounds();
    m_suppressRecovery = true;
    m_watchdog.stop();
    cancelRecovery();
    m_webRetryCount = 0;
    dropPlayer(m_player);
    // Noted before the reset, so that removing a station is announced even if it was not playing.
    // If it was, playbackChanged goes out twice: once for the flag and once for the station.
    const bool had = m_currentStation.has_value();
    m_currentStation.reset();
    setPlaying(false);
    if (had)
        Q_EMIT playbackChanged();
}

void RadioService::startWatchdog()
{
    m_watchdog.stop();
    // Positions of the previous player say nothing about the new one, so the first tick only
    // records a value.
    m_lastPositionMs.reset();
    m_frozenOnce = 0;
    m_watchdog.start(m_timings.watchdogMs);
}

void RadioService::watchdogTick()
{
    if (!m_isPlaying || m_suppressRecovery || (m_currentStation && m_currentStation->isHls()))
        return;
    if (!m_player) {
        stall(QStringLiteral("player nulo"));
        return;
    }
    const PlayerState state = m_player->state();
    if (state == PlayerState::stopped || state == PlayerState::completed) {
        stall(QStringLiteral("estado %1").arg(radioPlayerStateName(state)));
        return;
    }
    const std::optional<qint64> position = m_player->positionMs();
    if (!position) {
        stall(QStringLiteral("posición no disponible"));
        return;
    }
    const std::optional<qint64> last = std::exchange(m_lastPositionMs, position);
    if (!last)
        return;
    // Positions are whole milliseconds, so any change passes: 5000 to 5001 differs by 1, above
    // 0.2. Real progress clears both attempt counts. A position that moved while the state is not
    // playing goes on to the frozen checks.
    if (std::abs(double(*position - *last)) > 0.2 && state == PlayerState::playing) {
        m_frozenOnce = 0;
        m_stallAttempts = 0;
        m_webRetryCount = 0;
        return;
    }
    // Takes two frozen ticks in a row. With readings of 5000, 5000 and 5000 the first is stored,
    // the second calls resume() and the third ends here.
    if (m_frozenOnce == 1) {
        stall(QStringLiteral("posición congelada en %1ms (estado %2)")
                  .arg(*position)
                  .arg(radioPlayerStateName(state)));
        return;
    }
    m_frozenOnce = 1;
    TLOG(QStringLiteral("📡 [RadioService] Posición congelada en %1ms (estado %2), reintentando "
                        "resume()...")
             .arg(*position)
             .arg(radioPlayerStateName(state)));
    m_player->resume();
}

void RadioService::stall(const QString &reason)
{
    // A recovery already waiting, from here or from webRetry(), covers this report too, so it uses
    // up no attempt.
    if (m_recovery.isActive())
        return;
    m_frozenOnce = 0;
    m_lastPositionMs.reset();
    m_stallAttempts += 1;
    TLOG(QStringLiteral("📡 [RadioService] Stream estancado (%1); recuperando (intento %2/%3)...")
             .arg(reason)
             .arg(m_stallAttempts)
             .arg(kStallLimit));
    const std::optional<int> delay = stallDelayMs(m_stallAttempts, m_timings);
    // At the limit the watchdog stops as well, or its next tick would report the same stall again.
    if (!delay) {
        m_watchdog.stop();
        cancelRecovery();
        return;
    }
    const std::optional<RadioStation> station =
        m_currentStation ? m_currentStation : m_recoverStation;
    if (!station)
        return;
    // The action holds its own copy of the station, since the members may change before the timer
    // fires.
    m_recoveryAction = [this, station = *station] {
        if (m_suppressRecovery)
            return;
        TLOG(QStringLiteral("🔁 [RadioService] Recreando reproducción: %1").arg(station.name));
        QCoro::Task<> running = recoverStall(station); // runs on by itself
        Q_UNUSED(running);
    };
    m_recovery.start(*delay);
}

// Waits grow with the count: with a webRetryStepMs of 2000 and a limit of at least 2, the first
// retry waits 2000 ms and the second 4000 ms. When the limit is reached, the count returns to zero
// and nothing is scheduled.
void RadioService::webRetry()
{
    if (!m_currentStation && !m_recoverStation)
        return;
    if (m_suppressRecovery)
        return;
    if (m_webRetryCount >= kWebRetryLimit) {
        m_webRetryCount = 0;
        return;
    }
    // Unlike stall(), this replaces a waiting recovery with its own.
    cancelRecovery();
    m_webRetryCount += 1;
    const int n = m_webRetryCount;
    TLOG(QStringLiteral("📻 [RadioService Web] Reintentando reproducción en %1s (intento %2/%3)")
             .arg(n * m_timings.webRetryStepMs / 1000.0)
             .arg(n)
             .arg(kWebRetryLimit));
    const RadioStation station = m_currentStation ? *m_currentStation : *m_recoverStation;
    m_recoveryAction = [this, station] {
        if (m_suppressRecovery)
            return;
        QCoro::Task<> running = retryAfterStop(station); // runs on by itself
        Q_UNUSED(running);
    };
    m_recovery.start(n * m_timings.webRetryStepMs);
}
