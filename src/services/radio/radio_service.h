#pragma once

#include "models/radio_station.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class RadioPlayer;

struct RadioServiceTimings
{
    int stopSettleMs = 200;    // after stopping what played before a new start
    int secondAttemptMs = 600; // before the second attempt of a failed start
    int releaseSettleMs = 300; // after releasing the previous player
    int startCheckMs = 1000;   // from the start to the first look at the player
    int confirmMs = 500;       // to the confirmation, and after the one extra resume
    int watchdogMs = 8000;     // position watchdog
    int stallStepMs = 4000;    // stall recovery n waits n steps (the first none)
    int webRetryStepMs = 3000; // retry n after the player stopped waits n steps
};

// Turns one radio station into sound: one player at a time over the multimedia module, the volume,
// and two recoveries: a position watchdog that recreates a stalled stream, and a retry after
// the player stops on its own. Knows nothing of the station list; it is handed one station.
class RadioService : public QObject
{
    Q_OBJECT
public:
    enum class PlayerState { stopped, playing, paused, completed, disposed };

    static constexpr int kStallLimit = 8;
    static constexpr int kWebRetryLimit = 5;
    static constexpr double kDefaultVolume = 0.85;

    explicit RadioService(RadioServiceTimings timings = {}, QObject *parent = nullptr);
    ~RadioService() override;

    // Once: creates the player (the audio output) and applies the volume.
    void init();
    // Clamped to 0..1; reaches the player unless the station is an HLS stream.
    void setVolume(double volume);
    // Plays the station; throws AppError when both attempts failed.
    QCoro::Task<> playStation(RadioStation station);
    void pause();
    void stop();

    const std::optional<RadioStation> &currentStation() const { return m_currentStation; }
    bool isPlaying() const { return m_isPlaying; }
    double volume() const { return m_volume; }

    // Called before every play, pause and stop: the app's connection and ambient sounds end.
    void setAppSoundsStopper(std::function<void()> stopper)
    {
        m_stopAppSounds = std::move(stopper);
    }

    // The wait before stall recovery n (1-based): none, then 4 × n s; none from the limit on.
    static std::optional<int> stallDelayMs(int attempt, const RadioServiceTimings &timings);

    // For tests: the watchdog, the counters and the pending recovery.
    bool watchdogRunning() const { return m_watchdog.isActive(); }
    bool recoveryPending() const { return m_recovery.isActive(); }
    int stallAttempts() const { return m_stallAttempts; }
    int webRetryCount() const { return m_webRetryCount; }
    std::optional<PlayerState> playerState() const;

Q_SIGNALS:
    // isPlaying or the current station changed.
    void playbackChanged();

private:
    QCoro::Task<> start(RadioStation station, bool keepRetryCount);
    QCoro::Task<> playStationWeb(RadioStation station);
    QCoro::Task<> recoverStall(RadioStation station);
    QCoro::Task<> retryAfterStop(RadioStation station);
    void startWatchdog();
    void watchdogTick();
    void stall(const QString &reason);
    void webRetry();
    void cancelRecovery();
    void dropPlayer(RadioPlayer *player);
    void setPlaying(bool playing);
    void stopAppSounds();

    RadioServiceTimings m_timings;
    QPointer<RadioPlayer> m_player;
    std::optional<RadioStation> m_currentStation;
    // The station a stall or retry recovers, which the failed start may have cleared.
    std::optional<RadioStation> m_recoverStation;
    bool m_isPlaying = false;
    double m_volume = kDefaultVolume;
    bool m_initialised = false;
    QTimer m_recovery;
    std::function<void()> m_recoveryAction;
    int m_webRetryCount = 0;
    bool m_suppressRecovery = false;
    QTimer m_watchdog;
    std::optional<qint64> m_lastPositionMs;
    int m_frozenOnce = 0;
    int m_stallAttempts = 0;
    std::function<void()> m_stopAppSounds;
};

QString radioPlayerStateName(RadioService::PlayerState state);
