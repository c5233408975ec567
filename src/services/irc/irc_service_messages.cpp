#include "services/irc/irc_service.h"

#include "base/app_error.h"
#include "base/completion.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_socket.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace {

const QChar kZeroWidthSpace(0x200B);
const QChar kCtcp(0x01);

std::optional<Timestamp> parseServerTime(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    return Timestamp::fromIsoText(*value);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString echoForm(const QString &text)
{
    QString s = IRCService::unfoldLineBreaks(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s.trimmed();
}

qsizetype indexOfId(const ChatChannel &c, const QString &id)
{
    return c.messages.indexOfId(id);
}

// The trailing "[reply:<id>]" marker of clients without message tags.
std::optional<QString> takeReplyMarker(QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\s*\\[reply:([^\\]]+)\\]$"));
    if (!text.endsWith(u']'))
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString id = m.captured(1).trimmed();
    text.chop(m.capturedLength(0));
    text = text.trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The message text of a PRIVMSG or NOTICE: after the target, trimmed, reply marker taken off,
// folded line breaks restored.
QString messageText(const IrcLine &l, std::optional<QString> *replyId)
{
    QString text = l.trailingAfterParam(0).trimmed().toString();
    const std::optional<QString> marker = takeReplyMarker(text);
    if (replyId)
        *replyId = marker;
    return IRCService::unfoldLineBreaks(text);
}

// The inner text of "\x01ACTION ...\x01", or none.
std::optional<QString> actionText(const QString &text)
{
    static const QString lead = QString(kCtcp) + QStringLiteral("ACTION");
    if (!text.startsWith(lead))
        return std::nullopt;
    QString inner = text.mid(lead.size());
    if (!inner.isEmpty() && !inner.startsWith(u' ') && inner != QString(kCtcp))
        return std::nullopt; // "\x01ACTIONS..." is some other request
    if (inner.endsWith(kCtcp))
        inner.chop(1);
    return inner.trimmed();
}

struct Gesture
{
    const char16_t *emoji;
    const char *kind;
};

// The first entry whose emoji starts the action decides.
constexpr Gesture kGestures[] = {
    {u"👊", "poke"},     {u"👎", "poke"},   {u"👋", "wave"},    {u"🤝", "highfive"},
    {u"🙏", "highfive"}, {u"🤗", "hug"}, {u"🤚", "slap"}, {u"✋", "slap"},
    {u"🩸", "slap"},  {u"💦", "spray"},  {u"💧", "spray"},   {u"☕", "coffee"},
    {u"🍺", "beer"},     {u"🍻", "beer"},   {u"🔥", "fire"},    {u"💶", "money"},
};

std::optional<QString> gestureOf(const QString &action)
{
    for (const Gesture &g : kGestures) {
        if (action.startsWith(QString::fromUtf16(g.emoji)))
            return QString::fromLatin1(g.kind);
    }
    return std::nullopt;
}

} // namespace

// ---- Incoming messages ----

bool IRCService::inHistoryBatch(const IrcLine &l, const QString &key) const
{
    if (!m_historyBatch)
        return false;
    Q_UNUSED(key);
    // Only the lines that carry the batch's tag: a live line never waits in a replay.
    const std::optional<QString> batch = l.tag(u"batch");
    return batch && *batch == m_historyBatch->id;
}

bool IRCService::inBouncerPlayback(const IrcLine &l) const
{
    if (m_playbackBatches.isEmpty())
        return false;
    const std::optional<QString> batch = l.tag(u"batch");
    return batch && m_playbackBatches.contains(*batch);
}

bool IRCService::alreadyHeld(const ChatMessage &message) const
{
    const auto chat = m_channels.constFind(message.channel);
    if (chat != m_channels.cend()) {
        for (const ChatMessage &m : chat->messages) {
            if (m.timestamp == message.timestamp && m.message == message.message &&
                m.nick.compare(message.nick, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return m_history && m_history->holdsLine(message);
}

void IRCService::deliverIncoming(const ChatMessage &message, bool toHistoryBatch)
{
    if (toHistoryBatch && m_historyBatch) {
        if (m_historyBatch->messages.size() < kMaxHistoryBatchLines) {
            m_historyBatch->messages.append(message);
        } else if (!std::exchange(m_historyBatch->overflowed, true)) {
            TLOG(
                QStringLiteral("⚠️ [IRC] Lote de historial %1 con más de %2 líneas: el resto "
                               "se descarta")
                    .arg(m_historyBatch->id)
                    .arg(kMaxHistoryBatchLines));
        }
        return;
    }
    const bool created = !m_channels.contains(message.channel);
    ChatChannel &chat = ensureChat(message.channel);
    // A private chat is keyed in lower case and named as the server spells its nick.
    if (!message.channel.startsWith(u'#') && !message.isSystem &&
        message.nick.toLower() == message.channel)
        chat.name = message.nick;
    chat.addMessage(message);
    if (m_history) {
        try {
            m_history->saveMessage(
                m_currentHost.isEmpty() ? QStringLiteral("unknown") : m_currentHost, message);
        } catch (const std::exception &e) {
            TLOG(QStringLiteral("⚠️ [IRC] No se pudo guardar el mensaje en el historial: %1")
                     .arg(errorText(e)));
        }
    }
    messageListeners.notify(message);
    if (created)
        channelListeners.notify(message.channel);
}

bool IRCService::isTrustedNickService(const QString &nick, const std::optional<QString> &host) const
{
    if (m_network.nickServNick.isEmpty() ||
        nick.compare(m_network.nickServNick, Qt::CaseInsensitive) != 0)
        return false;
    if (m_network.servicesHost.isEmpty())
        return true;
    return host && host->compare(m_network.servicesHost, Qt::CaseInsensitive) == 0;
}

bool IRCService::completeNickStatus(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("STATUS\\s+(\\S+)\\s+(\\d+)"));
    if (!text.contains(QLatin1String("STATUS")))
        return false;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QString nick = m.captured(1).toLower();
    bool ok = false;
    const int status = m.captured(2).toInt(&ok);
    if (!ok || !m_nickStatusWaiters.contains(nick))
        return false;
    const QPointer<Completion> waiter = m_nickStatusWaiters.take(nick);
    if (!waiter)
        return false;
    finishAutomatic(QStringLiteral("status:") + nick);
    waiter->setProperty("status", status);
    waiter->complete();
    return true;
}

void IRCService::answerProtectedPrivate(const QString &nick, const std::optional<QString> &host)
{
    if (isServiceOrBotNick(nick) || isBot(nick, host) || isTrustedNickService(nick, host))
        return;
    const QString lower = nick.toLower();
    const Timestamp now = m_clock();
    const auto last = m_protectedNoticeAt.constFind(lower);
    if (last != m_protectedNoticeAt.constEnd() &&
        last->millisTo(now) < m_timings.protectedNoticeIntervalMs)
        return;
    m_protectedNoticeAt.insert(lower, now);
    sendNotice(nick, QStringLiteral("Este usuario tiene protegido por el modo +P. No recibe "
                                    "mensajes privados. Para hablar con él, mándale un memo o "
                                    "un notice."));
}

void IRCService::onPrivmsg(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString sender = l.senderNick().toString();
    const QString senderLower = sender.toLower();
    if (senderLower == QLatin1String("statserv") || senderLower == QLatin1String("global"))
        return;
    const std::optional<QStringView> hostView = l.senderHost();
    const std::optional<QString> host =
        hostView ? std::optional<QString>(hostView->toString()) : std::nullopt;
    QString target = l.param(0);
    // A message to the channel's operators ("@#sala") belongs to the channel.
    const QList<std::pair<QChar, QChar>> &prefixes = memberPrefixes();
    qsizetype signs = 0;
    while (signs < target.size() &&
           std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const std::pair<QChar, QChar> &p) { return p.second == target[signs]; }))
        ++signs;
    if (signs > 0 && signs < target.size() && target[signs] == u'#')
        target.remove(0, signs);
    const bool isChannel = target.startsWith(u'#');
    const bool fromMe = !m_nick.isEmpty() && senderLower == m_nick.toLower();
    const bool toMe =
        !isChannel && !m_nick.isEmpty() && target.compare(m_nick, Qt::CaseInsensitive) == 0;
    QString key = isChannel ? normalizeChannel(target) : toMe ? senderLower : target.toLower();
    const bool replay = inHistoryBatch(l, key);
    // Lines a bouncer kept while we were away: shown and counted, but their senders need not
    // be here now, and what they asked for live (typing, effects) is over.
    const bool played = inBouncerPlayback(l);
    const bool old = replay || played;

    // 1. Privates we do not take.
    if (toMe && !fromMe && !isChannel) {
        const bool service =
            isServiceOrBotNick(sender) || isBot(sender, host) || isTrustedNickService(sender, host);
        if (m_ignoredNicks.contains(senderLower) || (ignoreAllPrivateMessages && !service)) {
            if (!old && !service)
                answerProtectedPrivate(sender, host);
            return;
        }
    }

    // 2. A whisper: a private message shown in the channel it names.
    QString whisperPrefix;
    if (!isChannel) {
        if (const std::optional<QString> context = l.tag(u"+draft/channel-context")) {
            const QString channel = normalizeChannel(*context);
            if (channel.size() > 1 && m_channels.contains(channel)) {
                whisperPrefix = toMe ? QStringLiteral("🤫 (susurro de %1) ").arg(sender)
                                     : QStringLiteral("🤫 (susurro a %1) ").arg(target);
                key = channel;
            }
        }
    }

    // 3. Ignored nicks in channels; the chat and its member.
    if (isChannel && !fromMe && m_ignoredNicks.contains(senderLower))
        return;
    bool created = false;
    if (isChannel) {
        const auto held = m_channels.constFind(key);
        created = held == m_channels.cend();
        // The chat's own key names the line's channel: every stored copy of its lines shares
        // one string, and comparing two of them is a pointer check.
        if (!created)
            key = held.key();
        ChatChannel &c = ensureChat(key);
        if (!fromMe && !played && !looksLikeServerName(sender))
            c.addUser(sender, host);
    }
    auto announceCreated = [&] {
        if (created)
            channelListeners.notify(key);
    };

    // 4. The text.
    std::optional<QString> markerReply;
    QString text = messageText(l, &markerReply);

    // 5. The program's conventions that are not chat lines.
    static const QRegularExpression ctcpTypingRe(QStringLiteral("CTCP\\s+TYPING"));
    static const QString typingOn = QString(kCtcp) + QStringLiteral("TYPING") + kCtcp;
    static const QString typingOff = QString(kCtcp) + QStringLiteral("TYPING 0") + kCtcp;
    static const QString ctcpTyping = QString(kCtcp) + QStringLiteral("TYPING");
    if (text == typingOn || text == typingOff) {
        if (!fromMe && !old)
            typingListeners.notify(key, sender, text == typingOn);
        return announceCreated();
    }
    if (text.contains(ctcpTyping) ||
        (text.contains(QLatin1String("CTCP")) && ctcpTypingRe.match(text).hasMatch()))
        return announceCreated();
    // The announcement with nothing after it arrives trimmed to "AVATAR".
    static const QString avatarLead = QString(kZeroWidthSpace) + QStringLiteral("AVATAR");
    if (text == avatarLead || text.startsWith(avatarLead + u' ')) {
        const QString avatar = text.mid(avatarLead.size()).trimmed();
        if (!avatar.isEmpty() && !old)
            avatarChangedListeners.notify(avatar);
        return announceCreated();
    }
    static const QString ctcpPing = QString(kCtcp) + QStringLiteral("PING");
    if (text.startsWith(ctcpPing) && text.endsWith(kCtcp) &&
        text.size() >= 6) {
        if (!fromMe && !old)
            ctcpPingListeners.notify(sender);
        return announceCreated();
    }

    // 6. Actions: avatar news, kisses, gestures, legacy reactions.
    const std::optional<QString> action = actionText(text);
    const bool isAction = action.has_value();
    if (isAction) {
        text = *action;
        if (text == QStringLiteral("cambió su avatar")) {
            if (!fromMe && !old)
                avatarChangedListeners.notify(sender);
            return announceCreated();
        }
        static const QRegularExpression reactionRe(
            QStringLiteral("^\\+(\\S+)\\s+\\[([^\\]]+)\\]$"));
        const QRegularExpressionMatch reaction = reactionRe.match(text);
        if (reaction.hasMatch()) {
            TLOG(QStringLiteral("📥 [Reacción] recibida de %1: +%2 [%3] en %4")
                     .arg(sender, reaction.captured(1), reaction.captured(2), key));
            if (!fromMe && !old)
                applyReaction(key, reaction.captured(2), reaction.captured(1), sender);
            return announceCreated();
        }
        if (!fromMe && !old && !text.isEmpty()) {
            const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
            const bool aimedAtMe =
                !isChannel || (words.size() >= 2 && !m_nick.isEmpty() &&
                               words[1].compare(m_nick, Qt::CaseInsensitive) == 0);
            const bool kissLike =
                text.startsWith(QStringLiteral("💋")) || text.startsWith(QStringLiteral("🎃"));
            const bool bareKiss = text == QStringLiteral("💋") || text == QStringLiteral("🎃");
            if (kissLike && (aimedAtMe || (isChannel && bareKiss)))
                kissListeners.notify(sender);
            if (aimedAtMe) {
                if (const std::optional<QString> kind = gestureOf(text))
                    effectListeners.notify(*kind, sender);
            }
        }
        if (text.isEmpty())
            return announceCreated();
    } else if (text.startsWith(kCtcp)) {
        // A gift may come framed as CTCP; any other request is not a chat line.
        QString inner = text.mid(1);
        if (inner.endsWith(kCtcp))
            inner.chop(1);
        if (!inner.startsWith(QLatin1String("GIFT ")))
            return announceCreated();
        text = inner;
    }

    // 7. The nick service's STATUS answers to our queries.
    if (!fromMe && !isAction && isTrustedNickService(sender, host) && completeNickStatus(text))
        return announceCreated();

    const std::optional<QString> serverId = l.tag(u"msgid");

    // 8. Our own lines coming back.
    if (fromMe) {
        // Identify and other password commands are never shown nor stored.
        if (IrcCodec::maskSecrets(QStringLiteral("PRIVMSG %1 :%2").arg(target, text)) !=
            QStringLiteral("PRIVMSG %1 :%2").arg(target, text))
            return announceCreated();
        if (!replay) {
            if (isChannel)
                m_unconfirmedChannelLines.remove(key.toLower());
            if (confirmOwnEcho(key, text, isAction, serverId) || whisperPrefix.isEmpty())
                return announceCreated();
            // A whisper is shown by its echo; nothing local stands for it.
        }
    } else if (toMe && !isChannel && !isTrustedNickService(sender, host) &&
               sender.compare(m_network.nickServNick, Qt::CaseInsensitive) == 0) {
        // Someone using the service's name from elsewhere: not the service.
        TLOG(
            QStringLiteral("⚠️ [IRC] Mensaje de %1 desde un host que no es el de los servicios")
                .arg(sender));
        return announceCreated();
    }

    // 9. A chat line.
    const QString bare = QString(text).remove(kZeroWidthSpace).trimmed();
    const bool gift =
        !isAction && bare.startsWith(QLatin1String("GIFT ")) && bare.split(u'|').size() >= 4;
    const QString shown =
        gift ? QString(kZeroWidthSpace) + bare + kZeroWidthSpace : whisperPrefix + text;
    Timestamp when = m_clock();
    if (const std::optional<Timestamp> t = parseServerTime(l.tag(u"time")))
        when = *t;
    ChatMessage msg(sender, key, shown, when);
    msg.messageId = serverId && !serverId->isEmpty() ? *serverId : generateMessageId();
    const std::optional<QString> tagReply = l.tag(u"+draft/reply-msgid");
    msg.replyToMessageId = tagReply && !tagReply->isEmpty() ? tagReply : markerReply;
    msg.isAction = isAction;
    // The kiss effect travels as a marked chat line as well.
    static const QString markedKiss =
        QString(kZeroWidthSpace) + QStringLiteral("ACCION kiss") + kZeroWidthSpace;
    if (!fromMe && !old && !isAction && text == markedKiss)
        kissListeners.notify(sender);
    // Seen live or in an earlier run: a bouncer that keeps its buffers replays it again.
    if (played && alreadyHeld(msg))
        return announceCreated();
    // A private chat made here is announced by the delivery; a channel was made in step 3.
    deliverIncoming(msg, replay);
    announceCreated();
}

// ---- Notices ----

bool IRCService::takeServerInfoNotice(const QString &sender, const QString &target,
                                      const QString &text)
{
    if (!m_serverInfoRequest)
        return false;
    const QString lowerText = text.toLower();
    const bool toMe = !m_nick.isEmpty() && target.compare(m_nick, Qt::CaseInsensitive) == 0;
    const bool serverish = sender.contains(u'.') || sender == QLatin1String("Parlanet") ||
                           sender.toLower().contains(QLatin1String("server"));
    const bool about =
        lowerText.contains(QLatin1String("rehash")) || lowerText.contains(QLatin1String("reload"));
    if (!toMe && !serverish && !about)
        return false;
    if (!text.isEmpty() && m_serverReplyBuffer.size() < kMaxServerReplyLines)
        m_serverReplyBuffer.append(text);
    if (about && (lowerText.contains(QLatin1String("completed")) ||
                  lowerText.contains(QLatin1String("error")) ||
                  lowerText.contains(QLatin1String("failed")))) {
        m_serverReplyTimer.stop();
        const QStringList buffer = std::exchange(m_serverReplyBuffer, {});
        m_serverInfoRequest.reset();
        notifyServerReplyListeners(buffer);
    }
    return true;
}

void IRCService::onNotice(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString sender = l.senderNick().toString();
    const QString senderLower = sender.toLower();
    const std::optional<QStringView> hostView = l.senderHost();
    const std::optional<QString> host =
        hostView ? std::optional<QString>(hostView->toString()) : std::nullopt;
    const QString target = l.param(0);
    const bool fromMe = !m_nick.isEmpty() && senderLower == m_nick.toLower();
    std::optional<QString> markerReply;
    QString text = messageText(l, &markerReply);

    const bool fromService = !fromMe && isTrustedNickService(sender, host);
    if (fromService && completeNickStatus(text))
        return;
    if (takeServerInfoNotice(sender, target, text))
        return;
    if (senderLower == QLatin1String("statserv") || senderLower == QLatin1String("global"))
        return;
    const bool isChannel = target.startsWith(u'#');
    const bool toMe =
        !isChannel && !m_nick.isEmpty() && target.compare(m_nick, Qt::CaseInsensitive) == 0;
    if (!fromMe && m_ignoredNicks.contains(senderLower))
        return;
    const bool serverLike =
        !l.prefix().contains(u'!') && (sender.contains(u'.') || looksLikeServerName(sender));
    static const QRegularExpression typingRe(QStringLiteral("CTCP\\s+TYPING|TYPING\\s+\\d?"));
    // Both forms hold "TYPING"; most notices do not, and skip the pattern.
    if (serverLike || text.startsWith(QLatin1String("***")) ||
        (text.contains(QLatin1String("TYPING")) && typingRe.match(text).hasMatch()))
        return;
    if (!fromMe && toMe && sender.compare(m_network.nickServNick, Qt::CaseInsensitive) == 0 &&
        !fromService) {
        TLOG(QStringLiteral("⚠️ [IRC] Notice de %1 desde un host que no es el de los servicios")
                 .arg(sender));
        return;
    }
    static const QString ctcpPing = QString(kCtcp) + QStringLiteral("PING");
    if (text.startsWith(ctcpPing)) {
        if (!fromMe)
            ctcpPingListeners.notify(sender);
        return;
    }
    const std::optional<QString> action = actionText(text);
    if (action)
        text = *action;
    else if (text.startsWith(kCtcp))
        return; // answers to other CTCP requests are not chat lines
    if (text.isEmpty())
        return;

    // The nick service's notices to us land in its own private chat, like anyone's.
    const QString key = isChannel ? normalizeChannel(target)
                        : toMe    ? senderLower
                                  : target.toLower();
    const std::optional<QString> serverId = l.tag(u"msgid");
    if (fromMe) {
        // Our notice is shown already; its echo only lends it the server's id.
        confirmOwnEcho(key, text, action.has_value(), serverId);
        return;
    }
    Timestamp when = m_clock();
    if (const std::optional<Timestamp> t = parseServerTime(l.tag(u"time")))
        when = *t;
    ChatMessage msg(sender, key, text, when);
    msg.messageId = serverId && !serverId->isEmpty() ? *serverId : generateMessageId();
    const std::optional<QString> tagReply = l.tag(u"+draft/reply-msgid");
    msg.replyToMessageId = tagReply && !tagReply->isEmpty() ? tagReply : markerReply;
    msg.isAction = action.has_value();
    if (inBouncerPlayback(l) && alreadyHeld(msg))
        return;
    deliverIncoming(msg, inHistoryBatch(l, key));
}

// ---- Delivery errors ----

void IRCService::notePrivateActivity(const QString &nick)
{
    const QString key = nick.trimmed().toLower();
    if (!key.isEmpty())
        m_privateActivity.insert(key, m_clock());
}

void IRCService::on401(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    showCommandRefusal(l);
    QString nick = l.param(1).trimmed();
    if (nick.startsWith(u':'))
        nick.remove(0, 1);
    if (nick.isEmpty() || nick.startsWith(u'#'))
        return;
    const QString lower = nick.toLower();
    const IRCUser user(nick);
    m_users.insert(lower, user);
    userInfoListeners.notify(user);
    const auto it = m_privateActivity.constFind(lower);
    if (it == m_privateActivity.constEnd() || it->millisTo(m_clock()) >= m_timings.userGoneWindowMs)
        return;
    addSystemMessage(lower, QStringLiteral("El usuario %1 ya no está conectado").arg(nick));
    userGoneListeners.notify(nick);
}

QString IRCService::joinErrorText(const QString &numeric)
{
    // 471 is a full channel, not an invitation-only one.
    if (numeric == QLatin1String("471"))
        return QStringLiteral("Canal lleno");
    if (numeric == QLatin1String("473"))
        return QStringLiteral("Canal solo por invitación");
    if (numeric == QLatin1String("474"))
        return QStringLiteral("Baneado del canal");
    if (numeric == QLatin1String("475"))
        return QStringLiteral("Clave de canal incorrecta");
    if (numeric == QLatin1String("477"))
        return QStringLiteral("Nick registrado requerido");
    if (numeric == QLatin1String("404"))
        return QStringLiteral("No puedes acceder al canal");
    return QStringLiteral("No puedes entrar al canal");
}

std::optional<QString> IRCService::withdrawRefusedPending(const QString &chat,
                                                          const QString &refusal)
{
    const QString key = messageChatKey(chat);
    ChatChannel *c = this->chat(key);
    if (!c)
        return std::nullopt;
    // The server answers our lines in the order they went: the refused one is the oldest copy
    // written and not yet echoed, unless the refusal quotes another one's text. A copy whose
    // delayed send or queue turn has not come was never written, so it is not the one.
    const QString quoted = refusal.trimmed();
    qsizetype oldest = -1;
    qsizetype named = -1;
    for (qsizetype i = 0; i < c->messages.size(); ++i) {
        const ChatMessage &m = c->messages[i];
        if (!m.isPending || !m.pendingId || m.pendingId->isEmpty() ||
            m_pendingSendTimers.contains(*m.pendingId) || queuedIndexFor(key, m) >= 0)
            continue;
        if (oldest < 0 || m.timestamp < c->messages[oldest].timestamp)
            oldest = i;
        const QString text = echoForm(m.message);
        if (!text.isEmpty() && quoted.contains(text) &&
            (named < 0 || m.timestamp < c->messages[named].timestamp))
            named = i;
    }
    const qsizetype index = named >= 0 ? named : oldest;
    if (index < 0)
        return std::nullopt;
    const ChatMessage removed = c->messages.takeAt(index);
    m_awaitingEcho.remove(*removed.pendingId);
    TLOG(QStringLiteral("🗑️ [IRCService] Mensaje pendiente retirado de %1").arg(key));
    messageRemovedListeners.notify(key, removed.messageId.value_or(*removed.pendingId));
    channelListeners.notify(key);
    return removed.message;
}

// ---- Pending messages and echoes ----

QString IRCService::messageChatKey(const QString &chat) const
{
    if (m_channels.contains(chat))
        return chat;
    const QString t = chat.trimmed();
    return t.startsWith(u'#') ? normalizeChannel(t) : t.toLower();
}

void IRCService::confirmAt(const QString &key, qsizetype index,
                           const std::optional<QString> &messageId)
{
    ChatChannel *c = chat(key);
    if (!c || index < 0 || index >= c->messages.size())
        return;
    ChatMessage::Changes changes;
    changes.isPending = false;
    if (messageId && !messageId->isEmpty())
        changes.messageId = *messageId;
    const ChatMessage updated = c->messages[index].copyWith(changes);
    if (updated == c->messages[index])
        return;
    c->messages.replace(index, updated);
    messageListeners.notify(updated);
    channelListeners.notify(key);
}

bool IRCService::confirmPendingMessage(const QString &chat, const QString &text,
                                       const std::optional<QString> &messageId)
{
    const QString key = messageChatKey(chat);
    ChatChannel *c = this->chat(key);
    if (!c)
        return false;
    const QString wanted = text.trimmed();
    for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
        const ChatMessage &m = c->messages[i];
        if (!m.isPending)
            continue;
        if (m.message.trimmed() == wanted || textsMatch(m.message, text)) {
            confirmAt(key, i, messageId);
            return true;
        }
    }
    return false;
}

bool IRCService::confirmOwnEcho(const QString &key, const QString &text, bool isAction,
                                const std::optional<QString> &serverId)
{
    ChatChannel *c = chat(key);
    const QString wanted = echoForm(text);
    if (!c || wanted.isEmpty())
        return false;
    const QString me = m_nick.toLower();
    const bool haveId = serverId && !serverId->isEmpty();
    // A pending copy before one already shown, and an exact text before a loose one: a short
    // echo must not claim a longer message that merely contains it.
    for (int pass = 0; pass < 4; ++pass) {
        const bool pending = pass == 0 || pass == 2;
        const bool exact = pass < 2;
        if (!pending && !haveId)
            continue; // nothing to lend a message that is already shown
        for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
            const ChatMessage &m = c->messages[i];
            if (m.isSystem || m.isAction != isAction || m.isPending != pending)
                continue;
            const bool mine = m.nick.toLower() == me || (pending && m.nick == QLatin1String("You"));
            if (!mine)
                continue;
            if (pending && m.pendingId && m_pendingSendTimers.contains(*m.pendingId))
                continue; // its delayed send has not gone yet: this echo is not its own
            if (!pending && !isLocalMessageId(m.messageId))
                continue; // already carries the server's id
            const bool match = exact ? echoForm(m.message) == wanted : textsMatch(m.message, text);
            if (!match)
                continue;
            confirmAt(key, i, serverId);
            return true;
        }
    }
    return false;
}

QCoro::Task<bool> IRCService::waitForOwnEcho(QString chat, QString text)
{
    const QPointer<IRCService> self(this);
    const QString key = messageChatKey(chat);
    QElapsedTimer elapsed;
    elapsed.start();
    const QString me = m_nick.toLower();
    auto own = [&](const ChatMessage &m) {
        return !m.isSystem && (m.nick.toLower() == me || m.nick == QLatin1String("You")) &&
               textsMatch(m.message, text);
    };
    for (int n = 1;; ++n) {
        const ChatChannel *c = this->chat(key);
        bool pending = false;
        if (c) {
            for (const ChatMessage &m : c->messages)
                pending = pending || (m.isPending && own(m));
        }
        if (c && !pending) {
            bool confirmed = false;
            for (const ChatMessage &m : c->messages)
                confirmed = confirmed || (!m.isPending && own(m));
            TLOG(QStringLiteral("[ECHO] resuelto en iteracion %1 (%2ms, confirmed=%3, canal=%4)")
                     .arg(n)
                     .arg(elapsed.elapsed())
                     .arg(boolText(confirmed), key));
            co_return confirmed;
        }
        if (c)
            TLOG(QStringLiteral("[ECHO] iteracion %1: aun pending").arg(n));
        else
            TLOG(QStringLiteral("[ECHO] iteracion %1: canal %2 NO existe en channels")
                     .arg(n)
                     .arg(key));
        if (elapsed.elapsed() >= m_timings.readyTimeoutMs) {
            // The pending copy stays: what the user typed is never dropped here.
            TLOG(QStringLiteral("[ECHO] TIMEOUT tras %1 iteraciones (%2ms) en %3")
                     .arg(n)
                     .arg(elapsed.elapsed())
                     .arg(key));
            co_return false;
        }
        co_await delayOwnedBy(this, m_timings.readyPollMs);
        if (!self)
            co_return false;
    }
}

// ---- Nick service STATUS ----

QCoro::Task<std::optional<int>> IRCService::queryNickStatus(QString nick)
{
    const QString trimmed = nick.trimmed();
    const QString key = trimmed.toLower();
    if (key.isEmpty() || key.contains(u' ') || IrcCodec::hasLineBreakOrNul(key) ||
        m_network.nickServNick.isEmpty())
        co_return std::nullopt;
    const QPointer<IRCService> self(this);
    // A later query for the nick takes the answer; an earlier waiter then ends at its time-out.
    QPointer<Completion> waiter = new Completion(this);
    m_nickStatusWaiters.insert(key, waiter);
    const QString automaticKey = QStringLiteral("status:") + key;
    const bool sent = sendAutomatic(
        QStringLiteral("PRIVMSG %1 :STATUS %2").arg(m_network.nickServNick, trimmed), automaticKey);
    if (!sent && !automaticPending(automaticKey)) {
        m_nickStatusWaiters.remove(key);
        waiter->deleteLater();
        co_return std::nullopt;
    }
    bool timedOut = false;
    try {
        co_await waiter->wait(std::chrono::milliseconds(m_timings.nickStatusTimeoutMs));
    } catch (const AppError &) {
        timedOut = true;
    }
    if (!self || !waiter)
        co_return std::nullopt;
    std::optional<int> result;
    if (!timedOut && waiter->isCompleted()) {
        bool ok = false;
        const int value = waiter->property("status").toInt(&ok);
        if (ok)
            result = value;
    }
    if (m_nickStatusWaiters.value(key) == waiter) {
        m_nickStatusWaiters.remove(key);
        finishAutomatic(automaticKey);
    }
    waiter->deleteLater();
    co_return result;
}

// ---- Reactions ----

QString IRCService::normalizeReactionEmoji(const QString &text)
{
    return reactionWord ? reactionWord(text) : text.trimmed();
}

void IRCService::applyReaction(const QString &chat, const QString &messageId, const QString &emoji,
                               const QString &nick)
{
    const QString e = normalizeReactionEmoji(emoji);
    const QString key = messageChatKey(chat);
    ChatChannel *c = this->chat(key);
    if (!c || e.isEmpty() || nick.isEmpty())
        return;
    const qsizetype i = indexOfId(*c, messageId);
    if (i < 0) {
        TLOG(QStringLiteral(
                 "⚠️ [Reacción] mensaje %1 no está en memoria; delegando a historial")
                 .arg(messageId));
        historyReactionListeners.notify(key, messageId, e, nick, true);
        return;
    }
    // Changed in place: a flood of reactions costs the same for each, not the size of the map.
    const bool added = c->messages.edit(i, [&](ChatMessage &m) {
        if (!m.addReaction(e, nick))
            return false;
        if (!m.messageId)
            m.messageId = messageId;
        return true;
    });
    if (added)
        messageListeners.notify(c->messages[i]);
}

void IRCService::applyUnreaction(const QString &chat, const QString &messageId,
                                 const QString &emoji, const QString &nick)
{
    const QString e = normalizeReactionEmoji(emoji);
    const QString key = messageChatKey(chat);
    ChatChannel *c = this->chat(key);
    if (!c)
        return;
    const qsizetype i = indexOfId(*c, messageId);
    if (i < 0) {
        // Taken back on a message from an earlier run: its stored copies lose it too.
        if (!e.isEmpty() && !nick.isEmpty())
            historyReactionListeners.notify(key, messageId, e, nick, false);
        return;
    }
    if (c->messages.edit(i, [&](ChatMessage &m) { return m.removeReaction(e, nick); }))
        messageListeners.notify(c->messages[i]);
}

// ---- Edits by others ----

bool IRCService::hasMessage(const QString &chat, const QString &messageId) const
{
    const ChatChannel *c = this->chat(chat);
    return c && indexOfId(*c, messageId) >= 0;
}

void IRCService::applyRemoteEdit(const QString &chat, const QString &nick, const QString &messageId,
                                 const QString &newText)
{
    const QString key = messageChatKey(chat);
    ChatChannel *c = this->chat(key);
    if (!c || nick.isEmpty())
        return;
    const qsizetype i = indexOfId(*c, messageId);
    if (i < 0) {
        // A message from an earlier run: the stored copy checks the author itself.
        historyEditListeners.notify(key, messageId, nick, newText, m_clock());
        return;
    }
    // Only the author edits a message.
    if (c->messages[i].nick.compare(nick, Qt::CaseInsensitive) != 0)
        return;
    ChatMessage::Changes changes;
    changes.message = newText;
    changes.isEdited = true;
    changes.editedAt = m_clock();
    c->messages.replace(i, c->messages[i].copyWith(changes));
    messageListeners.notify(c->messages[i]);
}

// ---- Pins ----

bool IRCService::pinMessage(const QString &chat, const QString &messageId, bool broadcast,
                            const std::optional<QString> &pinnedBy)
{
    const QString ch = messageChatKey(chat);
    ChatChannel *c = this->chat(ch);
    if (!c || m_nick.isEmpty() || messageId.isEmpty())
        return false;
    qsizetype i = indexOfId(*c, messageId);
    if (i < 0) {
        for (qsizetype j = c->messages.size() - 1; j >= 0; --j) {
            if (!c->messages[j].messageId) {
                ChatMessage::Changes withId;
                withId.messageId = messageId;
                c->messages.replace(j, c->messages[j].copyWith(withId));
                i = j;
                break;
            }
        }
    }
    if (i < 0)
        return false;
    if (c->messages[i].isPinned)
        return true;
    const QString pinId = c->messages[i].messageId.value_or(messageId);
    ChatMessage::Changes changes;
    changes.isPinned = true;
    changes.pinnedAt = m_clock();
    changes.pinnedBy = pinnedBy && !pinnedBy->isEmpty() ? *pinnedBy : m_nick;
    changes.messageId = pinId;
    const ChatMessage pinned = c->messages[i].copyWith(changes);
    c->messages.replace(i, pinned);
    if (!c->extraNames.contains(pinId))
        c->extraNames.append(pinId);
    if (broadcast)
        sendTagMsg(ch, {{QStringLiteral("+parlanet/pin"), pinId}});
    messageListeners.notify(pinned);
    channelListeners.notify(ch);
    savePinnedToHistory(pinned);
    m_pinnedIdsByChat[ch].insert(pinId);
    m_pinnedById.insert(pinId, pinned);
    return true;
}

bool IRCService::unpinMessage(const QString &chat, const QString &messageId, bool broadcast)
{
    const QString ch = messageChatKey(chat);
    ChatChannel *c = this->chat(ch);
    if (!c)
        return false;
    const qsizetype i = indexOfId(*c, messageId);
    if (i < 0)
        return false;
    if (!c->messages[i].isPinned)
        return true;
    ChatMessage::Changes changes;
    changes.isPinned = false;
    const ChatMessage unpinned = c->messages[i].copyWith(changes);
    c->messages.replace(i, unpinned);
    c->extraNames.removeAll(messageId);
    if (broadcast)
        sendTagMsg(ch, {{QStringLiteral("+parlanet/unpin"), messageId}});
    messageListeners.notify(unpinned);
    channelListeners.notify(ch);
    savePinnedToHistory(unpinned);
    const auto set = m_pinnedIdsByChat.find(ch);
    if (set != m_pinnedIdsByChat.end()) {
        set->remove(messageId);
        if (set->isEmpty())
            m_pinnedIdsByChat.erase(set);
    }
    m_pinnedById.remove(messageId);
    return true;
}

int IRCService::applyPinnedState(const QString &chat)
{
    const auto ids = m_pinnedIdsByChat.constFind(chat);
    ChatChannel *c = this->chat(chat);
    if (ids == m_pinnedIdsByChat.constEnd() || ids->isEmpty() || !c)
        return 0;
    int changed = 0;
    for (qsizetype i = 0; i < c->messages.size(); ++i) {
        const ChatMessage &m = c->messages[i];
        if (m.isPinned || !m.messageId || !ids->contains(*m.messageId))
            continue;
        const QString id = *m.messageId;
        ChatMessage::Changes changes;
        changes.isPinned = true;
        const auto record = m_pinnedById.constFind(id);
        if (record != m_pinnedById.constEnd()) {
            changes.pinnedAt = record->pinnedAt;
            changes.pinnedBy = record->pinnedBy;
        }
        c->messages.replace(i, m.copyWith(changes));
        if (!c->extraNames.contains(id))
            c->extraNames.append(id);
        ++changed;
        messageListeners.notify(c->messages[i]);
    }
    if (changed > 0)
        channelListeners.notify(chat);
    return changed;
}

void IRCService::savePinnedToHistory(const ChatMessage &message)
{
    if (m_currentHost.isEmpty() || !m_history)
        return;
    try {
        m_history->updateMessage(m_currentHost, message);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [IRC] No se pudo guardar el fijado en el historial: %1")
                 .arg(errorText(e)));
    }
}

QCoro::Task<> IRCService::readPinnedFromHistory(QString chat, QString host)
{
    const QPointer<IRCService> self(this);
    IRCHistoryBackend *backend = m_history;
    QList<ChatMessage> loaded;
    QString error;
    try {
        loaded = co_await backend->loadMessages(host, chat, 500);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [IRC] No se pudieron leer los fijados del historial: %1")
                 .arg(error));
        m_pinnedLoaded.remove(chat);
        co_return;
    }
    QSet<QString> ids;
    for (const ChatMessage &m : loaded) {
        if (!m.isPinned || !m.messageId || m.messageId->isEmpty())
            continue;
        ids.insert(*m.messageId);
        // A pin made while the store was being read is newer than the stored one.
        if (!m_pinnedById.contains(*m.messageId))
            m_pinnedById.insert(*m.messageId, m);
    }
    if (ids.isEmpty())
        co_return;
    m_pinnedIdsByChat[chat].unite(ids);
    applyPinnedState(chat);
}

bool IRCService::messageMatchesFilter(const ChatMessage &message, const MessageFilter &filter)
{
    if (!filter.nickPart.isEmpty() && !message.nick.toLower().contains(filter.nickPart))
        return false;
    if (!filter.textPart.isEmpty() && !message.message.toLower().contains(filter.textPart))
        return false;
    if (filter.from && message.timestamp < *filter.from)
        return false;
    if (filter.to && *filter.to < message.timestamp)
        return false;
    return true;
}

void IRCService::on404(const IrcLine &l)
{
    handleCannotSendNumeric(l);
}

void IRCService::onJoinError(const IrcLine &l)
{
    handleJoinRefusalNumeric(l);
}
