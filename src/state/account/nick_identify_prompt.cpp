/*
 * Watches incoming chat messages and raises one identification request when a notice says the nick
 * is registered. A matching message passes from onMessage through the test, which needs the
 * permission on and no request waiting. The request then stays pending until take() or clear().
 */
#include "state/account/nick_identify_prompt.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/account/nick_service_replies.h"
#include "state/app/state_notifier.h"

NickIdentifyPrompt::NickIdentifyPrompt(IRCService &irc, FlagNotifier &allowed, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_allowed(allowed)
{
    m_irc.messageListeners.add(this, [this](const ChatMessage &m) { onMessage(m); });
}

bool NickIdentifyPrompt::isRegisteredNickNotice(const ChatMessage &m) const
{
    if (m_pending || !m_allowed.value())
        return false;
    // An empty remembered password counts as none.
    if (const std::optional<QString> remembered = m_irc.identifyPassword();
        remembered && !remembered->isEmpty())
        return false;
    return NickServiceReplies::isRegistrationNotice(m, m_irc.network()) &&
           NickServiceReplies::saysNickIsRegistered(m.message);
}

void NickIdentifyPrompt::onMessage(const ChatMessage &message)
{
    if (!isRegisteredNickNotice(message))
        return;
    // Both flags change before the signal, so a slot may call take() at once.
    m_allowed.set(false);
    m_pending = true;
    TLOG(QStringLiteral("🔐 [IDENTIFY] El nick está registrado: se ofrece la identificación"));
    Q_EMIT requested();
}

bool NickIdentifyPrompt::take()
{
    return std::exchange(m_pending, false);
}
