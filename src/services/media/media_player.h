#pragma once

#include "services/media/media_backend.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <memory>

// A player of audio and video for the app's code, over the multimedia module. The module is
// loaded by the first player made; without it every play fails with a clear message.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    using State = MediaBackendPlayer::State;
    using Status = MediaBackendPlayer::Status;

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Where the module is looked for, in order: beside the executable, in the installed
    // library folder, then in the build tree (tests).
    static QStringList modulePaths();

    void setSource(const QUrl &url);
    QUrl source() const { return m_source; }
    void play();
    void pause();
    void stop();
    void setVolume(double volume);
    State playbackState() const;
    Status mediaStatus() const;
    qint64 position() const;
    // Null without the module.
    QWidget *createVideoView(QWidget *parent);
    // videoFrameChanged from now on.
    void sendFrames();

Q_SIGNALS:
    void playbackStateChanged(MediaPlayer::State state);
    void mediaStatusChanged(MediaPlayer::Status status);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void errorOccurred(const QString &text);
    void videoFrameChanged(const QImage &frame);

private:
    struct Relay;

    std::unique_ptr<Relay> m_relay;
    MediaBackendPlayer *m_backend = nullptr;
    QUrl m_source;
};
