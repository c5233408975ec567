/*
 * Turns each chat line from the IRC service into its effects on the chat screen, in two steps.
 * decideIncomingMessage works from the message and a snapshot of the state and only fills in a
 * decision; onIncomingMessage takes that snapshot through context() and then carries the decision
 * out. An early stop leaves the later fields at their defaults, so the handler has to look at the
 * stop reason before it applies the rest. Effects run in order: recents, the messageSeen signal,
 * sound, badge and notification, unseen count, and last the delayed call invitations.
 */
#include "state/chat/incoming_message_handler.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/system_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/mention_match.h"
#include "state/chat/mention_sound_player.h"

#include <QTimer>
#include <exception>

IncomingMessageDecision decideIncomingMessage(const ChatMessage &message,
                                              const IncomingMessageContext &context)
{
    IncomingMessageDecision d;
    const IncomingMessageSettings &s = context.settings;
    // Joins, parts and the user's own echoed lines are no news for the user.
    if (message.isSystem ||
        (context.ownNick && message.nick.compare(*context.ownNick, Qt::CaseInsensitive) == 0)) {
        d.stop = IncomingMessageDecision::Stop::notFromOthers;
        return d;
    }
    // This comes before the target is filled in, so for a blocked sender d.target is empty and the
    // handler uses message.channel instead.
    if (isBlockedUser(s, message.nick)) {
        d.stop = IncomingMessageDecision::Stop::blocked;
        return d;
    }
    d.target = message.channel.toLower();
    // With no conversation open this is empty and matches no named target, so the message counts
    // as unseen.
    const QString open = context.openConversation.value_or(QString()).toLower();
    // Set ahead of the nick-service and do-not-disturb stops, so messages ending there still move
    // their chat up in the recents.
    d.touchRecents = true;
    if (context.nickIdentified && d.target == context.nickServiceNick.toLower()) {
        d.closeNickServiceChat = true;
        d.stop = IncomingMessageDecision::Stop::nickServiceClosed;
        return d;
    }
    // Stopping here leaves unseen at unchanged: the count does not move during do-not-disturb.
    if (s.doNotDisturb) {
        d.stop = IncomingMessageDecision::Stop::doNotDisturb;
        return d;
    }
    d.level = levelForTarget(s, d.target);
    // Only a leading '#' makes a channel; any other target is handled as private, and mentions are
    // looked for in channels alone.
    d.isPrivate = !d.target.startsWith(u'#');
    d.isMention = !d.isPrivate && isMentioned(message.message, context.ownNick, s.highlights);
    d.senderMuted = isMutedUser(s, message.nick);

    if (!d.senderMuted && d.level != NotificationLevel::muted) {
        // The branches fall through: a mention with mention sounds off still clicks in a channel
        // at allMessages, but stays silent at mentionsOnly. A private with private sounds off gets
        // no sound, since the last branch excludes privates.
        if (d.isMention && s.soundMentions)
            d.sound = s.mentionSound;
        else if (d.isPrivate && s.soundPrivates)
            d.sound = MentionSound::systemAlert;
        else if (!d.isPrivate && d.level == NotificationLevel::allMessages)
            d.sound = MentionSound::systemClick;
    }

    // The target's level is not consulted here: a mention in a muted channel makes no sound but
    // still notifies.
    if (s.systemNotifications && d.target != open && !d.senderMuted &&
        (d.isMention || d.isPrivate)) {
        d.badgeStep = true;
        d.notify = true;
        d.notificationTitle = d.isMention ? QStringLiteral("Mencionado en ") + d.target
                                          : QStringLiteral("Mensaje privado");
        d.notificationBody = message.nick + QStringLiteral(": ") + message.message;
        d.notificationSubtitle = d.target;
    }

    // A muted sender's message still adds to the unseen count; muting affects only sound, badge
    // and notification.
    d.unseen = d.target == open ? IncomingMessageDecision::Unseen::clear
                                : IncomingMessageDecision::Unseen::increment;

    if (d.isPrivate) {
        if (message.message.contains(QLatin1String("Te invita a una videollamada")))
            d.videoInvite = findCallLink(message.message, context.videoCallHost);
        if (message.message.contains(QLatin1String("Te invita a una audiollamada")))
            d.audioInvite = findCallLink(message.message, context.videoCallHost);
    }
    return d;
}

IncomingMessageHandler::IncomingMessageHandler(ChatScreenState &state, MentionSoundPlayer *player,
                                               QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_player(player)
{
    m_state.irc().messageListeners.add(this,
                                       [this](const ChatMessage &m) { onIncomingMessage(m); });
}

IncomingMessageContext IncomingMessageHandler::context() const
{
    IncomingMessageContext c;
    c.openConversation = m_state.currentTarget.value();
    // The service knows the nick even before the screen heard of it (a reconnect's welcome).
    const QString nick =
        m_state.ownNick.value().isEmpty() ? m_state.irc().nick() : m_state.ownNick.value();
    // While no nick is known, ownNick stays unset and the own-line check is skipped, instead of
    // comparing against an empty nick.
    if (!nick.isEmpty())
        c.ownNick = nick;
    // Copied for each message, so a settings change applies from the next message on.
    c.settings = m_state.settings.value();
    c.nickIdentified = m_state.nickIdentified;
    c.nickServiceNick = m_state.app().irc().network().nickServNick;
    return c;
}

void IncomingMessageHandler::playSound(MentionSound sound)
{
    if (!m_player)
        return;
    // A failing player must not stop the badge, notification and unseen steps that follow. Only a
    // failure of the cuack sound is logged; the others are dropped silently.
    try {
        m_player->play(sound);
    } catch (const std::exception &e) {
        if (sound == MentionSound::cuack)
            TLOG(QStringLiteral("⚠️ [ChatScreen] Error al reproducir cuack: ") +
                 QString::fromUtf8(e.what()));
    } catch (...) {
        if (sound == MentionSound::cuack)
            TLOG(
                QStringLiteral("⚠️ [ChatScreen] Error al reproducir cuack: error desconocido"));
    }
}

void IncomingMessageHandler::onIncomingMessage(const ChatMessage &message)
{
    // Without a shown test, every message is handled.
    if (m_shown && !m_shown())
        return;
    const IncomingMessageDecision d = decideIncomingMessage(message, context());
    if (d.stop == IncomingMessageDecision::Stop::blocked) {
        // The conversation the service opened for it stays out of the list.
        m_state.hideBlockedPrivate(message.channel);
        return;
    }
    if (d.stop == IncomingMessageDecision::Stop::notFromOthers)
        return;
    if (d.touchRecents) {
        m_state.recents.add(d.target);
        m_state.noteActivity(d.target);
    }
    // Emitted before the nick-service chat is closed, so that service's replies are announced too;
    // own, system and blocked lines returned earlier and are not.
    Q_EMIT messageSeen(message);
    if (d.closeNickServiceChat) {
        m_state.closeNickServiceChat();
        return;
    }
    // Only doNotDisturb can still stop here, as the other reasons have returned above.
    if (d.stop != IncomingMessageDecision::Stop::none)
        return;

    if (d.sound)
        playSound(*d.sound);
    AppState &app = m_state.app();
    if (d.badgeStep)
        StartUp::runDetached(app.systemNotifier().incrementBadge(), QStringLiteral("Badge"));
    if (d.notify)
        StartUp::runDetached(app.systemNotifier().show(d.notificationBody, d.notificationSubtitle,
                                                       d.notificationTitle),
                             QStringLiteral("SystemNotifier"));
    if (d.unseen == IncomingMessageDecision::Unseen::clear)
        app.unseenCounts().clear(d.target);
    else if (d.unseen == IncomingMessageDecision::Unseen::increment)
        app.unseenCounts().increment(d.target);

    const QString nick = message.nick;
    if (d.videoInvite) {
        const QString link = *d.videoInvite;
        // The message reference may be gone when the timer fires, so nick and link are captured as
        // copies. With the handler as context, nothing is emitted if it is destroyed within the
        // delay.
        QTimer::singleShot(kInvitationDelayMs, this,
                           [this, nick, link] { Q_EMIT callInvitation(nick, link, false); });
    }
    if (d.audioInvite) {
        const QString link = *d.audioInvite;
        QTimer::singleShot(kInvitationDelayMs, this,
                           [this, nick, link] { Q_EMIT callInvitation(nick, link, true); });
    }
}
