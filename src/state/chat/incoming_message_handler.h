#pragma once

#include "models/app_enums.h"
#include "models/chat_message.h"
#include "state/chat/incoming_message_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ChatScreenState;
class MentionSoundPlayer;

// What the handling of one message needs to know besides the message.
struct IncomingMessageContext
{
    std::optional<QString> openConversation;
    std::optional<QString> ownNick;
    IncomingMessageSettings settings;
    // An identification was accepted while the chat screen is shown.
    bool nickIdentified = false;
    QString nickServiceNick = QStringLiteral("nick");
    QString videoCallHost;
};

// What one message causes, decided in a fixed order; see decideIncomingMessage.
struct IncomingMessageDecision
{
    enum class Stop { none, notFromOthers, blocked, nickServiceClosed, doNotDisturb };
    enum class Unseen { unchanged, clear, increment };

    Stop stop = Stop::none;
    QString target; // lower-cased
    bool touchRecents = false;
    bool closeNickServiceChat = false;
    bool isPrivate = false;
    bool isMention = false;
    bool senderMuted = false;
    NotificationLevel level = NotificationLevel::mentionsOnly;
    std::optional<MentionSound> sound;
    bool badgeStep = false;
    bool notify = false;
    QString notificationTitle;
    QString notificationBody;
    QString notificationSubtitle;
    Unseen unseen = Unseen::unchanged;
    std::optional<QString> videoInvite;
    std::optional<QString> audioInvite;
};

// Only others' chat lines count: system lines and the user's own lines change nothing, nor
// do blocked senders. Otherwise the target goes first in the recents; the nick
// service's chat is closed once identified; with do-not-disturb nothing further happens. Then
// the sound (unless the sender or the target is muted: the mention sound when wanted, else the
// alert for a private with private sounds on, else the click for a channel at allMessages),
// the notification with a badge step (mentions and privates outside the open conversation,
// unless the sender is muted or notifications are off), the unseen count (cleared for the open
// conversation, else one more) and, for privates, call invitations.
IncomingMessageDecision decideIncomingMessage(const ChatMessage &message,
                                              const IncomingMessageContext &context);

// Applies the decisions to the chat screen's state: recents, counts, sounds, the system
// notification and the badge. Registered on the service's message listeners, tied to itself.
class IncomingMessageHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kInvitationDelayMs = 500;

    // The player may be null (no sound) and must outlive the handler.
    IncomingMessageHandler(ChatScreenState &state, MentionSoundPlayer *player,
                           QObject *parent = nullptr);

    void setSoundPlayer(MentionSoundPlayer *player) { m_player = player; }
    // Whether the chat screen is shown; a message for a screen not shown is ignored.
    void setShownTest(std::function<bool()> shown) { m_shown = std::move(shown); }

    void onIncomingMessage(const ChatMessage &message);
    IncomingMessageContext context() const;

Q_SIGNALS:
    // Before do-not-disturb is looked at: the nick-service replies read every message.
    void messageSeen(const ChatMessage &message);
    // A call invitation in a private message, offered to the user (never opened by itself).
    void callInvitation(const QString &nick, const QString &link, bool audioOnly);

private:
    void playSound(MentionSound sound);

    ChatScreenState &m_state;
    MentionSoundPlayer *m_player;
    std::function<bool()> m_shown;
};
