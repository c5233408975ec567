#pragma once

#include "screens/chat/chat_colours.h"

#include <QPointer>
#include <QWidget>

class AppState;
class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;
class RadioStationsDialog;
class ScrollingRadioTitle;
class SpinnerWidget;

// The radio bar of the chat screen's left panel: the transport buttons and the volume, the
// now-playing strip under them and, while a radio channel is open, the song's social bar.
// It decides when the status poll runs: while a radio channel is open.
class RadioControlsBar : public QWidget
{
    Q_OBJECT
public:
    explicit RadioControlsBar(AppState &app, QWidget *parent = nullptr);
    ~RadioControlsBar() override;

    void setColours(const ChatColours &colours);
    // The conversation the chat screen shows ("" for none).
    void setOpenConversation(const QString &key);
    // Inserted under the strip while a radio channel is open (the song's social bar).
    void setSocialBar(QWidget *bar);

    RadioStationsDialog *openStationsDialog();

    // Parts, for tests.
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *playButton() const { return m_play; }
    QToolButton *stopButton() const { return m_stop; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *muteButton() const { return m_mute; }
    QSlider *volumeSlider() const { return m_slider; }
    QLabel *volumeLabel() const { return m_volumeLabel; }
    QToolButton *stationsButton() const { return m_stations; }
    QToolButton *liveButton() const { return m_live; }
    QLabel *badge() const { return m_badge; }
    ScrollingRadioTitle *title() const { return m_title; }

Q_SIGNALS:
    // A short notice for the chat screen (kind as ChatScreen::showNotice).
    void notice(const QString &text, int durationMs, int kind, bool closable);
    // A channel picked in the stations dialog, to join and open.
    void channelRequested(const QString &channel);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void firstFrame();
    void onOpenChannel();
    void refresh();
    // Icons and style sheets from what they show; `force` redoes them when nothing they are
    // drawn from changed (new colours, a new social bar).
    void restyle(bool force = false);
    // What the bar paints under its parts (the station's own channel has a dark face).
    QColor face() const;

    AppState &m_app;
    ChatColours m_colours;
    bool m_firstFrameDone = false;
    QString m_lastChannel;
    QToolButton *m_previous;
    QToolButton *m_play;
    QToolButton *m_stop;
    QToolButton *m_next;
    QToolButton *m_stations;
    QToolButton *m_live;
    QToolButton *m_mute;
    QSlider *m_slider;
    QLabel *m_volumeLabel;
    QLabel *m_badge;
    ScrollingRadioTitle *m_title;
    SpinnerWidget *m_spinner;
    QVBoxLayout *m_column;
    QPointer<QScrollArea> m_social;
    QPointer<RadioStationsDialog> m_dialog;
    // What the last restyle drew from: a status refresh that changes none of it (the poll's
    // answer every 30 s) sets no style sheet and repaints nothing.
    QString m_styledFrom;
};
