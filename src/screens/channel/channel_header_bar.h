#pragma once

#include "screens/chat/chat_colours.h"
#include "state/channel/channel_header.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One line of topic: still (centred, cut with an ellipsis when motion is reduced) while it
// fits or motion is reduced, otherwise scrolling left, one pass per TopicScroll::kPassMs. The
// timer runs only while it scrolls and is shown.
class TopicMarquee : public QWidget
{
    Q_OBJECT
public:
    explicit TopicMarquee(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setReduceMotion(bool on);
    void setColour(const QColor &c);
    bool isScrolling() const { return m_timer.isActive(); }
    int textWidth() const;
    // For tests: the scroll position after `ms` of scrolling.
    void setElapsedForTest(qint64 ms);
    double offset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTicking();
    QString m_text;
    QColor m_colour = Qt::white;
    bool m_reduceMotion = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_elapsedBase = 0;
};

// The 40 px bar above the open conversation (ChannelHeaderFacts say what it shows). It only
// shows and signals; the chat screen's channel tools act.
class ChannelHeaderBar : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelHeaderBar(QWidget *parent = nullptr);
    void setFacts(const ChannelHeaderFacts &facts);
    const ChannelHeaderFacts &facts() const { return m_facts; }
    void setColours(const ChatColours &colours);
    void setReduceMotion(bool on);
    TopicMarquee *marquee() const { return m_marquee; }

Q_SIGNALS:
    void roomKeyRequested();
    // "modes", "bans" or "key" from the management menu.
    void manageChosen(const QString &value);
    void massKissRequested();
    void clearHistoryRequested();
    void whoisRequested();
    void ignoreToggled(bool ignoredNow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showManageMenu();
    ChannelHeaderFacts m_facts;
    ChatColours m_colours;
    TopicMarquee *m_marquee;
    QLabel *m_noTopic;
    QLabel *m_private;
    QLabel *m_official;
    QLabel *m_translation;
    QToolButton *m_key;
    QToolButton *m_manage;
    QToolButton *m_kiss;
    QToolButton *m_whois;
    QToolButton *m_ignore;
    QToolButton *m_clear;
};
