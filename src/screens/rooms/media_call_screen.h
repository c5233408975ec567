#pragma once

#include "state/rooms/media_call_state.h"

#include <QImage>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SpinnerWidget;

// One participant: the initial in a circle, the name, the muted sign, and the label strip.
class ParticipantTile : public QWidget
{
    Q_OBJECT
public:
    ParticipantTile(const MediaParticipant &participant, bool showsVideo, QWidget *parent = nullptr);
    const MediaParticipant &participant() const { return m_participant; }
    QSize sizeHint() const override { return {260, 200}; }
    // The camera's newest picture (JPEG bytes); while there is one it fills the tile.
    void setPicture(const QByteArray &jpeg);
    bool showsPicture() const { return m_video && !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLabelStrip(QPainter &p, const QString &name);

    MediaParticipant m_participant;
    bool m_video;
    QImage m_picture;
};

// The page of one call, in a window of its own on black: connecting, the error with
// "Reintentar", or the participants; the microphone, camera and leave buttons below.
class MediaCallScreen : public QWidget
{
    Q_OBJECT
public:
    MediaCallScreen(MediaRoomSource *media, CallRequest request, QWidget *parent = nullptr);
    ~MediaCallScreen() override;

    MediaCallState &state() { return *m_state; }
    // Connects once shown for the first time (after the first frame).
    void start();

    QToolButton *microphoneButton() const { return m_mic; }
    QToolButton *cameraButton() const { return m_camera; }
    QToolButton *leaveButton() const { return m_leave; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *errorLabel() const { return m_errorText; }
    QList<ParticipantTile *> tiles() const;
    int gridColumns() const { return m_columns; }

Q_SIGNALS:
    void left(const QString &roomId);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildGrid();
    void showVideoOf(const QString &identity);

    MediaCallState *m_state;
    bool m_started = false;
    QLabel *m_title;
    QStackedWidget *m_body;
    SpinnerWidget *m_spinner;
    QLabel *m_status;
    QLabel *m_errorText;
    QPushButton *m_close;
    QPushButton *m_retry;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QLabel *m_empty;
    QToolButton *m_mic;
    QToolButton *m_camera;
    QToolButton *m_leave;
    QList<MediaParticipant> m_shown;
    int m_columns = 1;
};
