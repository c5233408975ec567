/*
 * Keeps one set of chat flags per AppState, created on first request, recomputes the combined
 * animation flag when either input changes, and adds local system lines to a chat.
 */
#include "state/chat/chat_shared_flags.h"

#include "models/chat_message.h"
#include "state/app/app_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/reduce_motion_notifier.h"

ChatSharedFlags &ChatSharedFlags::of(AppState &app)
{
    // The constructor makes the app its parent, so the next call finds the same object here and
    // the app deletes it.
    if (auto *flags = app.findChild<ChatSharedFlags *>(QString(), Qt::FindDirectChildrenOnly))
        return *flags;
    return *new ChatSharedFlags(app);
}

ChatSharedFlags::ChatSharedFlags(AppState &app)
    : QObject(&app)
    , m_app(app)
{
    connect(&m_app.reduceMotion(), &StateNotifier::changed, this,
            &ChatSharedFlags::updateAnimations);
    connect(&platformReducesMotion, &StateNotifier::changed, this,
            &ChatSharedFlags::updateAnimations);
    // The signals report only later changes, so the starting value is computed here.
    updateAnimations();
}

void ChatSharedFlags::updateAnimations()
{
    m_animationsOff.set(
        animationsDisabledFor(m_app.reduceMotion().value(), platformReducesMotion.value()));
}

void addLocalSystemMessage(MessagesNotifier &messages, const QString &channel, const QString &text)
{
    ChatMessage line(QStringLiteral("*"), channel, text, Timestamp::now());
    line.isSystem = true;
    messages.onMessage(line);
}
