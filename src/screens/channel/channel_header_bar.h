#pragma once

#include "screens/chat/chat_colours.h"
#include "state/channel/channel_header.h"
#include "ui/motion/shared_ticker.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One line of topic on the indicators' shared beat: still (centred, cut with an ellipsis) while
// it fits or motion is reduced, otherwise two copies scrolling left, one pass per
// TopicScroll::kPassMs. Registered with the beat only while it scrolls and is shown; a new
// topic starts again from its beginning.
class TopicTicker : public QWidget
{
    Q_OBJECT
public:
    explicit TopicTicker(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColour(const QColor &c);
    bool isScrolling() const { return m_slot.isActive(); }
    int textWidth() const { return m_textWidth; }
    // Milliseconds of scrolling so far (advanced by the beat).
    qint64 clockMs() const { return m_clockMs; }
    void setClockForTest(qint64 ms) { m_clockMs = ms; }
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
    int m_textWidth = 0;
    qint64 m_clockMs = 0;
    TickerSlot m_slot;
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
    TopicTicker *marquee() const { return m_marquee; }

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
    bool m_factsShown = false;
    ChatColours m_colours;
    TopicTicker *m_marquee;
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
