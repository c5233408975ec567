#pragma once

#include "state/app/state_notifier.h"

#include <QObject>
#include <QString>

class AppState;
class MessagesNotifier;

// Truth values that several chat screens share, one set per AppState.
class ChatSharedFlags : public QObject
{
    Q_OBJECT
public:
    static ChatSharedFlags &of(AppState &app);

    // Whether the chat screen may offer the NickServ identification prompt when the nick
    // service says the nick is registered. Nothing ever allows it: the login screen clears it
    // on connecting and the chat screen once it has handled such a report.
    const ValueNotifier<bool> &nickIdentifyModalAllowed() const { return m_identifyAllowed; }
    void setNickIdentifyModalAllowed(bool on);

    // The own nick is network staff; the staff check writes it.
    ValueNotifier<bool> isStaffState{false};

    // The platform's own request to disable animations (an accessibility setting); the
    // platform layer writes it.
    ValueNotifier<bool> platformReducesMotion{false};
    // Animations are off app-wide when the user's reduce-motion setting or the platform asks.
    const ValueNotifier<bool> &animationsDisabled() const { return m_animationsOff; }
    static bool animationsDisabledFor(bool setting, bool platformAsks)
    {
        return setting || platformAsks;
    }

private:
    explicit ChatSharedFlags(AppState &app);
    void updateAnimations();

    AppState &m_app;
    ValueNotifier<bool> m_identifyAllowed{false};
    ValueNotifier<bool> m_animationsOff{false};
};

// A line of the client's own ("*", the system flag, now) appended to a chat's messages and
// saved with its history like any other.
void addLocalSystemMessage(MessagesNotifier &messages, const QString &channel,
                           const QString &text);
