/*
 * Runs the periodic work of a connection and holds the rules that tell people from services, bots
 * and servers. Temporary messages are removed by a precise timer of their own, with a slower sweep
 * over all chats beside it. The user refresh collects nicks with outdated data and sends one WHOIS
 * per step, within a budget that leaves room for the user's own lines. The avatar check calls an
 * installed hook. The start methods can be called again after a reconnect without connecting a
 * timer twice, and the ticks stop their own timer once the connection is gone.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "models/robot_rules.h"
#include "services/irc/irc_socket.h"

#include <QCryptographicHash>
#include <algorithm>

// ---- Temporary messages ----

QString IRCService::existingChatKey(const QString &chat) const
{
    // Tries the name as given, then trimmed in lower case, then normalized as a channel. The last
    // form is used only for names that start with "#", so a nick is not looked up as a channel. An
    // empty result means no such chat.
    if (m_channels.contains(chat))
        return chat;
    const QString lower = chat.trimmed().toLower();
    if (m_channels.contains(lower))
        return lower;
    const QString channel = normalizeChannel(chat);
    if (lower.startsWith(u'#') && m_channels.contains(channel))
        return channel;
    return {};
}

void IRCService::startTempMessageSweep()
{
    m_tempSweepTimer.stop();
    // UniqueConnection matters because this runs again on later starts: a second connection would
    // sweep twice per tick. It works with member function pointers, not with lambdas.
    QObject::connect(&m_tempSweepTimer, &QTimer::timeout, this, &IRCService::onTempSweepTick,
                     Qt::UniqueConnection);
    m_tempSweepTimer.start(m_timings.tempSweepMs);
}

void IRCService::stopTempMessageSweep()
{
    m_tempSweepTimer.stop();
}

void IRCService::onTempSweepTick()
{
    if (!m_isConnected) {
        m_tempSweepTimer.stop();
        return;
    }
    const Timestamp now = m_clock();
    // Collected first and removed afterwards, because removal changes the message lists being
    // walked here and calls listeners that might change more.
    QList<std::pair<QString, QString>> expired;
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        for (const ChatMessage &m : it->messages) {
            // A message without an id is noted with an empty one. Two such expired messages give
            // two entries, and each removes the first expired message without id that it finds.
            if (m.expiresAt && *m.expiresAt < now)
                expired.append({it.key(), m.messageId.value_or(QString())});
        }
    }
    for (const auto &[chat, id] : std::as_const(expired))
        removeTemporaryMessage(chat, id);
}

void IRCService::removeTemporaryMessage(const QString &chat, const QString &messageId)
{
    const QString key = existingChatKey(chat);
    ChatChannel *c = key.isEmpty() ? nullptr : this->chat(key);
    if (!c)
        return;
    const Timestamp now = m_clock();
    qsizetype index = messageId.isEmpty() ? -1 : c->messages.indexOfId(messageId);
    // A message without id is reached only through its expiry, never by another one's.
    for (qsizetype i = 0; messageId.isEmpty() && i < c->messages.size(); ++i) {
        const ChatMessage &m = c->messages[i];
        if (m.messageId.value_or(QString()).isEmpty() && m.expiresAt && *m.expiresAt <= now) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    const ChatMessage &target = c->messages[index];
    // The last check on time: a message whose expiry was moved into the future stays. One found by
    // its id that has no expiry is removed.
    if (target.expiresAt && *target.expiresAt > now)
        return;
    // target refers into this list and is not valid after the removal, so nothing below may use
    // it.
    c->messages.removeAt(index);
    if (!messageId.isEmpty())
        c->extraNames.removeAll(messageId);

    // The notice only goes to the listeners and is not added to the chat here. They hear it first,
    // then the removed id, then that the chat changed.
    ChatMessage notice(QStringLiteral("System"), key, QStringLiteral("Mensaje temporal eliminado"),
                       now);
    notice.isSystem = true;
    messageListeners.notify(notice);
    if (!messageId.isEmpty())
        messageRemovedListeners.notify(key, messageId);
    channelListeners.notify(key);
}

bool IRCService::makeMessageTemporary(const QString &chat, const QString &messageId, int durationMs)
{
    const QString key = existingChatKey(chat);
    ChatChannel *c = key.isEmpty() || messageId.isEmpty() ? nullptr : this->chat(key);
    if (!c)
        return false;
    const qsizetype i = c->messages.indexOfId(messageId);
    if (i < 0)
        return false;
    // A negative duration becomes 0, so the message expires at once instead of carrying a time in
    // the past.
    const int duration = std::max(0, durationMs);
    const ChatMessage updated =
        c->messages[i].copyWith({.expiresAt = m_clock().addMillis(duration)});
    c->messages.replace(i, updated);
    messageListeners.notify(updated);
    // Captures the chat and the id instead of the index, which may have shifted by the time the
    // timer fires. The periodic sweep covers messages whose expiry has no timer.
    QTimer::singleShot(duration, Qt::PreciseTimer, this,
                       [this, key, messageId] { removeWhenExpired(key, messageId); });
    return true;
}

void IRCService::removeWhenExpired(const QString &chat, const QString &messageId)
{
    const ChatChannel *c = this->chat(chat);
    // Everything is looked up afresh: since the timer was set, the message may be gone, or its
    // expiry lifted or moved.
    const qsizetype i = c ? c->messages.indexOfId(messageId) : -1;
    if (i < 0)
        return;
    const ChatMessage &m = c->messages[i];
    if (!m.expiresAt)
        return;
    // A timer may fire a little early; the message goes once its time has come.
    const Timestamp now = m_clock();
    if (now < *m.expiresAt) {
        // One millisecond is added so the next call falls after the expiry: due at 5000 and now
        // 4998 waits 3 ms. The wait is capped at the sweep period, which also keeps the value
        // within int, so a far expiry is approached in several steps.
        const qint64 remainingMs = now.millisTo(*m.expiresAt) + 1;
        QTimer::singleShot(int(std::min<qint64>(remainingMs, m_timings.tempSweepMs)),
                           Qt::PreciseTimer, this,
                           [this, chat, messageId] { removeWhenExpired(chat, messageId); });
        return;
    }
    removeTemporaryMessage(chat, messageId);
}

// ---- User-information refresh ----

void IRCService::startMaintenanceTimer()
{
    // Clears the queue and the running flag left by an earlier connection; a flag still set would
    // make runMaintenanceRefresh skip its turns.
    stopMaintenanceTimer();
    QObject::connect(&m_maintenanceTimer, &QTimer::timeout, this, &IRCService::onMaintenanceTick,
                     Qt::UniqueConnection);
    QObject::connect(&m_maintenanceStepTimer, &QTimer::timeout, this,
                     &IRCService::onMaintenanceStep, Qt::UniqueConnection);
    m_maintenanceTimer.start(m_timings.maintenanceMs);
}

void IRCService::stopMaintenanceTimer()
{
    m_maintenanceTimer.stop();
    m_maintenanceStepTimer.stop();
    m_maintenanceQueue.clear();
    m_maintenanceSweepRunning = false;
    m_lastWhoisAt.clear();
    m_joinerWhoisWaiting.clear();
    m_namesJoiners.clear();
    // The timer lives exactly as long as one connection; so do the replies in flight.
    resetQueryState();
}

void IRCService::onMaintenanceTick()
{
    if (!m_isConnected || !isConnectedNow()) {
        stopMaintenanceTimer();
        return;
    }
    runMaintenanceRefresh();
}

int IRCService::maintenanceStepMs() const
{
    // The slower of the two paces wins. The 1 keeps the result above zero, since maintenanceBudget
    // divides by it.
    return std::max({m_timings.whoisStaggerMs, m_timings.throttleIntervalMs, 1});
}

int IRCService::maintenanceBudget() const
{
    // Half the period divided by the step: a period of 600000 ms and a step of 2000 ms allow 150
    // queries. At least one is allowed, even with a very short period.
    return std::max(1, (m_timings.maintenanceMs / 2) / maintenanceStepMs());
}

void IRCService::runMaintenanceRefresh()
{
    if (m_maintenanceSweepRunning) {
        TLOG(QStringLiteral("⏭️ [IRCService] Refresco de usuarios aún en curso; se omite este "
                            "turno"));
        return;
    }
    // The hook may be unset, and then nothing stands in the way. If another pass is running, this
    // turn is skipped and not made up for.
    if (otherWhoisPassRunning && otherWhoisPassRunning()) {
        TLOG(QStringLiteral("⏭️ [IRCService] Otra pasada de WHOIS en curso; se omite este turno"));
        return;
    }
    const Timestamp now = m_clock();
    const QString me = m_nick.toLower();
    // The list keeps the order in which nicks are found, the set drops repeats, so someone in
    // several channels is considered once.
    QStringList seen;
    QSet<QString> seenSet;
    for (const ChatChannel &c : std::as_const(m_channels)) {
        for (const QString &nick : c.users) {
            if (!seenSet.contains(nick)) {
                seenSet.insert(nick);
                seen.append(nick);
            }
        }
    }

    // The sweep ends well inside its period, and its pace stays within the throttle's refill
    // so the user's lines always find room.
    const int stepMs = maintenanceStepMs();
    // Joiners' WHOIS still waiting take their share of the same budget.
    const int cap = std::max(0, maintenanceBudget() - int(m_joinerWhoisWaiting.size()));
    QStringList candidates;
    for (const QString &nick : std::as_const(seen)) {
        if (candidates.size() >= cap)
            break;
        const QString lower = nick.toLower();
        if (lower.isEmpty() || lower == me || looksLikeServerName(nick))
            continue;
        // A member name goes into a command: one parameter, nothing more.
        if (nick.contains(u' ') || nick.startsWith(u':') || IrcCodec::hasLineBreakOrNul(nick))
            continue;
        // Still awaiting its answer: asking again would only take another's turn.
        const auto pending = m_automaticPending.constFind(QStringLiteral("whois:") + lower);
        // A query older than the timeout counts as lost and no longer holds the nick back. The key
        // has the same form as the one onMaintenanceStep passes to sendAutomatic.
        if (pending != m_automaticPending.constEnd() &&
            pending->millisTo(now) < m_timings.automaticQueryTimeoutMs)
            continue;
        // One reason is enough: no WHOIS yet or one too long ago, no user record, or a sign-on
        // time further back than the limit.
        bool stale = false;
        const auto stamp = m_lastWhoisAt.constFind(lower);
        if (stamp == m_lastWhoisAt.constEnd() || stamp->millisTo(now) > m_timings.whoisFreshMs)
            stale = true;
        const auto user = m_users.constFind(lower);
        if (user == m_users.constEnd())
            stale = true;
        else if (user->signonTime && user->signonTime->millisTo(now) > m_timings.signonFreshMs)
            stale = true;
        if (stale)
            candidates.append(nick);
    }
    if (candidates.isEmpty())
        return;
    m_maintenanceQueue = candidates;
    m_maintenanceSweepRunning = true;
    // The first query goes out at once. With a single candidate that step already ends the sweep,
    // so the timer is started only if the flag is still set.
    onMaintenanceStep();
    if (m_maintenanceSweepRunning)
        m_maintenanceStepTimer.start(stepMs);
}

void IRCService::onMaintenanceStep()
{
    if (m_maintenanceQueue.isEmpty()) {
        m_maintenanceStepTimer.stop();
        m_maintenanceSweepRunning = false;
        return;
    }
    const QString nick = m_maintenanceQueue.takeFirst();
    // On a dead link the nick is dropped without a query or a stamp, and the queue still runs
    // empty.
    if (m_isConnected && isConnectedNow()) {
        const QString lower = nick.toLower();
        // Records when the question was asked, not when it was answered. The key is in lower case,
        // as runMaintenanceRefresh looks it up.
        m_lastWhoisAt.insert(lower, m_clock());
        // Not repeated while one for the nick is still on its way.
        sendAutomatic(QStringLiteral("WHOIS ") + nick, QStringLiteral("whois:") + lower);
    }
    // Ends the sweep together with its last nick instead of one step later, so the flag is free as
    // early as possible.
    if (m_maintenanceQueue.isEmpty()) {
        m_maintenanceStepTimer.stop();
        m_maintenanceSweepRunning = false;
    }
}

// ---- Avatar check ----

void IRCService::startAvatarCheckTimer()
{
    m_avatarTimer.stop();
    QObject::connect(&m_avatarTimer, &QTimer::timeout, this, &IRCService::onAvatarTick,
                     Qt::UniqueConnection);
    // The first check comes early, the others at the regular pace.
    m_avatarTimer.start(m_timings.avatarFirstCheckMs);
}

void IRCService::stopAvatarCheckTimer()
{
    m_avatarTimer.stop();
    m_avatarState.clear();
}

void IRCService::onAvatarTick()
{
    if (!m_isConnected) {
        stopAvatarCheckTimer();
        return;
    }
    // Switches from the early first check to the regular pace. The comparison limits this to the
    // first tick, because setting the interval of a running timer restarts it.
    if (m_avatarTimer.interval() != m_timings.avatarCheckMs)
        m_avatarTimer.setInterval(m_timings.avatarCheckMs);
    if (!avatarCheck)
        return;
    // An exception must not unwind through the event loop.
    try {
        avatarCheck(*this);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [IRCService] Error en la comprobación de avatares: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
}

void IRCService::notifyAvatarChangedForHash(const QString &hash)
{
    // toHex() gives lower-case digits, so the wanted hash is put in the same form before
    // comparing.
    const QString wanted = hash.trimmed().toLower();
    if (wanted.isEmpty())
        return;
    for (const ChatChannel &c : std::as_const(m_channels)) {
        for (const QString &nick : c.users) {
            // A hash cannot be turned back into a nick, so the members are hashed one after
            // another until one matches. The nick is trimmed but keeps its letter case, so "Ana"
            // and "ana" give different hashes.
            const QByteArray digest =
                QCryptographicHash::hash(nick.trimmed().toUtf8(), QCryptographicHash::Sha256);
            if (QString::fromLatin1(digest.toHex()) == wanted) {
                // Stops at the first match, so a nick present in several channels is announced
                // once.
                avatarChangedListeners.notify(nick);
                return;
            }
        }
    }
}

// ---- Services, bots and servers ----

bool IRCService::isServiceOrBotNick(const QString &nick)
{
    // Compared in lower case. handleLine uses the same test to decide whose lines are masked, so a
    // change here also changes that.
    static const QSet<QString> names{
        QStringLiteral("parlanet"), QStringLiteral("zured"),      QStringLiteral("seenallbot"),
        QStringLiteral("stats"),    QStringLiteral("youtubebot"), QStringLiteral("chan"),
        QStringLiteral("nick"),     QStringLiteral("memo"),       QStringLiteral("ircop"),
        QStringLiteral("global"),   QStringLiteral("ipvirtual"),  QStringLiteral("botita"),
        QStringLiteral("z"),        QStringLiteral("futbol"),     QStringLiteral("nickserv"),
        QStringLiteral("chanserv"), QStringLiteral("memoserv"),   QStringLiteral("botserv"),
        QStringLiteral("hostserv"), QStringLiteral("statserv"),   QStringLiteral("robot"),
        QStringLiteral("bot")};
    const QString n = nick.trimmed().toLower();
    if (n.isEmpty())
        return false;
    // Beyond the fixed names, an ending or a beginning decides: "HelpBot" and "Radio_Uno" count,
    // "botman" does not.
    return names.contains(n) || n.endsWith(QLatin1String("bot")) ||
           n.startsWith(QLatin1String("radio"));
}

bool IRCService::isBot(const QString &nick, const std::optional<QString> &host) const
{
    if (isServiceOrBotNick(nick))
        return true;
    // The host is consulted only if the nick alone did not decide; without a host the answer is
    // no.
    return host && RobotRules::isRobotHost(*host, m_network);
}

bool IRCService::looksLikeServerName(const QString &name)
{
    // Generic and country endings ("co" appears twice in the list it came from).
    static const QSet<QString> endings = [] {
        const char *const list[] = {
            "org", "com", "net", "edu", "gov", "io", "co", "uk", "de", "fr", "es", "it", "nl", "be",
            "ch",  "at",  "se",  "no",  "dk",  "fi", "pl", "cz", "sk", "hu", "ro", "bg", "gr", "pt",
            "ie",  "lu",  "mt",  "cy",  "ee",  "lv", "lt", "si", "hr", "rs", "ba", "mk", "al", "me",
            "is",  "li",  "ad",  "mc",  "sm",  "va", "by", "ua", "md", "ge", "am", "az", "kz", "uz",
            "tm",  "tj",  "kg",  "mn",  "cn",  "jp", "kr", "in", "au", "nz", "za", "br", "mx", "ar",
            "cl",  "co",  "pe",  "ve",  "ec",  "uy", "py", "bo", "cr", "pa", "do", "gt", "hn", "ni",
            "sv",  "bz",  "jm",  "tt",  "bb",  "gd", "lc", "vc", "ag", "bs", "dm", "kn", "sr", "gy",
            "fk",  "ai",  "vg",  "ky",  "bm",  "tc", "ms", "pw", "fm", "mh", "nr", "ki", "tv", "to",
            "ws",  "sb",  "vu",  "nc",  "pf",  "as", "gu", "mp", "pr", "vi", "um", "us", "ca"};
        QSet<QString> s;
        for (const char *e : list)
            s.insert(QString::fromLatin1(e));
        return s;
    }();
    if (!name.contains(u'.'))
        return false;
    const QStringList parts = name.split(u'.');
    // Three parts are enough whatever the ending, as in "irc.example.test". With two parts the
    // ending decides: "ana.es" looks like a server, "ana.garcia" does not. The user refresh leaves
    // out the names that match.
    if (parts.size() >= 3)
        return true;
    return endings.contains(parts.last().toLower());
}
