#pragma once

#include <QString>
#include <QUrl>

class QImage;
class QWidget;

// What the multimedia module gives the app: one player of audio and video over QtMultimedia.
// The module is loaded on first use (MediaPlayer), so QtMultimedia and PulseAudio stay out of
// the app until something plays. Header only: the module shares no code with the app.
class MediaBackendPlayer
{
public:
    enum class State { stopped, playing, paused };
    enum class Status { none, loading, loaded, stalled, buffering, buffered, ended, invalid };

    // Called on the GUI thread, from the module's own signals.
    class Listener
    {
    public:
        virtual void stateChanged(State state) = 0;
        virtual void statusChanged(Status status) = 0;
        virtual void positionChanged(qint64 ms) = 0;
        virtual void durationChanged(qint64 ms) = 0;
        virtual void failed(const QString &text) = 0;
        virtual void frameChanged(const QImage &frame) = 0;

    protected:
        ~Listener() = default;
    };

    // Stops calling the listener and frees the player from the event loop: it may be called
    // from inside one of the listener's calls.
    virtual void dispose() = 0;

    virtual void setSource(const QUrl &url) = 0;
    virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // 0..1, linear.
    virtual void setVolume(double volume) = 0;
    virtual State state() const = 0;
    virtual Status status() const = 0;
    virtual qint64 position() const = 0;
    // Video shown in a widget of the module's, made here as a child of `parent`.
    virtual QWidget *createVideoView(QWidget *parent) = 0;
    // Video handed to the listener frame by frame, as images, and no sound.
    virtual void sendFrames() = 0;

protected:
    ~MediaBackendPlayer() = default;
};

// The module's one entry point.
using CreateMediaBackendPlayer = MediaBackendPlayer *(*)(MediaBackendPlayer::Listener *);
inline constexpr char kMediaBackendEntryPoint[] = "tertulix_create_media_player";
