#pragma once

#include "services/radio/radio_service.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

// One audio player of the radio over QtMultimedia, with the states the radio service works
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

Q_SIGNALS:
    void stateChanged(RadioService::PlayerState state);
    // The stream ended by itself.
    void completed();
    void logLine(const QString &line);

private:
    void onStatus();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    State m_reported = State::stopped;
    QString m_lastError;
    bool m_failed = false;
};
