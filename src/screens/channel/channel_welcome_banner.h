#pragma once

#include "screens/chat/chat_colours.h"

#include <QWidget>

class IRCService;
class QLabel;
class QPushButton;
class QToolButton;
class WelcomeDismissals;

// The strip under the header bar with the open channel's welcome text; it takes no space when
// there is none or the user hid it.
class ChannelWelcomeBanner : public QWidget
{
    Q_OBJECT
public:
    ChannelWelcomeBanner(IRCService &service, WelcomeDismissals &dismissals,
                         QWidget *parent = nullptr);
    void setChannel(const QString &channel);
    void setColours(const ChatColours &colours);
    QString text() const { return m_text; }
    bool shown() const { return !isHidden(); }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *foreverButton() const { return m_forever; }

private:
    void refresh();
    IRCService &m_service;
    WelcomeDismissals &m_dismissals;
    QString m_channel;
    QString m_text;
    QLabel *m_icon;
    QLabel *m_label;
    QPushButton *m_forever;
    QToolButton *m_close;
};
