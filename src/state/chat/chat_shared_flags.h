#pragma once

#include "state/app/state_notifier.h"

#include <QObject>
#include <QString>

class AppState;
class MessagesNotifier;

// Truth values that several chat screens share, one set per AppState. (Whether the NickServ
// identification prompt may show is the login session's nickIdentifyModalAllowed.)
class ChatSharedFlags : public QObject
{
    Q_OBJECT
public:
    static ChatSharedFlags &of(AppState &app);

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
    ValueNotifier<bool> m_animationsOff{false};
};

// A line of the client's own ("*", the system flag, now) appended to a chat's messages and
// saved with its history like any other.
void addLocalSystemMessage(MessagesNotifier &messages, const QString &channel, const QString &text);
