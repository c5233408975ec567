/*
 * Reduces a stream of text changes to few notices: the first one announces typing, later ones
 * repeat it at intervals, and a command, an emptied text or a pause ends it.
 */
#include "state/composer/typing_notices.h"

#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"

TypingNotices::TypingNotices(IRCService &service, PreferenceStore *preferences,
                             TypingTimings timings, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_preferences(preferences)
    , m_timings(timings)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { stopTyping(m_idleChat); });
}

void TypingNotices::onInputChanged(const std::optional<QString> &chat, const QString &text)
{
    if (!chat || chat->isEmpty())
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'/')) {
        stopTyping(chat);
        return;
    }
    if (m_preferences && m_preferences->getBool(QLatin1String(kHideTypingKey), false))
        return;
    // With changes at 0, 1, 2 and 3 s and the default timings, notices go out at 0 and 3 s. The
    // elapsed time is read only once active, when its timer has been started.
    if (!m_active || m_lastActive.elapsed() >= m_timings.resendMs) {
        m_active = true;
        m_lastActive.start();
        m_service.sendTypingActive(*chat);
    }
    m_idleChat = *chat;
    // Each change restarts the wait, so it runs out only after a real pause.
    m_idle.start(m_timings.idleMs);
}

void TypingNotices::stopTyping(const std::optional<QString> &target)
{
    m_idle.stop();
    // A "done" goes out only after an "active".
    if (!m_active)
        return;
    m_active = false;
    if (target && !target->isEmpty())
        m_service.sendTypingDone(*target);
}
