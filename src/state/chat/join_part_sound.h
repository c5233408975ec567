#pragma once

#include "state/chat/incoming_message_handler.h"

#include <QObject>
#include <QString>
#include <functional>

class ChatScreenState;
class MentionSoundPlayer;

// What decides whether someone else's join or departure clicks.
struct JoinPartSoundContext
{
    IncomingMessageContext chat; // the open conversation, the own nick, blocks and mutes
    bool soundJoinPart = false;
    bool soundsEnabled = true;
};

// Clicks only for another, unblocked and unmuted nick in the open channel, with join/part
// sounds and sounds on, and not under do-not-disturb.
bool joinPartClicks(const QString &channel, const QString &nick,
                    const JoinPartSoundContext &context);

// Plays the click for the service's joins and departures of others while the chat screen is
// shown. They are system lines: the message handler counts none of them as unread.
class JoinPartSound : public QObject
{
    Q_OBJECT
public:
    // The player may be null (no sound) and must outlive this object.
    JoinPartSound(ChatScreenState &state, MentionSoundPlayer *player, QObject *parent = nullptr);

    void setSoundPlayer(MentionSoundPlayer *player) { m_player = player; }
    void setShownTest(std::function<bool()> shown) { m_shown = std::move(shown); }
    JoinPartSoundContext context() const;

private:
    void onMembership(const QString &channel, const QString &nick);

    ChatScreenState &m_state;
    MentionSoundPlayer *m_player;
    std::function<bool()> m_shown;
};
