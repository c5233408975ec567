/*
 * Joins channels and keeps the state of each one in step with the server's lines. A join request
 * marks the channel in m_pendingJoins and starts a timer; our own JOIN line, the end of the NAMES
 * list or that timer moves it to m_joinedChannels, while a refusal, or our own part or kick, drops
 * the chat. The handlers change the ChatChannel and then notify the listeners. Automatic queries
 * carry a key such as "names:#chan", which the reply handlers for NAMES and TOPIC close again.
 * Names are normalised first, because they serve as keys in the sets and timers shared here.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_socket.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A space ends a parameter, a comma separates targets, and a line break or NUL ends the command. A
// text such as "ana,eva" would therefore address two targets instead of one.
bool hasBreakingCharacter(QStringView text)
{
    for (const QChar c : text) {
        if (c == u' ' || c == u',' || c == u'\a' || c == u'\r' || c == u'\n' || c.isNull())
            return true;
    }
    return false;
}

// A channel name that goes into a command as exactly one channel.
bool isChannelToken(const QString &channel)
{
    return IrcCodec::isChannelName(channel);
}

// A nick, key or metadata name that goes into a command as exactly one parameter.
bool isSingleToken(QStringView text)
{
    // A leading colon marks the last parameter, which runs to the end of the line. A text starting
    // with one would swallow the parameters written after it.
    return !text.isEmpty() && !text.startsWith(u':') && !hasBreakingCharacter(text);
}

// Takes off one colon at most, the marker of a last parameter, so "::x" becomes ":x". Handlers use
// it where a value may or may not arrive as the last parameter.
QString withoutColon(QString text)
{
    if (text.startsWith(u':'))
        text.remove(0, 1);
    return text;
}

QStringList withoutColons(QStringList words)
{
    for (QString &w : words)
        w = withoutColon(w);
    return words;
}

// The first character may not be a digit or, as everywhere else, a letter outside ASCII: "_ana1"
// matches and "1ana" does not. on353 uses it to skip list entries that are no nicks. The
// expression is built once and then shared.
const QRegularExpression &nickPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z\\[\\]\\\\`_^{|}-][A-Za-z0-9\\[\\]\\\\`_^{|}-]*$"));
    return re;
}

} // namespace

// ---- Join requests ----

void IRCService::joinDefaultChannel()
{
    const QString channel = normalizeChannel(m_network.defaultChannel);
    // Nothing is sent before registration is complete, when we are already in the channel, or
    // after onPart has put it in m_closedChannels. Without that last check a channel we had left
    // would open again by itself.
    if (!m_isConnected || !isConnectedNow() || !m_isRegistered || m_nick.isEmpty() ||
        m_closedChannels.contains(channel) || isSelfInChannel(channel))
        return;
    // This goes out without sendJoin's pending mark and timer, so it counts as joined only when
    // our own JOIN line or the end of the NAMES list arrives.
    sendRaw(QStringLiteral("JOIN ") + channel);
    if (!chat(channel)) {
        ensureChat(channel);
        channelListeners.notify(channel);
    }
}

// Checks and records the request, then leaves the command itself to sendJoin. A key of blanks
// counts as no key, and an invalid name or key ends the request before any state changes.
void IRCService::joinChannel(const QString &channel, const std::optional<QString> &key)
{
    if (channel.trimmed().isEmpty())
        return;
    const QString ch = normalizeChannel(channel);
    if (!isChannelToken(ch)) {
        TLOG(QStringLiteral("⚠️ [IRC] Nombre de canal no válido: \"%1\"").arg(ch));
        return;
    }
    const QString trimmedKey = key ? key->trimmed() : QString();
    if (!trimmedKey.isEmpty() && !isSingleToken(trimmedKey)) {
        TLOG(QStringLiteral("⚠️ [IRC] Clave no válida para %1").arg(ch));
        return;
    }
    // Asking for a channel we are in only makes it the current one; no second JOIN goes out.
    if (isJoined(ch)) {
        m_currentChannel = ch;
        return;
    }
    // Asking for it again opens a channel that was closed by hand.
    m_closedChannels.remove(ch);
    addRestoreChannel(ch);
    if (m_isRegistered) {
        sendJoin(ch, key);
        return;
    }
    // Before registration one delayed attempt is made, whatever the state is by then. The lambda
    // keeps copies of the name and key, because the caller's key may be gone when the timer fires.
    QTimer::singleShot(m_timings.joinBeforeRegistrationMs, this,
                       [this, ch, key] { sendJoin(ch, key); });
}

// Also called by ensureJoinedChannel with the key held in the chat, so the name and key are
// checked here again and not only in joinChannel.
void IRCService::sendJoin(const QString &channel, const std::optional<QString> &key)
{
    const QString ch = normalizeChannel(channel);
    const QString trimmedKey = key ? key->trimmed() : QString();
    if (!isChannelToken(ch) || (!trimmedKey.isEmpty() && !isSingleToken(trimmedKey))) {
        TLOG(
            QStringLiteral("⚠️ [IRC] JOIN no enviado: canal o clave no válidos (%1)").arg(ch));
        return;
    }
    TLOG(QStringLiteral("🚪 [IRC] Intentando unirse al canal: %1").arg(ch));
    TLOG(QStringLiteral("🚪 [IRC] Estado: isRegistered=%1, isConnected=%2")
             .arg(boolText(m_isRegistered), boolText(m_isConnected)));
    // The replies depend on this mark: onJoin makes a pending channel the current one, on332 may
    // create its chat, and onJoinAutoConfirm acts only while the mark is there.
    m_pendingJoins.insert(ch);
    m_currentChannel = ch;

    const QString keyPart = trimmedKey.isEmpty() ? QString() : QStringLiteral(" ") + trimmedKey;
    const bool sent = sendRaw(QStringLiteral("JOIN ") + ch + keyPart);
    // The key is the channel's password: never in a log line.
    const QString shown =
        QStringLiteral("JOIN ") + ch + (trimmedKey.isEmpty() ? QString() : QStringLiteral(" ***"));
    if (sent) {
        TLOG(QStringLiteral("🚪 [IRC] Comando JOIN enviado: %1").arg(shown));
        // This is a reference into the map, so assigning to it stores the new timer. A second JOIN
        // for the same channel restarts the existing timer and does not add another.
        QTimer *&timer = m_joinAutoConfirm[ch];
        if (!timer) {
            timer = new QTimer(this);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, this, [this, ch] { onJoinAutoConfirm(ch); });
        }
        timer->start(m_timings.joinAutoConfirmMs);
    } else {
        TLOG(QStringLiteral("⚠️ [IRC] Comando JOIN no enviado: %1").arg(shown));
    }

    // The key stays with the chat so that a later rejoin can send it again. A request without a
    // key leaves the one already held untouched.
    if (ChatChannel *c = chat(ch)) {
        if (!trimmedKey.isEmpty())
            c->key = trimmedKey;
    } else {
        ChatChannel &created = ensureChat(ch);
        if (!trimmedKey.isEmpty())
            created.key = trimmedKey;
        channelListeners.notify(ch);
    }

    // A refusal removes the chat; the later queries are then not sent, so that their replies
    // cannot bring it back.
    m_joinNamesOpen.insert(ch);
    m_joinTopicOpen.insert(ch);
    // Each tick asks only for what is still open: on366 clears the NAMES mark, and on331 or on332
    // clears the TOPIC mark. Once both answers have arrived, the remaining ticks send nothing.
    for (const int ms : {m_timings.namesRefreshFirstMs, m_timings.namesRefreshSecondMs}) {
        QTimer::singleShot(ms, this, [this, ch] {
            if (chat(ch))
                retryJoinQueries(ch);
        });
    }
}

void IRCService::retryJoinQueries(const QString &ch)
{
    if (!m_isConnected || !isConnectedNow())
        return;
    if (m_joinNamesOpen.contains(ch))
        sendAutomatic(QStringLiteral("NAMES ") + ch, QStringLiteral("names:") + ch);
    if (m_joinTopicOpen.contains(ch))
        sendAutomatic(QStringLiteral("TOPIC ") + ch, QStringLiteral("topic:") + ch);
}

// Runs when neither our own JOIN line nor a refusal has settled the request in time. The channel
// is then taken as joined, so that it does not stay pending for good on a live connection.
void IRCService::onJoinAutoConfirm(const QString &channel)
{
    // Taking the entry out lets the next sendJoin create a new timer. The deletion is deferred
    // because this code runs inside that timer's own timeout signal.
    if (QTimer *timer = m_joinAutoConfirm.take(channel))
        timer->deleteLater();
    if (!m_pendingJoins.contains(channel) || m_joinedChannels.contains(channel))
        return;
    if (!m_isConnected || !isConnectedNow())
        return;
    TLOG(QStringLiteral("⚠️ [IRC] JOIN pending for %1 after 8s, auto-confirming").arg(channel));
    m_joinedChannels.insert(channel);
    m_pendingJoins.remove(channel);
    channelListeners.notify(channel);
}

// Called once the outcome of a join is known. The timer is stopped first, since deleteLater waits
// for the event loop and a timeout before then could still confirm a channel we were refused.
void IRCService::stopJoinAutoConfirm(const QString &channel)
{
    if (QTimer *timer = m_joinAutoConfirm.take(channel)) {
        timer->stop();
        timer->deleteLater();
    }
}

// Unlike retryJoinQueries, this asks for both lists without looking at the open marks. The keys
// are the same in both places, so on366, on331 and on332 close either kind of request.
void IRCService::requestNamesAndTopic(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!m_isConnected || !isConnectedNow() || !isChannelToken(ch))
        return;
    sendAutomatic(QStringLiteral("NAMES ") + ch, QStringLiteral("names:") + ch);
    sendAutomatic(QStringLiteral("TOPIC ") + ch, QStringLiteral("topic:") + ch);
}

void IRCService::addRestoreChannel(const QString &channel)
{
    if (!channel.trimmed().startsWith(u'#'))
        return;
    const QString ch = normalizeChannel(channel);
    // Removing before appending keeps each channel once and puts the latest request last: with #a
    // and #b held, adding #a gives #b, #a.
    m_restoreChannels.removeAll(ch);
    m_restoreChannels.append(ch);
}

void IRCService::handleJoinRejected(const QString &channel, const QString &reason,
                                    const QString &numeric)
{
    const QString ch = normalizeChannel(channel);
    TLOG(QStringLiteral("🚫 [IRC] JOIN rechazado en %1 (código %2): %3").arg(ch, numeric, reason));
    // The timer goes first so that it cannot confirm the refused channel. The listeners come last
    // and find the channel already gone.
    stopJoinAutoConfirm(ch);
    leaveChannelLocally(ch);
    joinRefusedListeners.notify(ch, reason, numeric);
}

// Gathers a burst of joins into one WHO. The first join starts the timer and later ones return
// early without restarting it, so ten joins within the delay cost one query, and a steady stream
// of them cannot put it off for ever.
void IRCService::scheduleWhoRefresh(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!isChannelToken(ch) || m_whoDebounce.contains(ch))
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    m_whoDebounce.insert(ch, timer);
    QObject::connect(timer, &QTimer::timeout, this, [this, ch, timer] {
        // The entry is removed only if it is still this timer. If the map holds a newer one for
        // the channel by now, that one keeps its place.
        if (m_whoDebounce.value(ch) == timer)
            m_whoDebounce.remove(ch);
        timer->deleteLater();
        // The link or the chat may have gone during the delay, so both are checked when the timer
        // fires and not only when it was set.
        if (m_isConnected && isConnectedNow() && chat(ch))
            sendAutomatic(QStringLiteral("WHO ") + ch, QStringLiteral("who:") + ch);
    });
    timer->start(m_timings.whoDebounceMs);
}

// One unusable name among the keys drops the whole request, so a partial query never goes out. The
// automatic key names only the target: two requests for the same target with different names share
// it.
void IRCService::requestUserMetadata(const QString &target, const QStringList &keys)
{
    if (!supportsMetadata() || !m_isRegistered || keys.isEmpty())
        return;
    const QString t = target.trimmed();
    if (!isSingleToken(t))
        return;
    for (const QString &k : keys) {
        if (!isSingleToken(k))
            return;
    }
    sendAutomatic(QStringLiteral("METADATA %1 GET %2").arg(t, keys.join(u' ')),
                  QStringLiteral("metadata:") + t.toLower());
}

void IRCService::requestChannelMetadata(const QString &channel)
{
    // The comparison takes the name as it comes, so callers must pass a normalised channel, as
    // onJoin and on366 do. Otherwise the default channel would be asked for its welcome text but
    // not for its theme.
    if (channel == normalizeChannel(m_network.defaultChannel))
        requestUserMetadata(channel,
                            {QStringLiteral("parlanet.theme"), QStringLiteral("parlanet.welcome")});
    else
        requestUserMetadata(channel, {QStringLiteral("parlanet.welcome")});
}

// Polls until the link is up, registration is complete and no reconnect is running, or until
// readyTimeoutMs has passed. It sends nothing and does not start a connection itself.
QCoro::Task<bool> IRCService::waitForConnectionReady()
{
    QElapsedTimer elapsed;
    elapsed.start();
    auto ready = [this] { return isConnectedNow() && m_isRegistered && !m_reconnecting; };
    while (!ready() && elapsed.elapsed() < m_timings.readyTimeoutMs)
        co_await delayOwnedBy(this, m_timings.readyPollMs);
    // The state is read once more after the loop, so a connection that became ready during the
    // last wait counts as success even if the time is up.
    if (ready()) {
        TLOG(QStringLiteral("[READY] conexion lista en %1ms").arg(elapsed.elapsed()));
        co_return true;
    }
    TLOG(QStringLiteral("[READY] timeout tras %1ms (ready=%2 active=%3 reg=%4 reconn=%5)")
             .arg(QString::number(elapsed.elapsed()), boolText(false), boolText(isConnectedNow()),
                  boolText(m_isRegistered), boolText(m_reconnecting)));
    co_return false;
}

// Resolves to true when a text may be sent to the target, joining the channel again if needed. The
// name is taken by value because the coroutine can outlive the caller's string across its waits.
QCoro::Task<bool> IRCService::ensureJoinedChannel(QString channel)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QString name = channel.trimmed();
    // Peels off colons and the blanks between them: ": :#chan" becomes ":#chan" and then "#chan".
    // What does not start with "#" after that is a private target and needs no join.
    while (name.startsWith(u':'))
        name = name.mid(1).trimmed();
    if (!name.startsWith(u'#'))
        co_return true;
    const QString ch = normalizeChannel(name);
    const bool ready = co_await waitForConnectionReady();
    if (!ready) {
        TLOG(QStringLiteral("[JOIN] ensureJoinedChannel: conexion no lista (%1ms)")
                 .arg(elapsed.elapsed()));
        co_return false;
    }
    if (isJoined(ch))
        co_return true;
    TLOG(QStringLiteral("[JOIN] Re-JOIN en %1 antes de enviar (sin eco previo, %2ms)")
             .arg(ch, QString::number(elapsed.elapsed())));
    // A keyed channel needs its key again; the chat keeps the one we know.
    const ChatChannel *known = chat(ch);
    sendJoin(ch, known ? known->key : std::optional<QString>());
    // A second clock gives the join its full time, however long the connection took. The call can
    // therefore last about twice readyTimeoutMs before it gives up.
    QElapsedTimer waiting;
    waiting.start();
    while (true) {
        // Either sign is enough: the joined set, which onJoin, on366 and the timer fill, or our
        // own nick among the channel's members.
        if (m_joinedChannels.contains(ch) || isSelfInChannel(ch)) {
            TLOG(QStringLiteral("[JOIN] confirmado en %1ms").arg(elapsed.elapsed()));
            co_return true;
        }
        // Refused, or the connection went: no confirmation will come.
        if (!m_pendingJoins.contains(ch) || waiting.elapsed() >= m_timings.readyTimeoutMs)
            break;
        co_await delayOwnedBy(this, m_timings.readyPollMs);
    }
    TLOG(QStringLiteral("[JOIN] Timeout esperando JOIN en %1 (%2ms)")
             .arg(ch, QString::number(elapsed.elapsed())));
    co_return false;
}

// ---- Text and names ----

QString IRCService::stripFormatting(const QString &text, bool robotCleaning)
{
    static const QRegularExpression colour(QStringLiteral("\\x03\\d{1,2}(?:,\\d{1,2})?"));
    static const QRegularExpression codes(
        QStringLiteral("[\\x03\\x0F\\x02\\x1F\\x1D\\x16\\x1E\\x11]"));
    static const QRegularExpression controls(
        QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1A\\x1C]"));
    static const QRegularExpression bars(QStringLiteral("≡+"));
    static const QRegularExpression strayDigit(QStringLiteral("\\b\\d([A-Za-zÁÉÍÓÚáéíóúÑñ])"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    QString out = text;
    // Colour codes must go before the single control characters. For "\x0304,01hola" this step
    // leaves "hola"; if the bare \x03 went first, the digits would stay and the text would read
    // "04,01hola".
    out.remove(colour);
    out.remove(codes);
    out.remove(controls);
    // This mode also drops a single digit stuck to the front of a word, so "5hola" becomes "hola"
    // while "12hola" stays. Bars turn into blanks before blanks are collapsed, so a run of them
    // between words leaves one space.
    if (robotCleaning) {
        out.replace(bars, QStringLiteral(" "));
        out.replace(strayDigit, QStringLiteral("\\1"));
        out.replace(blanks, QStringLiteral(" "));
    } else {
        out.remove(u'≡');
    }
    return out.trimmed();
}

// The server's table counts only for the socket it was read from. After a reconnect the defaults
// apply until on005 has seen the new connection's first line, so signs from the previous server
// are not used.
const ChannelModeTable &IRCService::channelModeTable() const
{
    if (m_socket && m_modeTableSocket == m_socket)
        return m_serverModeTable;
    return ChannelModeTable::defaults();
}

QString IRCService::joinRefusalText(const QString &numeric)
{
    // A 404 refusal names this channel; the other codes read as their join errors.
    if (numeric == QLatin1String("404"))
        return QStringLiteral("No puedes acceder a este canal");
    return joinErrorText(numeric);
}

// ---- Membership lines ----

void IRCService::addMembershipLine(const IrcLine &l, const QString &chat, const QString &nick,
                                   const QString &text, bool withId)
{
    // The parameter hides the method of the same name, hence "this->". A channel without a chat
    // gets no line, and none is created for it.
    ChatChannel *c = this->chat(chat);
    if (!c)
        return;
    // The server's time, as chat lines take it: a join stamped with our own clock would sort
    // after the lines the joiner sent right after it whenever our clock runs ahead.
    Timestamp when = m_clock();
    if (const std::optional<QString> t = l.tag(u"time")) {
        // A missing or unreadable time tag leaves our own clock's time in place, so the line is
        // still added.
        if (const std::optional<Timestamp> at = Timestamp::fromIsoText(*t))
            when = *at;
    }
    ChatMessage msg(nick, chat, text, when);
    msg.isSystem = true;
    // onQuit passes false, so its lines are added without an id.
    if (withId)
        msg.messageId = generateMessageId();
    c->addMessage(msg);
    messageListeners.notify(msg);
}

// Plans one WHOIS for a nick that has just appeared. Large channels are left out, and so are a
// nick already waiting and any nick beyond the maintenance budget; these are dropped, not put off.
void IRCService::scheduleJoinerWhois(const QString &nick, qsizetype channelMembers)
{
    if (!isSingleToken(nick) || channelMembers > kJoinerWhoisMaxMembers)
        return;
    const QString lower = nick.toLower();
    if (m_joinerWhoisWaiting.contains(lower) || m_joinerWhoisWaiting.size() >= maintenanceBudget())
        return;
    m_joinerWhoisWaiting.insert(lower);
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    // Each query takes the next free slot. With a delay of 2000 ms and a stagger of 500 ms, three
    // nicks arriving together are asked after 2000, 2500 and 3000 ms. The steady clock keeps the
    // spacing right when the system time is changed.
    const steady_clock::time_point at =
        std::max(now + milliseconds(m_timings.joinerWhoisDelayMs), m_nextJoinerWhoisAt);
    m_nextJoinerWhoisAt = at + milliseconds(m_timings.whoisStaggerMs);
    QTimer::singleShot(duration_cast<milliseconds>(at - now), this, [this, nick, lower] {
        // The nick is released before the checks, so it can be planned again later even if no
        // query goes out this time.
        m_joinerWhoisWaiting.remove(lower);
        if (!m_isConnected || !isConnectedNow() || !m_isRegistered)
            return;
        // Someone who became known during the wait is skipped if the sign-on time is missing or
        // recent. The query goes out for an unknown nick, or for one whose recorded sign-on is
        // older than signonFreshMs.
        const auto known = m_users.constFind(nick.toLower());
        if (known != m_users.constEnd() &&
            (!known->signonTime ||
             known->signonTime->millisTo(m_clock()) <= m_timings.signonFreshMs))
            return;
        sendAutomatic(QStringLiteral("WHOIS ") + nick, QStringLiteral("whois:") + nick.toLower());
    });
}

// ---- Handlers ----

void IRCService::onJoin(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString ch = normalizeChannel(l.param(0));
    const QString sender = l.senderNick().toString();
    if (!isChannelToken(ch) || sender.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [IRC] JOIN sin canal válido: %1").arg(l.raw()));
        return;
    }
    // The chat is created even if we did not ask for the channel, since a server or bouncer can
    // place us in one.
    ChatChannel &c = ensureChat(ch);
    const bool own = !m_nick.isEmpty() && sender.compare(m_nick, Qt::CaseInsensitive) == 0;
    if (own) {
        // Back in a channel kept through a lost link: its members are the server's new list.
        if (m_rejoinAwaited.remove(ch)) {
            c.users.clear();
            c.userHosts.clear();
            c.userPrefixes.clear();
            c.markMembersChanged();
        }
        // A channel we asked for becomes the current one; one we were put in without asking
        // (a bouncer's kept channels at attach) does not take it from the one asked for.
        if (m_pendingJoins.contains(ch) || !m_currentChannel || m_currentChannel->isEmpty())
            m_currentChannel = ch;
        m_joinedChannels.insert(ch);
        m_pendingJoins.remove(ch);
        stopJoinAutoConfirm(ch);
        // Lines typed while the JOIN was on its way go now, not at the next retry tick.
        const bool waiting = std::any_of(
            m_offlineQueue.cbegin(), m_offlineQueue.cend(),
            [&](const OfflineQueuedMessage &m) { return m.isChannel && m.target == ch; });
        if (waiting)
            QTimer::singleShot(0, this, &IRCService::flushOfflineQueue);
    }
    if (!looksLikeServerName(sender)) {
        const std::optional<QStringView> host = l.senderHost();
        // Someone who just joined holds no status yet.
        c.addOrUpdateUser(sender, host ? std::optional<QString>(host->toString()) : std::nullopt,
                          QString());
        // The count is taken after the joiner was added, so it includes them. For our own join,
        // the member WHO waits for the end of the NAMES list in on366, which is why only others
        // trigger the refresh here.
        scheduleJoinerWhois(sender, c.users.size());
        if (!own)
            scheduleWhoRefresh(ch);
    }
    if (own)
        requestChannelMetadata(ch);
    channelListeners.notify(ch);
    addMembershipLine(l, ch, sender, QStringLiteral("→ se unió al canal"));
    if (!own) {
        if (!looksLikeServerName(sender))
            membershipListeners.notify(ch, sender, true);
        return;
    }

    m_joinNamesOpen.insert(ch);
    m_joinTopicOpen.insert(ch);
    // Clearing this mark lets the next end of NAMES send one WHO for the new stay in the channel.
    // The two open marks above do the same for the NAMES and TOPIC retries.
    m_joinWhoSent.remove(ch);
    if (m_isRegistered && chat(ch))
        requestNamesAndTopic(ch);
    for (const int ms : {m_timings.namesRefreshFirstMs, m_timings.namesRefreshSecondMs,
                         m_timings.namesRefreshThirdMs}) {
        QTimer::singleShot(ms, this, [this, ch] {
            if (m_isRegistered && chat(ch))
                retryJoinQueries(ch);
        });
    }

    if (ch == QLatin1String("#ayuda") || ch == QLatin1String("#cau") ||
        ch == QLatin1String("#werewolf")) {
        // We may have left again during the delay; without a chat, the listeners are not told.
        QTimer::singleShot(m_timings.specialChannelDelayMs, this, [this, ch] {
            if (!chat(ch))
                return;
            if (ch == QLatin1String("#werewolf"))
                werewolfChannelListeners.notify(ch);
            else
                helpChannelListeners.notify(ch);
        });
    }
}

void IRCService::onPart(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString ch = normalizeChannel(l.param(0));
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    const QString sender = l.senderNick().toString();
    // The member goes first, so listeners see the list without them. The line is added while the
    // chat still exists, since our own part removes it at the end.
    c->removeUser(sender);
    forgetPendingKicks(ch, sender);
    addMembershipLine(l, ch, sender, QStringLiteral("← dejó el canal"));
    channelListeners.notify(ch);
    if (m_nick.isEmpty() || sender.compare(m_nick, Qt::CaseInsensitive) != 0) {
        if (!sender.isEmpty())
            membershipListeners.notify(ch, sender, false);
        return;
    }
    // Only the default channel is marked as closed, because joinDefaultChannel would otherwise
    // enter it again unasked. joinChannel lifts the mark when the user asks for the channel.
    if (ch == normalizeChannel(m_network.defaultChannel))
        m_closedChannels.insert(ch);
    stopJoinAutoConfirm(ch);
    // Gone from the channel: nothing of it is kept, and it is not rejoined after a reconnect.
    leaveChannelLocally(ch);
}

void IRCService::onKick(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString ch = normalizeChannel(l.param(0));
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    // The sender of a KICK is the one who kicks; the member to remove is the second parameter.
    // From ":op KICK #chan ana :flood", ana is removed and the line appears under op with "flood"
    // as its reason.
    const QString victim = withoutColon(l.param(1)).trimmed();
    const QString kicker = l.senderNick().toString();
    c->removeUser(victim);
    forgetPendingKicks(ch, victim);
    const QString reason = joinTrailing(l.params(2)).trimmed();
    QString text = QStringLiteral("⊘ expulsó a ") + victim;
    if (!reason.isEmpty())
        text += QStringLiteral(" — ") + reason;
    addMembershipLine(l, ch, kicker, text);
    if (m_nick.isEmpty() || victim.compare(m_nick, Qt::CaseInsensitive) != 0) {
        channelListeners.notify(ch);
        return;
    }
    stopJoinAutoConfirm(ch);
    // The chat is gone before the listeners hear of the kick. Unlike a part, a kick does not mark
    // the default channel as closed.
    leaveChannelLocally(ch);
    kickedListeners.notify(ch, reason);
}

void IRCService::onQuit(const IrcLine &l)
{
    const QString sender = l.senderNick().toString();
    if (sender.isEmpty() || (!m_nick.isEmpty() && sender.compare(m_nick, Qt::CaseInsensitive) == 0))
        return;
    forgetPendingKicks({}, sender);
    // The keys are collected first and the listeners called afterwards. A listener that opened or
    // closed a channel during the loop over m_channels could invalidate its iterator.
    QStringList affected;
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if (it->removeUser(sender))
            affected.append(it.key());
    }
    for (const QString &key : std::as_const(affected))
        addMembershipLine(l, key, sender, QStringLiteral("✕ salió del canal (desconectado)"), false);
    for (const QString &key : std::as_const(affected))
        channelListeners.notify(key);
    userGoneListeners.notify(sender);
}

void IRCService::onNick(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString newNick = withoutColon(l.param(0)).trimmed();
    const QString oldNick = l.senderNick().toString();
    if (!isSingleToken(newNick) || oldNick.isEmpty())
        return;
    const bool own = !m_nick.isEmpty() && oldNick.compare(m_nick, Qt::CaseInsensitive) == 0;
    forgetPendingKicks({}, oldNick);
    // As in onQuit, the channels are gathered before anyone is notified. Only those that really
    // held the old nick get a line.
    QStringList renamed;
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if (it->renameUser(oldNick, newNick))
            renamed.append(it.key());
    }
    if (own) {
        // Our own nick changes before any listener runs, so their checks for "is this us" already
        // use the new name. The lines below still carry the old nick as their author and name the
        // new one in the text.
        m_nick = newNick;
        m_requestedNick = newNick;
        // A reconnect registers as the nick the server last gave us.
        m_savedNick = newNick;
        notifyOwnNick(newNick);
    }
    // Our own change is announced as anyone's.
    for (const QString &key : std::as_const(renamed)) {
        channelListeners.notify(key);
        addMembershipLine(l, key, oldNick, QStringLiteral("ahora es ") + newNick);
    }
}

void IRCService::on353(const IrcLine &l)
{
    // ":server 353 me = #chan :@ana +bob eva!e@host"; the symbol may be missing.
    qsizetype at = -1;
    // The search starts at 1 because parameter 0 is our own nick. It stops at the colon, where the
    // entries begin, so a "#" inside the list is not taken for the channel.
    for (qsizetype i = 1; i < l.paramCount(); ++i) {
        const QStringView p = l.paramView(i);
        if (p.startsWith(u':'))
            break;
        if (p.startsWith(u'#')) {
            at = i;
            break;
        }
    }
    // Without a "#" parameter, a known symbol in second place still shows where the channel is: in
    // "353 me = chan :@ana" it is parameter 2.
    if (at < 0 && l.paramCount() >= 3) {
        const QStringView symbol = l.paramView(1);
        if (symbol == u"=" || symbol == u"@" || symbol == u"&" || symbol == u"*")
            at = 2;
    }
    if (at < 0)
        return;
    const QString ch = normalizeChannel(l.param(at));
    if (!m_nick.isEmpty() && ch == normalizeChannel(m_nick))
        return;
    ChatChannel *c = chat(ch);
    if (!c)
        return;

    const ChannelModeTable &table = channelModeTable();
    const bool multiPrefix = hasCapability(QStringLiteral("multi-prefix"));
    // The entries follow the channel; a host may hold ":" (IPv6), so the text is not cut at
    // the line's last colon.
    const QStringView entries = l.trailingAfterParam(at);
    QStringList added;
    for (const QStringView entry : entries.split(u' ', Qt::SkipEmptyParts)) {
        if (entry.startsWith(u':') || entry.startsWith(u'#'))
            continue;
        // Each entry is cut from the left. "@+eva!e@host" gives the signs "@+", then the nick
        // "eva" up to "!", and the host "host" after the "@" that follows it. Without "!" the rest
        // is the nick and the host stays unknown.
        qsizetype signs = 0;
        while (signs < entry.size() && table.isSign(entry[signs]))
            ++signs;
        const QString prefix = table.ordered(entry.left(signs));
        QStringView rest = entry.mid(signs);
        std::optional<QString> host;
        const qsizetype bang = rest.indexOf(u'!');
        if (bang >= 0) {
            const qsizetype atSign = rest.indexOf(u'@', bang);
            if (atSign >= 0)
                host = rest.mid(atSign + 1).toString();
            rest = rest.left(bang);
        }
        const QString nick = rest.toString();
        if (nick.isEmpty() || looksLikeServerName(nick) || !nickPattern().match(nick).hasMatch())
            continue;
        std::optional<QString> newPrefix = prefix;
        if (!multiPrefix && prefix.size() == 1) {
            // Without multi-prefix the server shows only the highest sign: what MODE lines
            // told us beneath it stays.
            const std::optional<QString> held = c->userPrefix(nick);
            // With "@+" held and "@" shown, nothing is changed, so the "+" survives. With "+" held
            // and "@" shown, the new sign replaces it. An entry without a sign does not come here
            // and clears what was held.
            if (held && held->startsWith(prefix))
                newPrefix.reset();
        }
        // Only nicks that were not yet in the channel are noted, so a repeated NAMES list does not
        // plan a WHOIS for everybody again.
        if (c->addOrUpdateUser(nick, host, newPrefix))
            added.append(nick);
    }
    channelListeners.notify(ch);
    // Their WHOIS wait for the end of the list, when the channel's size is known; beyond the
    // threshold none go, so no more are kept.
    QStringList &joiners = m_namesJoiners[ch];
    for (const QString &nick : std::as_const(added)) {
        if (joiners.size() > kJoinerWhoisMaxMembers)
            break;
        joiners.append(nick);
    }
}

void IRCService::on366(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString ch = normalizeChannel(l.param(1));
    finishAutomatic(QStringLiteral("names:") + ch);
    m_joinNamesOpen.remove(ch);
    // The list is taken out before the early return, so names gathered for a channel we are not in
    // do not pile up in the map.
    const QStringList joiners = m_namesJoiners.take(ch);
    // NAMES can be answered for a channel we are outside of. Only our own nick among the members
    // proves that we are in, and the lines below rely on that to confirm the join.
    if (!chat(ch) || !isSelfInChannel(ch))
        return;
    for (const QString &nick : joiners)
        scheduleJoinerWhois(nick, chat(ch)->users.size());
    m_joinedChannels.insert(ch);
    requestChannelMetadata(ch);
    m_pendingJoins.remove(ch);
    stopJoinAutoConfirm(ch);
    channelListeners.notify(ch);
    // A list the user asked for brings a fresh WHO each time. Other lists bring one per stay,
    // until onJoin clears the mark.
    const bool asked = m_userNamesAsked.remove(ch);
    if (!asked && m_joinWhoSent.contains(ch))
        return;
    m_joinWhoSent.insert(ch);
    QTimer::singleShot(m_timings.whoAfterNamesMs, this, [this, ch] {
        if (chat(ch) && m_isConnected && isConnectedNow())
            sendAutomatic(QStringLiteral("WHO ") + ch, QStringLiteral("who:") + ch);
    });
}

void IRCService::on332(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString ch = normalizeChannel(l.param(1));
    // The query is closed before the chat is looked up, so an answer that is then ignored still
    // ends the retries.
    finishAutomatic(QStringLiteral("topic:") + ch);
    m_joinTopicOpen.remove(ch);
    const QString topic = stripFormatting(l.trailingAfterParam(1).trimmed().toString());
    bool created = false;
    if (!chat(ch)) {
        // Only for a channel we are in or joining: a late reply must not bring back a channel
        // that was just left, nor open one we only looked at.
        if (!m_joinedChannels.contains(ch) && !m_pendingJoins.contains(ch))
            return;
        ensureChat(ch);
        created = true;
    }
    // The chat is looked up again because it may have been created just above. A new chat is
    // announced before its topic, so listeners know the channel when the topic notice comes.
    chat(ch)->topic = topic;
    if (created)
        channelListeners.notify(ch);
    topicListeners.notify(ch);
}

void IRCService::on331(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    // A channel without a topic answers with 331 instead of 332. Unless the mark is cleared here
    // too, retryJoinQueries would go on asking.
    const QString ch = normalizeChannel(l.param(1));
    finishAutomatic(QStringLiteral("topic:") + ch);
    m_joinTopicOpen.remove(ch);
}

void IRCService::onTopic(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString ch = normalizeChannel(l.param(0));
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    // In a TOPIC line the text follows the channel directly, with no nick in front as in 332,
    // hence the 0. A cleared topic arrives as an empty text and is stored as such.
    const QString topic = stripFormatting(l.trailingAfterParam(0).trimmed().toString());
    c->topic = topic;
    addMembershipLine(l, ch, l.senderNick().toString(), QStringLiteral("Topic: ") + topic);
    topicListeners.notify(ch);
}

void IRCService::onInvite(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    // With invite-notify the server also reports invitations of others.
    const QString invited = withoutColon(l.param(0)).trimmed();
    if (m_nick.isEmpty() || invited.compare(m_nick, Qt::CaseInsensitive) != 0)
        return;
    const QString ch = normalizeChannel(withoutColon(l.param(1)).trimmed());
    if (!isChannelToken(ch))
        return;
    const QString sender = l.senderNick().toString();
    TLOG(QStringLiteral("📨 [IRC] Invitación de %1 al canal %2").arg(sender, ch));
    // An invitation is only passed on to the listeners; nothing is joined here.
    inviteListeners.notify(sender, ch);
}

void IRCService::onMode(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString target = l.param(0);
    const QString modes = withoutColon(l.param(1));
    if (!m_nick.isEmpty() && target.compare(m_nick, Qt::CaseInsensitive) == 0) {
        bool adding = true;
        bool touched = false;
        // A sign holds for the letters after it until the next sign: in "+i-r" the "i" is passed
        // over and "r" turns the flag off. If no "r" appears, the account is left alone.
        for (const QChar m : modes) {
            if (m == u'+' || m == u'-') {
                adding = m == u'+';
            } else if (m == u'r') {
                m_registeredNickFlag = adding;
                touched = true;
            }
        }
        // Other user modes say nothing about the account.
        if (!touched)
            return;
        // The nick stands in for the account name only while none is known, so a name learned
        // elsewhere is kept. In the same way, "-r" clears the account only when it equals the
        // nick.
        if (m_registeredNickFlag && !m_account)
            setIdentifiedAccount(m_nick);
        else if (!m_registeredNickFlag && m_account &&
                 m_account->compare(m_nick, Qt::CaseInsensitive) == 0)
            setIdentifiedAccount(std::nullopt);
        return;
    }
    if (!target.startsWith(u'#') || modes.isEmpty())
        return;
    const QString ch = normalizeChannel(target);
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    const QStringList parameters = withoutColons(l.params(2));
    const QString setter = l.senderNick().toString();
    // The mode table tells which letters take a parameter, so parameters must stay in the order
    // received. The line is added even when nothing changed, but the listeners for the channel are
    // called only on a real change.
    const bool changed = c->applyModes(modes, parameters, channelModeTable(), setter, m_clock());
    // Everyone in the channel sees who changed what, as with joins and topics.
    addMembershipLine(l, ch, setter, modeLineText(modes, parameters));
    if (changed)
        channelListeners.notify(ch);
}

QString IRCService::modeLineText(const QString &modes, const QStringList &parameters)
{
    // Signs do not count as modes: "+o-v" has four characters and two letters and takes the
    // plural, while "+b" has one letter and takes the singular.
    const qsizetype letters = modes.size() - modes.count(u'+') - modes.count(u'-');
    QString text = letters == 1 ? QStringLiteral("🛡 establece el modo ")
                                : QStringLiteral("🛡 establece los modos ");
    text += modes;
    for (const QString &p : parameters)
        text += u' ' + p;
    return text;
}

void IRCService::on324(const IrcLine &l)
{
    if (l.paramCount() < 3)
        return;
    const QString ch = normalizeChannel(l.param(1));
    finishAutomatic(QStringLiteral("modes:") + ch);
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    // A 324 reply is the full list, not a change. The old values are cleared so that modes no
    // longer set disappear, and these copies serve only to tell whether anything differs before
    // the listeners are called.
    const QSet<QString> modesBefore = c->modes;
    const std::optional<QString> keyBefore = c->key;
    const std::optional<int> limitBefore = c->limit;
    c->modes.clear();
    c->key.reset();
    c->limit.reset();
    c->applyModes(withoutColon(l.param(2)), withoutColons(l.params(3)), channelModeTable());
    if (c->modes != modesBefore || c->key != keyBefore || c->limit != limitBefore)
        channelListeners.notify(ch);
}

void IRCService::on367(const IrcLine &l)
{
    if (l.paramCount() < 3)
        return;
    const QString ch = normalizeChannel(l.param(1));
    ChatChannel *c = chat(ch);
    if (!c)
        return;
    const QString mask = withoutColon(l.param(2));
    if (mask.isEmpty())
        return;
    // Only the mask is required. The one who set the ban and the time may be missing from the
    // reply, and the ban is recorded all the same.
    const QString setAt = withoutColon(l.param(4));
    c->addBan(BanEntry::fromServer(mask, withoutColon(l.param(3)), setAt));
    channelListeners.notify(ch);
}

void IRCService::on005(const IrcLine &l)
{
    // A new connection starts from the defaults; tokens may be spread over several 005 lines.
    if (m_modeTableSocket != m_socket) {
        m_serverModeTable = ChannelModeTable::defaults();
        m_modeTableSocket = m_socket;
    }
    const ChannelModeTable &defaults = ChannelModeTable::defaults();
    // Parameter 0 is our nick, and the colon starts the readable text at the end of the line, so
    // tokens are read only between the two.
    for (qsizetype i = 1; i < l.paramCount(); ++i) {
        const QStringView token = l.paramView(i);
        if (token.startsWith(u':'))
            break;
        if (token == u"PREFIX") {
            // PREFIX without a value means that the server has no member signs at all, which
            // differs from a missing token, where the defaults stay.
            m_serverModeTable.setPrefixes({});
        } else if (token.startsWith(u"PREFIX=")) {
            // The 7 is the length of "PREFIX=", so "PREFIX=(ov)@+" hands on "(ov)@+". The 10 for
            // CHANMODES below works the same way.
            if (!m_serverModeTable.setPrefixes(token.mid(7)))
                TLOG(QStringLiteral("⚠️ [IRC] PREFIX ilegible: %1").arg(token.toString()));
        } else if (token == u"-PREFIX") {
            // A token with a leading minus withdraws an earlier one, so its part of the table
            // returns to the defaults while the rest stays as the server set it.
            m_serverModeTable.prefixes = defaults.prefixes;
        } else if (token.startsWith(u"CHANMODES=")) {
            if (!m_serverModeTable.setChanModes(token.mid(10)))
                TLOG(QStringLiteral("⚠️ [IRC] CHANMODES ilegible: %1").arg(token.toString()));
        } else if (token == u"-CHANMODES") {
            m_serverModeTable.listModes = defaults.listModes;
            m_serverModeTable.paramModes = defaults.paramModes;
            m_serverModeTable.paramOnSetModes = defaults.paramOnSetModes;
        }
    }
    // This copy is renewed after each 005 line, so it follows the table even when the tokens
    // arrive in several parts.
    m_memberPrefixes = m_serverModeTable.prefixes;
}

void IRCService::handleJoinRefusalNumeric(const IrcLine &l)
{
    // The first parameter must be our own nick. A numeric that names someone else, or that comes
    // before we have a nick, must not close a channel.
    if (l.paramCount() < 2 || m_nick.isEmpty() ||
        withoutColon(l.param(0)).compare(m_nick, Qt::CaseInsensitive) != 0)
        return;
    const QString code = l.command().toString();
    // The server's own words are preferred; the text belonging to the code is used only when it
    // sent none.
    QString reason = joinTrailing(l.params(2)).trimmed();
    if (reason.isEmpty())
        reason = joinRefusalText(code);
    handleJoinRejected(l.param(1), reason, code);
}

void IRCService::handleCannotSendNumeric(const IrcLine &l)
{
    if (l.paramCount() < 2 || !l.paramView(1).startsWith(u'#'))
        return;
    const QString ch = normalizeChannel(l.param(1));
    QString reason = joinTrailing(l.params(2)).trimmed();
    // The same numeric has two meanings here. In a channel we have joined it refuses a line we
    // sent; anywhere else it is treated as a refused join and closes the channel.
    if (isJoined(ch)) {
        // A text handed back from the pending lines is reported first, with the reason in brackets
        // if there is one. Only without such a text is the last unconfirmed line considered.
        if (const std::optional<QString> text = withdrawRefusedPending(ch, reason)) {
            reportUnsent(ch,
                         reason.isEmpty() ? *text : *text + QStringLiteral(" (") + reason + u')');
            return;
        }
        // A line shown as sent that the channel refused (moderated, banned): the user is
        // told which, and why. A refusal of our own tags alone, long after, names nothing.
        const auto line = m_unconfirmedChannelLines.constFind(ch.toLower());
        if (line == m_unconfirmedChannelLines.cend() ||
            line->sentAt.millisTo(m_clock()) > m_timings.serverResultTimeoutMs)
            return;
        // The text is copied before the erase, which invalidates the iterator. Removing the entry
        // keeps a second refusal from reporting the same line again.
        const QString text = line->text;
        m_unconfirmedChannelLines.erase(line);
        reportUnsent(ch, reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + u')');
        return;
    }
    if (reason.isEmpty())
        reason = joinRefusalText(QStringLiteral("404"));
    handleJoinRejected(ch, reason, QStringLiteral("404"));
}
