#pragma once

#include "services/radio/radio_service.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class MediaPlayer;
class QNetworkAccessManager;
class QNetworkReply;

// One audio player of the radio over the multimedia module, with the states the radio service works
// with: a stream that ran to its end is "completed", not "stopped", and a released player is
// "disposed".
class RadioPlayer : public QObject
{
    Q_OBJECT
public:
    using State = RadioService::PlayerState;

    explicit RadioPlayer(QObject *parent = nullptr);
    ~RadioPlayer() override;

    void setVolume(double volume);
    void setSource(const QUrl &url);
    void resume();
    void pause();
    void stop();
    // Stops and frees the media pipeline; the player is of no further use.
    void release();
    State state() const;
    // None once released.
    std::optional<qint64> positionMs() const;
    QString lastError() const { return m_lastError; }

    // Tests only: with TERTULIX_TEST_SILENT_SOUNDS=1 the stream is read over HTTP without the
    // media backend, which can deadlock the GUI thread under load. Playing, a stall (the
    // position stops with the data), an end and an HTTP failure behave as with real audio.
    static bool silentForTests();

Q_SIGNALS:
    void stateChanged(RadioService::PlayerState state);
    // The stream ended by itself.
    void completed();
    void logLine(const QString &line);

private:
    void onStatus();
    void readSilently();
    void silentFinished(QNetworkReply *reply);
    void dropReply();

    // Silent reading, used instead of the media player.
    bool m_silent = false;
    bool m_released = false;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    QUrl m_source;
    State m_silentState = State::stopped;
    qint64 m_bytesPlayed = 0;

    MediaPlayer *m_player = nullptr;
    State m_reported = State::stopped;
    QString m_lastError;
    bool m_failed = false;
};
