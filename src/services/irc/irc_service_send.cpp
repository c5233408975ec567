/*
 * Sends the client's IRC lines, paces them and keeps messages that cannot go out yet. Outgoing
 * text is cut into pieces that fit a protocol line and handed to sendRaw, which either writes at
 * once through writeLine or leaves the line in the throttle queue for flushThrottleQueue. Messages
 * typed without a usable link wait in the offline queue, which flushOfflineQueue works through
 * once the client is registered again. When a link is lost, requeueThrottledLines moves unsent
 * user messages from the throttle to the front of the offline queue, so the order in which they
 * were typed is kept across both queues.
 */
#include "services/irc/irc_service.h"

#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_socket.h"

namespace {

// Takes the longest front part of `bytes` that fits `budget` without cutting a character
// (unless one character is longer than the budget) and returns it decoded.
QString takeUtf8Prefix(QByteArray &bytes, int budget)
{
    // With a budget of 0 or less the whole remainder is taken, so a caller looping until `bytes`
    // is empty still finishes.
    qsizetype end = bytes.size();
    if (budget > 0 && bytes.size() > budget) {
        end = budget;
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until it stands
        // before a lead byte. For "añb" (61 C3 B1 62) and a budget of 2, byte 2 is B1, the cut
        // moves to 1, and "a" is returned with "ñb" left over.
        while (end > 0 && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80)
            --end;
        // The first character alone is longer than the budget. Cutting through it still removes
        // bytes, otherwise the caller would loop forever on the same input.
        if (end == 0)
            end = budget;
    }
    const QString chunk = QString::fromUtf8(bytes.constData(), end);
    bytes.remove(0, end);
    return chunk;
}

// A target with a space or a line break would spill into further parameters or a second command,
// so senders check it before building the line.
bool isSingleToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !IrcCodec::hasLineBreakOrNul(t);
}

} // namespace

// Bytes left for the text of one PRIVMSG. An IRC line holds 512 bytes including CR LF, hence 510.
// For "#qt" the head "PRIVMSG #qt :" takes 13, leaving 497, less whatever `extra` needs. Never
// negative.
int IRCService::privmsgBudget(const QString &target, const QString &extra)
{
    const int used = IrcCodec::utf8Length(QStringLiteral("PRIVMSG %1 :").arg(target.trimmed())) +
                     IrcCodec::utf8Length(extra);
    return std::max(0, 510 - used);
}

int IRCService::noticeBudget(const QString &target)
{
    return std::max(
        0, 510 - IrcCodec::utf8Length(QStringLiteral("NOTICE %1 :").arg(target.trimmed())));
}

// True means written or queued, not that the line has already left: a queued line can still be
// lost with the connection. False means there is no link, the line was rejected, the queue was
// full or the write failed.
bool IRCService::sendRaw(const QString &line, Priority priority, const QString &coalesceKey)
{
    if (!isConnectedNow())
        return false;
    QString l = line;
    if (l.endsWith(QLatin1String("\r\n")))
        l.chop(2);
    // One trailing CR LF is tolerated and cut off above. Any break left inside would start a
    // second command on the wire, so the whole line is refused, not repaired.
    if (IrcCodec::hasLineBreakOrNul(l)) {
        // The log gets a copy with the breaks turned into spaces, so the entry stays on one line,
        // and with secrets masked.
        QString shown = l;
        shown.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');
        TLOG(QStringLiteral("⚠️ [IRCService] Línea rechazada (contiene CR, LF o NUL): %1")
                 .arg(maskOperatorSecrets(IrcCodec::maskSecrets(shown))));
        return false;
    }
    if (canSendImmediately(l, priority))
        return writeLine(l, l);
    return enqueueThrottled(l, priority, coalesceKey);
}

bool IRCService::trySendRaw(const QString &line, Priority priority, const QString &coalesceKey)
{
    return sendRaw(line, priority, coalesceKey);
}

bool IRCService::canSendImmediately(const QString &line, Priority priority)
{
    // Registration lines skip the throttle, as do PING, PONG and QUIT below, which must not wait
    // behind queued chat. These checks come before tryTake, so such lines do not draw on the
    // throttle.
    if (!m_isRegistered)
        return true;
    if (line.startsWith(QLatin1String("PING"), Qt::CaseInsensitive) ||
        line.startsWith(QLatin1String("PONG"), Qt::CaseInsensitive) ||
        line.startsWith(QLatin1String("QUIT"), Qt::CaseInsensitive))
        return true;
    // Background lines must leave kTokensKeptForUser tokens untouched, so automatic queries cannot
    // use up the allowance that typed lines need.
    return m_sendThrottle.tryTake(priority == Priority::Background ? kTokensKeptForUser : 0);
}

// Sends a query the client makes by itself, at most one per key at a time. The key stays pending
// until finishAutomatic is called or the timeout passes, after which a new request may replace it.
// The same key also serves as the coalesce key in the throttle.
bool IRCService::sendAutomatic(const QString &line, const QString &key)
{
    if (!isConnectedNow())
        return false;
    const Timestamp now = m_clock();
    const auto it = m_automaticPending.constFind(key);
    if (it != m_automaticPending.constEnd()) {
        if (it->millisTo(now) < m_timings.automaticQueryTimeoutMs)
            return false; // one is on its way already
        m_automaticPending.remove(key);
    }
    m_automaticPending.insert(key, now);
    // The pending time counts from here even if the line is only queued. A refused line gives its
    // key back at once, so the next attempt need not wait for the timeout.
    if (!sendRaw(line, Priority::Background, key)) {
        m_automaticPending.remove(key);
        return false;
    }
    return true;
}

void IRCService::finishAutomatic(const QString &key)
{
    m_automaticPending.remove(key);
}

// `label` only serves the log; queued lines pass "(throttled)" instead of their text. A missing
// socket is thrown as AppError so that it takes the same path as a failed write: log, forced
// reconnect, false. Callers must expect the connection state to have changed after false.
bool IRCService::writeLine(const QString &line, const QString &label)
{
    try {
        if (!m_socket)
            throw AppError(QStringLiteral("No conectado al servidor"));
        m_socket->write(line);
        // Replies that repeat a password are masked while they may still come.
        rememberOperatorSecret(IrcCodec::secretOf(line));
        return true;
    } catch (const AppError &e) {
        TLOG(QStringLiteral("❌ [IRCService] Error enviando comando \"%1\": %2")
                 .arg(maskOperatorSecrets(IrcCodec::maskSecrets(label)), e.message()));
        forceReconnect(QStringLiteral("send_command_failed"));
        return false;
    }
}

bool IRCService::enqueueThrottled(const QString &line, Priority priority,
                                  const QString &coalesceKey)
{
    if (!m_sendThrottle.enqueue(line, priority, coalesceKey)) {
        TLOG(QStringLiteral("⚠️ [IRCService] Cola de envío llena; línea no enviada: %1")
                 .arg(maskOperatorSecrets(IrcCodec::maskSecrets(line))));
        return false;
    }
    // A running timer is left alone; starting it again for each new line would keep pushing the
    // next flush back.
    if (!m_throttleTimer.isActive())
        m_throttleTimer.start(m_timings.throttleIntervalMs);
    return true;
}

void IRCService::flushThrottleQueue()
{
    // Without a link the queue is emptied here, so requeueThrottledLines has to run before this if
    // the user's lines are to be kept.
    if (!isConnectedNow()) {
        m_sendThrottle.clear();
        stopThrottleTimer();
        return;
    }
    const QStringList lines = m_sendThrottle.drain();
    for (const QString &line : lines) {
        // A failed write tears the connection down; the rest cannot go anywhere.
        if (!writeLine(line, QStringLiteral("(throttled)")))
            return;
    }
    // drain may leave lines behind, so the timer runs on until nothing is queued.
    if (!m_sendThrottle.hasQueued()) {
        stopThrottleTimer();
        m_sendThrottle.reset();
    }
}

void IRCService::stopThrottleTimer()
{
    m_throttleTimer.stop();
}

// Turns user lines still waiting in the throttle back into offline messages. Only PRIVMSG and
// NOTICE can be rebuilt this way; other commands go to reportLostCommand. A long message that was
// split comes back as one item per piece.
void IRCService::requeueThrottledLines()
{
    stopThrottleTimer();
    const QStringList lines = m_sendThrottle.takeUserLines();
    QList<OfflineQueuedMessage> back;
    const Timestamp now = m_clock();
    for (const QString &line : lines) {
        const std::optional<IrcLine> l = IrcLine::parse(line);
        if (!l)
            continue;
        const bool notice = l->command().compare(u"NOTICE", Qt::CaseInsensitive) == 0;
        if (!notice && l->command().compare(u"PRIVMSG", Qt::CaseInsensitive) != 0) {
            reportLostCommand(*l, line);
            continue;
        }
        if (l->paramCount() < 2)
            continue;
        // A password command is not kept; the restore identifies again.
        if (IrcCodec::maskSecrets(line) != line)
            continue;
        const QString target = l->param(0);
        const QString text = l->trailingAfterParam(0).toString();
        if (text.trimmed().isEmpty())
            continue;
        OfflineQueuedMessage item;
        item.isChannel = target.startsWith(u'#');
        item.target = item.isChannel ? normalizeChannel(target) : target;
        item.text = text;
        item.isNotice = notice;
        const std::optional<QString> reply = l->tag(u"+draft/reply-msgid");
        if (reply && !reply->isEmpty())
            item.replyToMessageId = reply;
        // Age is counted from the hand-back, not from when the line was typed.
        item.queuedAt = now;
        // The sender already put this text in the chat. The flag keeps flushOfflineQueue from
        // adding it twice, and also marks the item there as handed back.
        item.shown = true;
        back.append(item);
    }
    if (back.isEmpty())
        return;
    // These lines were sent before anything now in the offline queue, so they go in front. The
    // queue limit is not applied here, which is why queueOfflineMessage compares with >= and not
    // ==.
    m_offlineQueue = back + m_offlineQueue;
    TLOG(QStringLiteral("📥 [IRCService] Cola offline: %1 línea(s) que esperaban turno al caer la "
                        "conexión, %2 mensaje(s) en espera")
             .arg(back.size())
             .arg(m_offlineQueue.size()));
    startOfflineRetryTimer();
}

void IRCService::reportLostCommand(const IrcLine &l, const QString &line)
{
    // The restore joins the channels again; tags, queries and registration lines are the
    // client's own, and a later one stands for them.
    static const QStringList own{"JOIN",        "TAGMSG",  "PING", "PONG",    "CAP",
                                 "AUTHENTICATE", "PASS",   "WHO",  "WHOIS",   "NAMES",
                                 "METADATA",    "CHATHISTORY", "MONITOR", "ISON", "USERHOST"};
    const QString command = l.command().toString().toUpper();
    if (own.contains(command))
        return;
    const QString shown = maskOperatorSecrets(IrcCodec::maskSecrets(line));
    TLOG(QStringLiteral("⚠️ [IRCService] Comando no enviado al caer la conexión: %1")
             .arg(shown));
    // Told in the channel it names, else in the conversation on screen.
    QString key;
    // Takes the first parameter that names an open channel: a lost "MODE #qt +o ana" is told in
    // #qt if that chat exists. With no such channel and no current chat, the log is the only
    // trace.
    for (qsizetype i = 0; i < l.paramCount() && key.isEmpty(); ++i) {
        const QString p = l.param(i);
        if (p.startsWith(u'#') && chat(normalizeChannel(p)))
            key = normalizeChannel(p);
    }
    if (key.isEmpty() && m_currentChannel && chat(*m_currentChannel))
        key = *m_currentChannel;
    if (!key.isEmpty())
        addSystemMessage(
            key, QStringLiteral("⚠️ Comando no enviado (se perdió la conexión): %1").arg(shown));
}

// Splits the text over as many lines as needed. Every piece is tried even after one fails, so
// false can mean that part of the message did go out.
bool IRCService::sendPrivmsg(const QString &target, const QString &text,
                             const std::optional<QString> &replyTo)
{
    // Only spaces and line breaks: nothing to say (folded breaks are not whitespace).
    if (text.trimmed().isEmpty())
        return false;
    const QString body = foldLineBreaks(text);
    const QString t = target.trimmed();
    if (!isSingleToken(t)) {
        TLOG(QStringLiteral("⚠️ [IRCService] Destino no válido: \"%1\"").arg(t));
        return false;
    }
    const bool replying = replyTo && !replyTo->isEmpty();
    QString prefix;
    QString suffix;
    // The reply reference travels as a message tag where the server supports tags, else as visible
    // text at the end of the first piece.
    if (replying) {
        if (supportsMessageTags())
            prefix = QStringLiteral("@+draft/reply-msgid=%1 ").arg(escapeTagValue(*replyTo));
        else
            suffix = QStringLiteral(" [reply:%1]").arg(replyTo->trimmed());
    }
    QByteArray remaining = body.toUtf8();
    bool ok = true;
    bool first = true;
    while (!remaining.isEmpty()) {
        // The first piece leaves room for the reply mark. For "#qt" and the suffix " [reply:ab12]"
        // (13 bytes) the budget is 510 - 13 - 13 = 484; later pieces get 497.
        const int budget =
            first ? privmsgBudget(t, prefix.trimmed() + suffix) : privmsgBudget(t, {});
        QString chunk = takeUtf8Prefix(remaining, budget);
        if (first)
            chunk += suffix;
        first = false;
        if (!trySendRaw(prefix + QStringLiteral("PRIVMSG ") + t + QStringLiteral(" :") + chunk))
            ok = false;
    }
    return ok;
}

void IRCService::writeNotice(const QString &target, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString body = foldLineBreaks(text);
    const QString t = target.trimmed();
    if (!isSingleToken(t))
        return;
    const QStringList chunks = splitUtf8(body, noticeBudget(t));
    for (const QString &chunk : chunks) {
        if (!chunk.isEmpty())
            sendRaw(QStringLiteral("NOTICE ") + t + QStringLiteral(" :") + chunk);
    }
}

void IRCService::sendNotice(const QString &target, const QString &text)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return;
    const QString key = t.toLower();
    // The chat is created before queueing, because queueOfflineMessage shows a pending copy only
    // in a chat that exists.
    ensureChat(key);
    if (!isConnectedNow() || !m_isRegistered || m_reconnecting) {
        if (!queueOfflineMessage(false, text, t, true))
            addSystemMessage(key, QStringLiteral("⚠️ Mensaje no enviado (demasiados mensajes en "
                                                 "espera): %1")
                                      .arg(text));
        return;
    }
    writeNotice(t, text);
    ChatMessage msg(m_nick.isEmpty() ? QStringLiteral("You") : m_nick, key, text, m_clock());
    msg.messageId = generateMessageId();
    ensureChat(key).addMessage(msg);
    messageListeners.notify(msg);
}

bool IRCService::sendTagMsg(const QString &target, const QList<std::pair<QString, QString>> &tags,
                            Priority priority, const QString &coalesceKey)
{
    const QString t = target.trimmed();
    if (!isConnectedNow() || !supportsMessageTags() || !isSingleToken(t))
        return false;
    QStringList items;
    for (const auto &[key, value] : tags) {
        // Pairs with an empty key or value are skipped; if none is left, nothing is sent.
        // {"+typing", "active"} to #qt gives "@+typing=active TAGMSG #qt".
        if (key.isEmpty() || value.isEmpty())
            continue;
        items.append(key + u'=' + escapeTagValue(value));
    }
    if (items.isEmpty())
        return false;
    return trySendRaw(QStringLiteral("@%1 TAGMSG %2").arg(items.join(u';'), t), priority,
                      coalesceKey);
}

// Keeps a message for later and shows it as pending. False means blank text or a queue still full
// after stale items were dropped; the caller then has to tell the user.
bool IRCService::queueOfflineMessage(bool isChannel, const QString &text, const QString &target,
                                     bool isNotice, const std::optional<QString> &replyTo)
{
    if (text.trimmed().isEmpty())
        return false;
    // Lines waiting too long to be sent make room first, as the next flush would drop them.
    if (m_offlineQueue.size() >= kOfflineQueueLimit)
        dropStaleOfflineMessages(m_clock());
    if (m_offlineQueue.size() >= kOfflineQueueLimit) {
        TLOG(QStringLiteral("⚠️ [IRCService] Cola offline llena (%1 mensajes); mensaje no "
                            "encolado")
                 .arg(m_offlineQueue.size()));
        return false;
    }
    OfflineQueuedMessage item;
    item.isChannel = isChannel;
    item.target = isChannel ? normalizeChannel(target) : target;
    item.text = text;
    item.replyToMessageId = replyTo;
    item.isNotice = isNotice;
    item.queuedAt = m_clock();
    const QString key = chatKeyFor(target, isChannel);
    ChatChannel *c = chat(key);
    // The queued item and the message on screen carry the same id, which ties the two together.
    if (c)
        item.pendingId = generateMessageId();
    m_offlineQueue.append(item);
    TLOG(QStringLiteral("📥 [IRCService] Cola offline: %1 mensaje(s) en espera")
             .arg(m_offlineQueue.size()));

    if (c) {
        ChatMessage msg(m_nick.isEmpty() ? QStringLiteral("You") : m_nick, key, text,
                        item.queuedAt);
        msg.replyToMessageId = replyTo;
        msg.messageId = item.pendingId;
        msg.pendingId = item.pendingId;
        msg.isPending = true;
        c->addMessage(msg);
        messageListeners.notify(msg);
    }
    startOfflineRetryTimer();
    return true;
}

void IRCService::flushOfflineQueue()
{
    if (m_offlineQueue.isEmpty()) {
        stopOfflineRetryTimer();
        return;
    }
    // The queue and its retry timer are left as they are, so a later call can try again.
    if (!isConnectedNow() || !m_isRegistered || m_reconnecting)
        return;

    dropStaleOfflineMessages(m_clock());
    // Taken out while it is worked on: what comes in meanwhile is kept, not overwritten.
    const QList<OfflineQueuedMessage> items = std::exchange(m_offlineQueue, {});
    QList<OfflineQueuedMessage> stayed;
    for (const OfflineQueuedMessage &item : items) {
        // A channel message waits until we are in the channel. If the user closed that channel, it
        // is dropped along with its copy on screen instead of waiting for a JOIN.
        const bool closed = item.isChannel && m_closedChannels.contains(item.target.toLower());
        const bool deliverable =
            !item.isChannel ||
            ((m_joinedChannels.contains(item.target) || isSelfInChannel(item.target)) && !closed);
        if (!deliverable) {
            if (closed) {
                TLOG(QStringLiteral("🗑️ [IRCService] Cola offline: canal cerrado, mensaje "
                                    "descartado (%1)")
                         .arg(item.target));
                dropQueuedCopy(item);
                continue;
            }
            stayed.append(item); // its JOIN is still awaited
            continue;
        }
        if (item.isNotice) {
            // writeNotice reports no result, so the link is checked first; an earlier item in this
            // loop may have brought it down.
            if (!isConnectedNow()) {
                stayed.append(item);
                continue;
            }
            writeNotice(item.target, item.text);
        } else if (!sendText(item.target, item.text, item.replyToMessageId)) {
            stayed.append(item);
            continue;
        }
        TLOG(
            QStringLiteral("📤 [IRCService] Cola offline: mensaje reenviado a %1").arg(item.target));
        if (!item.shown)
            appendOwnMessage(item);
    }
    // A link lost during the flush hands back what still waited in the throttle (sent before
    // the lines that stayed); anything typed meanwhile comes after them.
    QList<OfflineQueuedMessage> handedBack;
    // If A was handed back by the throttle, B and C stayed and D was typed meanwhile, the queue
    // becomes A, B, C, D.
    QList<OfflineQueuedMessage> typed;
    for (const OfflineQueuedMessage &item : std::exchange(m_offlineQueue, {}))
        (item.shown ? handedBack : typed).append(item);
    m_offlineQueue = handedBack + stayed + typed;
    if (m_offlineQueue.isEmpty())
        stopOfflineRetryTimer();
}

void IRCService::dropStaleOfflineMessages(const Timestamp &now)
{
    // Widened before multiplying: one hour is 3600000 ms, and its 3600000000 µs exceed a 32-bit
    // int. A message exactly at the limit is still kept.
    const qint64 maxAgeUs = qint64(m_timings.offlineMaxAgeMs) * 1000;
    QList<OfflineQueuedMessage> kept;
    for (const OfflineQueuedMessage &item : std::as_const(m_offlineQueue)) {
        if (item.queuedAt.microsTo(now) <= maxAgeUs) {
            kept.append(item);
            continue;
        }
        TLOG(QStringLiteral("🗑️ [IRCService] Cola offline: mensaje obsoleto descartado (%1)")
                 .arg(item.target));
        dropQueuedCopy(item);
        addSystemMessage(chatKeyFor(item.target, item.isChannel),
                         QStringLiteral("⚠️ Mensaje no enviado (sin conexión durante demasiado "
                                        "tiempo): %1")
                             .arg(item.text));
    }
    m_offlineQueue = kept;
}

void IRCService::startOfflineRetryTimer()
{
    // Queueing more messages does not restart a running timer, so steady typing cannot postpone
    // the retry.
    if (!m_offlineRetryTimer.isActive())
        m_offlineRetryTimer.start(m_timings.offlineRetryMs);
}

void IRCService::stopOfflineRetryTimer()
{
    m_offlineRetryTimer.stop();
}
