/*
 * Sets up the connection's timers at construction and keeps the chat map, membership lookups and
 * local bookkeeping that the rest of the service builds on. The constructor configures the timers
 * and wires them to their handlers but starts none of them; the heartbeat handlers compare
 * timestamps from the injected clock and turn prolonged silence into a forced reconnect. Chats
 * live in one map keyed by a normalised channel name or a lower-cased nick, so lookups depend on
 * callers using that form. Changes are made to the stored state first and announced to the
 * listener lists afterwards, so a listener that looks back sees the new state.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc/irc_socket.h"

IRCService::IRCService(QObject *parent)
    : IRCService(Options{}, parent)
{}

// The throttle is built from m_clock rather than from the options, which works because the class
// declares m_clock before m_sendThrottle and members are initialised in declaration order.
IRCService::IRCService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_timings(options.timings)
    , m_clock(options.clock)
    , m_network(options.network.value_or(NetworkConfig::current()))
    , m_sendThrottle(m_clock, SendThrottle::Options{5, options.timings.throttleIntervalMs, 100})
{
    m_throttleTimer.setInterval(m_timings.throttleIntervalMs);
    QObject::connect(&m_throttleTimer, &QTimer::timeout, this, &IRCService::flushThrottleQueue);
    m_offlineRetryTimer.setInterval(m_timings.offlineRetryMs);
    QObject::connect(&m_offlineRetryTimer, &QTimer::timeout, this, &IRCService::flushOfflineQueue);

    m_capLsTimer.setSingleShot(true);
    m_capLsTimer.setInterval(m_timings.capLsCheckMs);
    QObject::connect(&m_capLsTimer, &QTimer::timeout, this, [this] {
        // No answer to CAP LS: an old server; NICK and USER are already out.
        if (m_capNegotiating && !m_capLsSeen)
            m_capNegotiating = false;
    });

    m_historyBatchTimer.setSingleShot(true);
    QObject::connect(&m_historyBatchTimer, &QTimer::timeout, this, [this] {
        if (!m_historyBatch)
            return;
        TLOG(QStringLiteral("⚠️ [IRC] Lote de historial %1 sin cerrar: se une lo recibido")
                 .arg(m_historyBatch->id));
        finishHistoryBatch();
    });

    m_saslTimer.setSingleShot(true);
    m_saslTimer.setInterval(m_timings.saslTimeoutMs);
    QObject::connect(&m_saslTimer, &QTimer::timeout, this, [this] {
        // "AUTHENTICATE *" is the SASL abort, so it goes out before negotiation ends and only
        // while an exchange is open. The negotiation is ended as failed in either case.
        if (m_saslInProgress)
            sendRaw(QStringLiteral("AUTHENTICATE *"));
        endCapNegotiation(false);
    });

    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this,
                     [this] { reconnect(m_reconnectReason); });

    // PING every interval; a probe sent moments ago already does the job.
    QObject::connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        // The flag and the socket must both say connected; otherwise the timer stops itself
        // instead of ticking on a lost link.
        if (!m_isConnected || !isConnectedNow()) {
            m_pingTimer.stop();
            return;
        }
        const Timestamp now = m_clock();
        if (m_lastPingSentAt && m_lastPingSentAt->millisTo(now) <= m_timings.recentPingMs)
            return;
        m_lastPingToken = QString::number(now.millis());
        m_lastPingSentAt = now;
        sendRaw(QStringLiteral("PING ") + *m_lastPingToken);
    });

    QObject::connect(&m_watchdogTimer, &QTimer::timeout, this, [this] {
        if (!m_isConnected || !isConnectedNow())
            return;
        // Silence is measured from the last received activity, or from our last PING when no
        // activity is recorded. With neither there is nothing to measure, so no verdict is given.
        const std::optional<Timestamp> ref = m_lastActivityAt ? m_lastActivityAt : m_lastPingSentAt;
        if (!ref)
            return;
        const Timestamp now = m_clock();
        // This deadline covers a link on which no activity is recorded at all. Once
        // m_lastActivityAt is set, the inactivity limit below decides alone. The return keeps one
        // tick from forcing two reconnects.
        if (m_lastPingSentAt && !m_lastActivityAt &&
            m_lastPingSentAt->millisTo(now) > m_timings.deadPingMs) {
            TLOG(QStringLiteral("💔 [IRCService] Socket posiblemente muerto (PING sin respuesta "
                                "hace %1s).")
                     .arg(m_lastPingSentAt->millisTo(now) / 1000));
            forceReconnect(QStringLiteral("heartbeat_dead_socket"));
            return;
        }
        if (ref->millisTo(now) > m_timings.inactivityMs) {
            TLOG(QStringLiteral("💔 [IRCService] Heartbeat vencido (%1s sin actividad).")
                     .arg(ref->millisTo(now) / 1000));
            forceReconnect(QStringLiteral("heartbeat_timeout"));
        }
    });

    m_probeTimer.setSingleShot(true);
    QObject::connect(&m_probeTimer, &QTimer::timeout, this, &IRCService::onResumeProbeTimeout);
    m_revalidationTimer.setSingleShot(true);
    QObject::connect(&m_revalidationTimer, &QTimer::timeout, this,
                     [this] { revalidateNow(m_revalidationReason); });
    m_defaultJoinTimer.setSingleShot(true);
    QObject::connect(&m_defaultJoinTimer, &QTimer::timeout, this, &IRCService::joinDefaultChannel);
    m_serverReplyTimer.setSingleShot(true);
}

IRCService::~IRCService()
{
    unsubscribe();
    // Deleted rather than closed: a connect in progress then ends with OwnerGone and its flow
    // unwinds without coming back into this object.
    delete m_socket.data();
}

qsizetype IRCService::whoEntriesHeld() const
{
    qsizetype n = m_whoBuffer.size();
    for (const QList<WhoEntry> &b : m_whoBuffers)
        n += b.size();
    return n;
}

qsizetype IRCService::pendingReceiveBytes() const
{
    return m_socket ? m_socket->pendingLineBytes() : 0;
}

bool IRCService::isConnectedNow() const
{
    return m_socket && m_socket->isConnected();
}

bool IRCService::supportsMetadata() const
{
    return hasCapability(QStringLiteral("draft/metadata-2")) ||
           hasCapability(QStringLiteral("draft/metadata"));
}

namespace {

// The nick without its mode prefixes, lower-cased.
QString bareLower(const QString &member)
{
    qsizetype i = 0;
    while (i < member.size() && QStringView(u"~&@%+!").contains(member[i]))
        ++i;
    return member.mid(i).toLower();
}

} // namespace

// Answers from the member list, not from m_joinedChannels. A channel whose rejoin is still
// unanswered counts as not joined, because its list dates from before the link was lost and would
// still name us.
bool IRCService::isSelfInChannel(const QString &chat) const
{
    if (m_nick.isEmpty())
        return false;
    const ChatChannel *c = this->chat(normalizeChannel(chat));
    if (!c)
        c = this->chat(chat.trimmed().toLower());
    if (!c || m_rejoinAwaited.contains(normalizeChannel(chat)))
        return false;
    if (c->listedNick(m_nick))
        return true;
    // Older lists may hold members with their signs.
    const QString me = m_nick.toLower();
    for (const QString &u : c->users) {
        if (bareLower(u) == me)
            return true;
    }
    return false;
}

bool IRCService::isJoined(const QString &chat) const
{
    return m_joinedChannels.contains(normalizeChannel(chat)) || isSelfInChannel(chat);
}

// Returns a copy, so changes made to the stored record afterwards do not show in it.
std::optional<IRCUser> IRCService::getUser(const QString &nick) const
{
    const auto it = m_users.constFind(nick.toLower());
    if (it == m_users.constEnd())
        return std::nullopt;
    return *it;
}

// Examples: the channel "Ayuda" becomes "#ayuda", and the private target " Ana " becomes "ana".
QString IRCService::chatKeyFor(const QString &target, bool isChannel)
{
    return isChannel ? normalizeChannel(target) : target.trimmed().toLower();
}

// The pointer leads into m_channels and dies with its entry, so do not keep it across
// leaveChannelLocally() or closePrivateChat(), which remove entries.
ChatChannel *IRCService::chat(const QString &key)
{
    const auto it = m_channels.find(key);
    return it == m_channels.end() ? nullptr : &it.value();
}

const ChatChannel *IRCService::chat(const QString &key) const
{
    const auto it = m_channels.constFind(key);
    return it == m_channels.constEnd() ? nullptr : &it.value();
}

// The key is stored exactly as given: "Ana" and "ana" would make two chats, so pass the form
// chatKeyFor() returns.
ChatChannel &IRCService::ensureChat(const QString &key)
{
    auto it = m_channels.find(key);
    if (it == m_channels.end()) {
        it = m_channels.insert(key, ChatChannel(key));
        loadPinnedMessages(key);
    }
    return it.value();
}

ChatChannel &IRCService::ensurePrivateChat(const QString &nick)
{
    const QString shown = nick.trimmed();
    const QString key = shown.toLower();
    ChatChannel &c = ensureChat(key);
    // The first channel in map order that lists the nick decides the spelling, replacing a name
    // set earlier. Private chats in the same map are skipped by their missing "#".
    for (const ChatChannel &channel : std::as_const(m_channels)) {
        if (!channel.name.startsWith(u'#'))
            continue;
        if (const std::optional<QString> listed = channel.users.listed(shown)) {
            c.name = *listed;
            return c;
        }
    }
    // A name that still equals the lower-cased key has had no spelling yet, so " Ana " names the
    // chat "Ana" here. Any other name is kept.
    if (c.name == key)
        c.name = shown;
    return c;
}

void IRCService::loadPinnedMessages(const QString &chat)
{
    // One read per chat for the life of the service; a chat re-created after a reconnect
    // keeps the pins already known.
    if (m_pinnedLoaded.contains(chat))
        return;
    // Marked before the read starts, so that a second call made while it is still running does not
    // start another.
    m_pinnedLoaded.insert(chat);
    if (m_currentHost.isEmpty() || !m_history) {
        m_pinnedLoaded.remove(chat); // nothing to read from yet; a later call tries again
        return;
    }
    readPinnedFromHistory(chat, m_currentHost);
}

// Shows a line from the offline queue once it has gone out, without doubling a copy already on
// screen. It looks for the copy by pending id first, then for a recent line of ours with the same
// text, and adds a new message only when both searches fail.
void IRCService::appendOwnMessage(const OfflineQueuedMessage &item)
{
    const QString key = item.isChannel ? item.target : item.target.trimmed().toLower();
    ChatChannel &c = ensureChat(key);
    const bool echoes = hasCapability(QStringLiteral("echo-message"));
    if (item.pendingId) {
        // The copy shown while it waited, however long ago.
        for (qsizetype i = 0; i < c.messages.size(); ++i) {
            const ChatMessage &m = c.messages.at(i);
            if (m.pendingId != item.pendingId)
                continue;
            // Without echoes, written is as far as we can know it went; with them the server's
            // echo confirms it.
            if (m.isPending && !echoes)
                confirmAt(key, i, std::nullopt);
            return;
        }
    }
    const Timestamp now = m_clock();
    for (qsizetype i = 0; i < c.messages.size(); ++i) {
        const ChatMessage &m = c.messages.at(i);
        // Already shown, normally as the pending echo made when it was queued.
        // "You" is how a line typed before we had a nick was shown.
        if ((m.nick == m_nick || m.nick == QLatin1String("You")) && m.message == item.text &&
            m.timestamp.microsTo(now) / 1'000'000 < m_timings.ownEchoWindowMs / 1000) {
            if (m.isPending && !echoes)
                confirmAt(key, i, std::nullopt);
            return;
        }
    }
    // The new copy carries the time the line was typed, not the time it was delivered.
    ChatMessage msg(m_nick.isEmpty() ? QStringLiteral("You") : m_nick, key, item.text,
                    item.queuedAt);
    msg.replyToMessageId = item.replyToMessageId;
    msg.messageId = generateMessageId();
    msg.isPending = false;
    c.addMessage(msg);
    messageListeners.notify(msg);
}

void IRCService::dropQueuedCopy(const OfflineQueuedMessage &item)
{
    if (!item.pendingId)
        return;
    const QString key = chatKeyFor(item.target, item.isChannel);
    ChatChannel *c = chat(key);
    if (!c)
        return;
    for (qsizetype i = 0; i < c->messages.size(); ++i) {
        // Both conditions matter: a copy with this id that was confirmed in the meantime is no
        // longer pending and stays in the chat.
        if (c->messages.at(i).isPending && c->messages.at(i).pendingId == item.pendingId) {
            c->messages.removeAt(i);
            messageRemovedListeners.notify(key, *item.pendingId);
            channelListeners.notify(key);
            return;
        }
    }
}

// The line is handed to the message listeners only; nothing is added to the chat map here, and no
// chat is created for it.
void IRCService::addSystemMessage(const QString &chat, const QString &text)
{
    ChatMessage msg(QStringLiteral("System"), chat, text, m_clock());
    msg.isSystem = true;
    messageListeners.notify(msg);
}

void IRCService::setIdentifiedAccount(const std::optional<QString> &account)
{
    // An empty name and "*", which IRC servers send for "not logged in", both count as no account.
    // The signal is emitted only on a real change, so repeated reports are silent.
    std::optional<QString> value = account;
    if (value && (value->isEmpty() || *value == QLatin1String("*")))
        value.reset();
    if (value == m_account)
        return;
    m_account = value;
    Q_EMIT accountChanged(m_account);
}

void IRCService::resetCapState()
{
    setIdentifiedAccount(std::nullopt);
    m_saslInProgress = false;
    m_saslSucceeded = false;
    m_saslRefused = false;
    // Both timers are stopped with the state they guard; a late time-out would otherwise end the
    // negotiation of the next connection.
    m_saslTimer.stop();
    m_capLsTimer.stop();
    m_capNegotiating = false;
    m_capLsSeen = false;
    m_serverCaps.clear();
    m_enabledCaps.clear();
}

// Erases each per-channel record, including the restore list and stored key, so a reconnect does
// not bring the channel back. Nothing is sent to the server, and m_closedChannels is left alone.
void IRCService::leaveChannelLocally(const QString &chat)
{
    const QString key = normalizeChannel(chat);
    m_pendingJoins.remove(key);
    m_joinedChannels.remove(key);
    m_rejoinAwaited.remove(key);
    m_joinNamesOpen.remove(key);
    m_joinTopicOpen.remove(key);
    m_joinWhoSent.remove(key);
    m_userNamesAsked.remove(key);
    m_restoreChannels.removeAll(key);
    m_restoreKeys.remove(key);
    m_channels.remove(key);
    if (m_currentChannel == key)
        m_currentChannel.reset();
    channelListeners.notify(key);
}

bool IRCService::closePrivateChat(const QString &nick)
{
    const QString key = nick.trimmed().toLower();
    // Channels are refused because their join and restore records would be left behind; they go
    // through leaveChannelLocally(). An unknown nick returns false and notifies nobody.
    if (key.isEmpty() || key.startsWith(u'#') || !m_channels.remove(key))
        return false;
    if (m_currentChannel == key)
        m_currentChannel.reset();
    channelListeners.notify(key);
    return true;
}

void IRCService::forgetRestoreChannel(const QString &chat)
{
    // The "#" check comes first because normalizeChannel() would turn the nick "ana" into "#ana"
    // and drop a channel of that name.
    if (chat.startsWith(u'#'))
        m_restoreChannels.removeAll(normalizeChannel(chat));
}

bool IRCService::textsMatch(const QString &a, const QString &b)
{
    auto norm = [](const QString &t) {
        QString s = unfoldLineBreaks(t);
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return s.trimmed();
    };
    const QString x = norm(a);
    const QString y = norm(b);
    if (x.isEmpty() && y.isEmpty())
        return true;
    return x == y || x.contains(y) || y.contains(x);
}
