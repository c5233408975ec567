#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <optional>

class AppState;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SongPollDialog;
class SongSocialNotifier;
class StationLogo;
struct SongPoll;

// One of the six reactions to the song: the emoji and how many listeners chose it. Its look
// (the listener's own choice, whether it can be tapped) moves to a new state over 200 ms.
class SongReactionButton : public QAbstractButton
{
    Q_OBJECT
public:
    SongReactionButton(const QString &emoji, QWidget *parent = nullptr);
    QString emoji() const { return m_emoji; }
    void setState(int count, bool mine, bool enabled);
    int count() const { return m_count; }
    bool mine() const { return m_mine; }

    // The ground and the border as drawn now, and how far the look is on its way to the last
    // state set (1 once there).
    QColor fill() const;
    QColor border() const;
    double lookProgress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Look
    {
        QColor fill;
        QColor border;
        double ink = 1.0;
    };
    static Look lookFor(bool mine, bool enabled);
    Look lookNow() const;
    QFont emojiFont() const;
    QFont countFont() const;
    int digitWidth() const;

    QString m_emoji;
    int m_count = -1;
    bool m_mine = false;
    bool m_enabled = true;
    bool m_set = false;
    Look m_from;
    Look m_to;
    QVariantAnimation m_move;
};

// A vote on the next song: open, its options with their votes and the time left; closed, the
// result and a button that puts it away.
class SongPollCard : public QFrame
{
    Q_OBJECT
public:
    SongPollCard(SongSocialNotifier &social, QWidget *parent = nullptr);
    void refresh(const SongPoll &poll);
    QLabel *title() const { return m_title; }
    QLabel *info() const { return m_info; }
    QToolButton *dismissButton() const { return m_dismiss; }
    QPushButton *endButton() const { return m_end; }
    QList<QWidget *> optionRows() const { return m_rows; }

    // "2:05" for what is left of the poll.
    static QString timeLeftText(qint64 secondsLeft);
    // "1 voto", "0 votos".
    static QString votesText(int total);

private:
    SongSocialNotifier &m_social;
    QLabel *m_title;
    QLabel *m_info;
    QToolButton *m_dismiss;
    QVBoxLayout *m_options;
    QList<QWidget *> m_rows;
    QLabel *m_footer;
    QPushButton *m_end;
};

// The hour's countdown: the minutes left as a ring, a number and "MINUTOS RESTANTES", and the
// seconds left in the minute.
class RadioCountdownPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RadioCountdownPanel(QWidget *parent = nullptr);
    int minutes() const;
    QString secondsText() const;
    QSize sizeHint() const override { return {200, 96}; }
    // The face under it: with one, each second repaints the seconds alone, not the widgets
    // behind them.
    void setBackground(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Geometry {
        int side;
        QRectF ring;
    };
    Geometry geometry() const;
    QFont smallFont(int side) const;
    // Where the seconds line is drawn: each second repaints that alone.
    QRect secondsArea() const;
    void tick();

    QTimer m_tick;
    // The ring, the minutes and their label, drawn once per minute (antialiased wide arcs are
    // costly to stroke every second).
    QPixmap m_face;
    int m_faceMinutes = -1;
    QColor m_background;
    // The seconds line's height at one ring size, measured once per size, not every second.
    mutable int m_lineSide = -1;
    mutable qreal m_lineHeight = 0;
    // The seconds lines laid out at one font: a minute holds sixty of them.
    QFont m_secondsFont;
    QHash<QString, QStaticText> m_secondsTexts;
};

// The song's social bar under the radio strip while a radio channel is open: the station's
// logo and the reactions to the song, the vote on the next one and, in the radio's own channel, the countdown.
class SongSocialBar : public QWidget
{
    Q_OBJECT
public:
    explicit SongSocialBar(AppState &app, QWidget *parent = nullptr);

    QLabel *caption() const { return m_caption; }
    StationLogo *logo() const { return m_logo; }
    QList<SongReactionButton *> reactionButtons() const { return m_buttons; }
    QPushButton *voteButton() const { return m_voteButton; }
    SongPollCard *pollCard() const { return m_poll; }
    RadioCountdownPanel *countdown() const { return m_countdown; }
    SongPollDialog *openPollDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    AppState &m_app;
    SongSocialNotifier &m_social;
    QPointer<QWidget> m_window; // watched for its height
    QWidget *m_reactions;
    StationLogo *m_logo;
    QLabel *m_caption;
    QList<SongReactionButton *> m_buttons;
    QPushButton *m_voteButton;
    SongPollCard *m_poll;
    RadioCountdownPanel *m_countdown;
    QTimer m_tick;      // the poll's countdown, while one is open
    QTimer m_tagsRetry; // while tags cannot be sent
    QPointer<SongPollDialog> m_dialog;
};
