/*
 * Turns channel membership events into a click sound. The constructor subscribes to the IRC
 * service; an event reaches onMembership, which takes a fresh snapshot through context() and hands
 * it to the pure test joinPartClicks before calling the player. No settings are kept between
 * events, so a changed setting or conversation counts from the next event on.
 */
#include "state/chat/join_part_sound.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/mention_sound_player.h"
#include "state/settings/notification_settings_notifier.h"

#include <exception>

bool joinPartClicks(const QString &channel, const QString &nick,
                    const JoinPartSoundContext &context)
{
    const IncomingMessageContext &c = context.chat;
    if (!context.soundJoinPart || !context.soundsEnabled || c.settings.doNotDisturb)
        return false;
    // With no own nick known, no event can be told to be one's own, and the remaining tests
    // decide.
    if (nick.isEmpty() || (c.ownNick && nick.compare(*c.ownNick, Qt::CaseInsensitive) == 0))
        return false;
    if (!c.openConversation || channel.compare(*c.openConversation, Qt::CaseInsensitive) != 0)
        return false;
    return !isBlockedUser(c.settings, nick) && !isMutedUser(c.settings, nick) &&
           levelForTarget(c.settings, channel.toLower()) != NotificationLevel::muted;
}

JoinPartSound::JoinPartSound(ChatScreenState &state, MentionSoundPlayer *player, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_player(player)
{
    m_state.irc().membershipListeners.add(
        this, [this](const QString &channel, const QString &nick, bool) {
            onMembership(channel, nick);
        });
}

JoinPartSoundContext JoinPartSound::context() const
{
    JoinPartSoundContext j;
    IncomingMessageContext &c = j.chat;
    c.openConversation = m_state.currentTarget.value();
    // The service's nick stands in while the state holds none; if both are empty, ownNick stays
    // unset.
    const QString nick =
        m_state.ownNick.value().isEmpty() ? m_state.irc().nick() : m_state.ownNick.value();
    if (!nick.isEmpty())
        c.ownNick = nick;
    c.settings = m_state.settings.value();
    const NotificationSettings &n = m_state.app().notificationSettings().value();
    j.soundJoinPart = n.soundJoinPart;
    j.soundsEnabled = n.soundsEnabled;
    return j;
}

void JoinPartSound::onMembership(const QString &channel, const QString &nick)
{
    // The cheap tests come first, so a hidden screen costs no snapshot. An unset m_shown counts as
    // shown.
    if (!m_player || (m_shown && !m_shown()) || !joinPartClicks(channel, nick, context()))
        return;
    try {
        m_player->play(MentionSound::systemClick);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [ChatScreen] Error al reproducir el sonido de entrada/salida: ") +
             QString::fromUtf8(e.what()));
    }
}
