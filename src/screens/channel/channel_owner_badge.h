#pragma once

#include "screens/chat/chat_colours.h"

#include <QWidget>

class IRCService;
class QLabel;

// On a user's profile: the channels where that user is owner or admin. Takes no space when
// there are none; follows the service's channel changes.
class ChannelOwnerBadge : public QWidget
{
    Q_OBJECT
public:
    ChannelOwnerBadge(IRCService &service, const QString &nick, QWidget *parent = nullptr);
    void setColours(const ChatColours &colours);
    QString title() const;
    QString channelsText() const;

private:
    void refresh();
    IRCService &m_service;
    QString m_nick;
    QLabel *m_title;
    QLabel *m_channels;
    ChatColours m_colours;
};
