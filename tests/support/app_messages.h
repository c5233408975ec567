#pragma once

// What the client under test holds of its conversations, for the tests that drive it.

#include "state/app/app_state.h"
#include "state/chat/messages_notifier.h"

#include <QString>

// Whether some line of any conversation reads exactly `text`.
inline bool hasMessage(AppState &app, const QString &text)
{
    for (const ChatMessage &m : app.messages().messages()) {
        if (m.message == text)
            return true;
    }
    return false;
}
