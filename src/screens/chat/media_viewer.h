#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

class AnimatedGifPlayer;
class AppState;
class QLabel;
class MediaPlayer;
class QPushButton;
class QToolButton;

// A picture, GIF, video or voice recording of a message, over the whole window on black: a
// back button ("Atrás"), the picture fitted inside (the wheel zooms it up to twice its covering
// size), the GIF playing, or the player with its play/pause button and its times.
//
// Tests only: with TERTULIX_TEST_SILENT_SOUNDS=1 no media backend is started; the button still
// switches between playing and paused.
class MediaViewer : public QDialog
{
    Q_OBJECT
public:
    // kind: a MessageMedia::Kind.
    MediaViewer(AppState &app, const QString &url, int kind, QWidget *parent = nullptr);
    ~MediaViewer() override;

    int kind() const { return m_kind; }
    QString url() const { return m_url; }
    bool isPlaying() const { return m_playing; }
    QString timesText() const;
    void togglePlay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setPlaying(bool on);
    void updateTimes();
    QRectF pictureRect(const QSize &picture) const;

    AppState &m_app;
    QString m_url;
    int m_kind;
    QImage m_picture;
    bool m_pictureFailed = false;
    double m_zoom = 1.0; // 1: contained
    AnimatedGifPlayer *m_gif = nullptr;
    MediaPlayer *m_player = nullptr;
    QWidget *m_video = nullptr;
    QToolButton *m_back;
    QPushButton *m_play = nullptr;
    QLabel *m_times = nullptr;
    QLabel *m_status;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};
