#pragma once

#include "models/network_config.h"
#include "models/radio_station.h"
#include "state/app/state_notifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

class PreferenceStore;
class QNetworkAccessManager;
class RadioService;
class RadioStatusNotifier;

struct RadioState
{
    QList<RadioStation> stations;
    std::optional<RadioStation> activeStation;
    bool isPlaying = false;
    double volume = 0.85;
    QStringList starred; // station names
    bool playbackError = false;
};

struct RadioTimings
{
    int stationRefreshMs = 30000;
    int nowPlayingMs = 60000;
    int firstNowPlayingMs = 5000;
    int fetchTimeoutMs = 5000;
    // How long choosing the main station waits for its now-playing answer.
    int selectRefreshMs = 1500;
    int playSettleMs = 100;
};

// The radio as every radio screen sees it: the stations, the selection, playing or not, the
// volume, the favourites and whether the last start failed. Keeps the list fresh from the
// station list file and the now-playing APIs (which only enrich the two built-in stations),
// keeps the radio preferences, and does the user's actions over RadioService.
class RadioProvider : public ValueNotifier<RadioState>
{
    Q_OBJECT
public:
    static constexpr double kDefaultVolume = 0.85;

    RadioProvider(PreferenceStore &preferences, QNetworkAccessManager &network,
                  NetworkConfig config, RadioService &service, RadioStatusNotifier &status,
                  RadioTimings timings = {}, QObject *parent = nullptr);
    ~RadioProvider() override;

    void loadPreferences();
    void savePreferences();
    void selectInitialStation(std::optional<QString> preferred = std::nullopt);
    QCoro::Task<> refreshStations();
    QCoro::Task<> refreshMainNowPlaying(int timeoutMs = -1);
    QCoro::Task<> refreshPrivateSessionNowPlaying();
    QCoro::Task<> setActiveStation(RadioStation station);

    // ---- The user's actions ----
    QCoro::Task<> play(std::optional<RadioStation> station = std::nullopt);
    QCoro::Task<> step(int delta);
    void pause();
    void stop();
    void setVolume(double volume);
    void toggleMute();
    void toggleFavourite(const RadioStation &station);
    void setPlaying(bool playing);
    void setPlaybackError(bool error);
    // The stations dialog's play button: select, then start, without a notice on failure.
    QCoro::Task<> playFromList(RadioStation station);

    bool isFavourite(const RadioStation &station) const;
    const RadioStation *privateSessionStation() const;
    const NetworkConfig &config() const { return m_config; }
    RadioService &service() { return m_service; }

    // The conversation open on the chat screen ("" for none); the screen keeps it current.
    ValueNotifier<QString> openChannel;
    void setOpenChannel(const QString &key) { openChannel.set(key); }
    // "#vexariaradio" or "#parlanet", any letter case.
    static bool isRadioChannel(const QString &channel);
    // Where song reactions and polls go: "#parlanet" while it is open, else the status's
    // channel, else "#VexariaRadio".
    QString socialChannel() const;

    // "No se pudo reproducir <name>" and the rest of the failure notice; the error cut to 220
    // characters.
    static QString playFailureText(const QString &stationName, const QString &error);

Q_SIGNALS:
    // A short notice for the user: kind 0 plain, 2 red, 3 orange; closable ones carry a
    // "Cerrar" button.
    void notice(const QString &text, int durationMs, int kind, bool closable = false);

private:
    QCoro::Task<> startSelected(bool first);
    void replaceStation(const RadioStation &station);

    PreferenceStore &m_preferences;
    QNetworkAccessManager &m_network;
    NetworkConfig m_config;
    RadioService &m_service;
    RadioStatusNotifier &m_status;
    RadioTimings m_timings;
    QTimer m_stationTimer;
    QTimer m_nowPlayingTimer;
    QTimer m_firstNowPlaying;
};
