/*
 * Watches whether the IRC link is alive and brings it back after a loss. A resumed app or a
 * changed network asks for a revalidation, which leaves a recently active link alone, probes a
 * quiet one with a PING and tears down a dead one. Tear-down goes through handleDisconnect, which
 * resets the state of the connection and schedules a retry with growing delays. reconnect then
 * opens a new link, waits for registration and lets restoreSession identify, rejoin channels and
 * flush the queue in timed steps. A manual disconnect blocks this automatic path.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "base/platform_sources.h"
#include "services/irc/irc_socket.h"

#include <cmath>

namespace {

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void IRCService::startPingTimer()
{
    m_pingTimer.stop();
    // Both the stored flag and the socket's own state have to agree before a PING goes out. The
    // timer is started in either case.
    if (m_isConnected && isConnectedNow()) {
        const Timestamp now = m_clock();
        // The time of sending doubles as the token, so onPong can tell this PING's answer from
        // that of an earlier one.
        m_lastPingToken = QString::number(now.millis());
        m_lastPingSentAt = now;
        sendRaw(QStringLiteral("PING ") + *m_lastPingToken);
    }
    m_pingTimer.start(m_timings.pingIntervalMs);
}

void IRCService::stopPingTimer()
{
    m_pingTimer.stop();
    // With token and time gone, a PONG that still arrives matches nothing and reports no latency.
    m_lastPingSentAt.reset();
    m_lastPingToken.reset();
}

void IRCService::startHeartbeatWatchdog()
{
    m_watchdogTimer.stop();
    m_watchdogTimer.start(m_timings.watchdogIntervalMs);
}

void IRCService::stopHeartbeatTimers()
{
    // The probe and a waiting revalidation stop together with the watchdog, so that none of them
    // judges a link that is already being torn down.
    m_watchdogTimer.stop();
    m_probeTimer.stop();
    m_revalidationTimer.stop();
}

int IRCService::reconnectDelayMs(int attempt) const
{
    if (attempt <= 0)
        return m_timings.reconnectFirstDelayMs;
    // Doubles with each attempt: with a unit of 1000 ms, attempt 3 gives 8000 ms before the limits
    // apply. The clamp works on the double, so a large attempt number is cut to the maximum before
    // the conversion to int could overflow.
    const double raw = std::pow(2.0, attempt) * m_timings.reconnectUnitMs;
    return int(
        std::clamp<double>(raw, m_timings.reconnectMinDelayMs, m_timings.reconnectMaxDelayMs));
}

void IRCService::forceReconnect(const QString &reason)
{
    // Does nothing while a connection is being set up or after a manual disconnect; tearing down
    // at that point would destroy the attempt already under way.
    if (m_manualDisconnect || m_reconnecting ||
        (m_connectInProgress && !m_connectInProgress->isFinished()))
        return;
    // handleDisconnect makes these two calls again, so both have to tolerate being run twice in a
    // row.
    unsubscribe();
    closeSocket();
    handleDisconnect(reason);
}

void IRCService::handleDisconnect(const QString &reason)
{
    requeueThrottledLines();
    stopPingTimer();
    stopHeartbeatTimers();
    stopTempMessageSweep();
    stopMaintenanceTimer();
    stopAvatarCheckTimer();
    m_isConnected = false;
    m_isRegistered = false;
    // The server's operator grant lasts as long as the connection it was given on.
    m_isOperator = false;
    m_operPending = false;
    // Whoever waits for registration would otherwise wait on a link that is gone. After a manual
    // disconnect the completer is left alone here.
    if (m_registrationCompleter && !m_registrationCompleter->isFinished() && !m_manualDisconnect)
        m_registrationCompleter->fail(
            QStringLiteral("Conexión cerrada antes del registro IRC (%1)").arg(reason));
    // No measurement any more (a real round trip may well take 0 ms).
    latencyListeners.notify(-1);
    // Keeps the channel key where restoreSession looks it up; without it a channel that needs a
    // key would be rejoined without one.
    for (auto it = m_channels.constBegin(); it != m_channels.constEnd(); ++it) {
        if (it->key && !it->key->isEmpty() && m_restoreChannels.contains(it.key()))
            m_restoreKeys.insert(it.key(), *it->key);
    }
    // Nothing about membership changes until the server says so: the channels to rejoin stay
    // with their members until the rejoin answers, private conversations stay open.
    m_rejoinAwaited.clear();
    // Private chats stay, channels to be restored stay and are marked as awaited, other channels
    // go. erase() returns the next iterator, so that branch must not advance it again.
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (!it.key().startsWith(u'#')) {
            ++it;
        } else if (m_restoreChannels.contains(it.key())) {
            m_rejoinAwaited.insert(it.key());
            ++it;
        } else {
            it = m_channels.erase(it);
        }
    }
    // The default channel is joined again by the next welcome.
    m_defaultChannelJoinScheduled = false;
    m_defaultJoinTimer.stop();
    m_pendingJoins.clear();
    m_currentChannel.reset();
    unsubscribe();
    closeSocket();
    m_currentHost.clear();
    m_lastActivityAt.reset();
    m_lastWhoisAt.clear();
    // Queries sent on the dead link will never be answered.
    m_automaticPending.clear();
    // Listeners run once the state is reset, so they see a closed connection. The manual flag is
    // read after them, so a listener that sets it still prevents the reconnect.
    disconnectedListeners.notify();
    if (!m_manualDisconnect)
        scheduleReconnect(reason);
}

void IRCService::scheduleReconnect(const QString &reason)
{
    if (m_manualDisconnect || m_reconnecting || m_savedHost.isEmpty() || m_savedPort == 0 ||
        m_savedNick.isEmpty())
        return;
    m_reconnectTimer.stop();
    const int n = m_reconnectAttempts;
    // n counts the attempts already started. With a maximum of 5, n = 4 still schedules the fifth;
    // n = 5 gives up and tells the listeners once more.
    if (n + 1 > m_timings.maxReconnectAttempts) {
        TLOG(QStringLiteral("⛔ [IRCService] Reconexión abandonada tras %1 intentos").arg(n));
        disconnectedListeners.notify();
        return;
    }
    const int delay = reconnectDelayMs(n);
    TLOG(QStringLiteral("🔄 [IRCService] Programando reconexión #%1 en %2s (motivo: %3)")
             .arg(n + 1)
             .arg(delay / 1000.0)
             .arg(reason));
    m_reconnectReason = reason;
    m_reconnectTimer.start(delay);
}

// The reason is taken by value because the coroutine outlives the call: a reference could dangle
// after the first co_await.
QCoro::Task<> IRCService::reconnect(QString reason)
{
    if (m_manualDisconnect || m_reconnecting)
        co_return;
    if (m_savedHost.isEmpty() || m_savedPort == 0 || m_savedNick.isEmpty())
        co_return;
    // Set before the first co_await. A disconnect during the attempt then schedules nothing of its
    // own, and the failure branch below arranges the next try.
    m_reconnecting = true;
    ++m_reconnectAttempts;
    TLOG(QStringLiteral("🔄 [IRCService] Intentando reconectar (#%1) a %2:%3 como %4 (motivo: %5)")
             .arg(m_reconnectAttempts)
             .arg(m_savedHost)
             .arg(m_savedPort)
             .arg(m_savedNick, reason));
    unsubscribe();
    closeSocket();
    m_isConnected = false;
    m_isRegistered = false;
    m_currentHost.clear();
    m_joinedChannels.clear();
    m_pendingJoins.clear();

    std::optional<QString> error;
    try {
        co_await connect(m_savedHost, m_savedNick, m_savedPort, m_savedSsl,
                         m_zncPassword.value_or(QString()));
        // An open connection is not yet success. Only a completed registration leads on to the
        // reset of the attempt counter and to restoreSession.
        co_await waitForRegistration();
    } catch (const AppError &e) {
        error = e.message();
    }
    if (error) {
        // Has to be cleared before scheduleReconnect, which returns at once while it is set.
        m_reconnecting = false;
        TLOG(QStringLiteral("❌ [IRCService] Falló la reconexión: %1").arg(*error));
        // A user's QUIT during the attempt ends automatic reconnecting.
        if (!m_manualDisconnect)
            scheduleReconnect(QStringLiteral("retry_after_failure"));
        co_return;
    }
    m_reconnectAttempts = 0;
    m_reconnecting = false;
    restoreSession();
}

void IRCService::restoreSession()
{
    auto linkUp = [this] { return m_isConnected && isConnectedNow(); };
    if (m_nickServPassword && !m_nickServPassword->isEmpty()) {
        QTimer::singleShot(m_timings.restoreIdentifyMs, this, [this, linkUp] {
            // The link and the password are checked again when the timer fires, since either may
            // have gone in the meantime.
            if (!linkUp() || !m_nickServPassword)
                return;
            identifyNick(*m_nickServPassword);
        });
    }
    const QStringList channels = m_restoreChannels;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString channel = channels[i];
        // Joins are spread out: with a step of 500 ms the third channel follows 1000 ms after the
        // first. The name is captured by value, and the key is looked up only when the timer
        // fires, so a later change to it counts.
        QTimer::singleShot(m_timings.restoreJoinBaseMs + int(i) * m_timings.restoreJoinStepMs, this,
                           [this, linkUp, channel] {
                               if (!linkUp())
                                   return;
                               TLOG(QStringLiteral("🚪 [IRCService] Restaurando canal tras "
                                                   "reconexión: %1")
                                        .arg(channel));
                               const auto key = m_restoreKeys.constFind(channel);
                               joinChannel(channel, key == m_restoreKeys.constEnd()
                                                        ? std::nullopt
                                                        : std::optional<QString>(*key));
                           });
    }
    // Moves back by one step per channel, so the wait before queued lines are flushed grows with
    // the number of rejoins.
    QTimer::singleShot(m_timings.restoreFlushBaseMs +
                           int(channels.size()) * m_timings.restoreJoinStepMs,
                       this, [this] { flushOfflineQueue(); });
}

void IRCService::revalidateConnection(const QString &reason)
{
    if (m_manualDisconnect)
        return;
    m_revalidationReason = reason;
    // Starting a running timer begins its wait anew, so a burst of events is checked after the
    // last of them, with the last reason.
    m_revalidationTimer.start(m_timings.revalidationDebounceMs);
}

void IRCService::revalidateNow(const QString &reason)
{
    if ((m_connectInProgress && !m_connectInProgress->isFinished()) || m_reconnecting) {
        TLOG(
            QStringLiteral("⏭️ [IRCService] Revalidación tras %1 omitida: conexión en curso.")
                .arg(reason));
        return;
    }
    // Without any received data the last PING sent serves as reference. If there is neither, the
    // link counts as stale.
    const std::optional<Timestamp> ref = m_lastActivityAt ? m_lastActivityAt : m_lastPingSentAt;
    const Timestamp now = m_clock();
    const bool stale = !ref || ref->millisTo(now) > m_timings.staleActivityMs;
    if (!m_isConnected || !isConnectedNow()) {
        TLOG(
            QStringLiteral("🔄 [IRCService] Revalidando conexión tras %1: isConnected=%2, "
                           "active=%3, stale=%4")
                .arg(reason, boolText(m_isConnected), boolText(isConnectedNow()), boolText(stale)));
        forceReconnect(QStringLiteral("resume:") + reason);
        return;
    }
    // The order matters: stale is true when ref is empty, so the dereference on the right is never
    // reached without a value.
    if (stale || ref->millisTo(now) >= m_timings.probeAfterMs) {
        if (stale)
            TLOG(QStringLiteral("🔄 [IRCService] Conexión posiblemente dormida tras %1; enviando "
                                "sonda.")
                     .arg(reason));
        sendResumeProbe(reason);
        return;
    }
    TLOG(QStringLiteral("🔄 [IRCService] Actividad reciente tras %1; sin sonda.").arg(reason));
}

void IRCService::sendResumeProbe(const QString &reason)
{
    if (m_manualDisconnect)
        return;
    // Saved before the PING goes out. Any data received later counts as an answer, not just the
    // matching PONG.
    m_probeActivityBefore = m_lastActivityAt;
    m_probeReason = reason;
    m_probeTimer.stop();
    const Timestamp now = m_clock();
    m_lastPingToken = QString::number(now.millis());
    m_lastPingSentAt = now;
    if (!sendRaw(QStringLiteral("PING ") + *m_lastPingToken)) {
        forceReconnect(QStringLiteral("resume_probe_send_failed:") + reason);
        return;
    }
    m_probeTimer.start(m_timings.probeTimeoutMs);
}

void IRCService::onResumeProbeTimeout()
{
    // Strictly newer activity is needed: saved at 1000 and now 1200 means the link answered, still
    // 1000 means it stayed silent.
    if (m_lastActivityAt && (!m_probeActivityBefore || *m_lastActivityAt > *m_probeActivityBefore))
        return; // the link answered
    if (!m_isConnected || !isConnectedNow())
        return; // a tear-down is already under way
    TLOG(QStringLiteral("💔 [IRCService] Sin respuesta tras revalidación %1; forzando reconexión.")
             .arg(m_probeReason));
    forceReconnect(QStringLiteral("resume_probe_timeout:") + m_probeReason);
}

void IRCService::observeLifecycle(LifecycleSource *source)
{
    // The old source is detached first, so observing the same one twice does not give two calls
    // per event. A null source just ends the observation.
    if (m_lifecycle)
        QObject::disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = source;
    if (!source)
        return;
    QObject::connect(source, &LifecycleSource::resumed, this,
                     [this] { revalidateConnection(QStringLiteral("app_resumed")); });
}

void IRCService::listenNetworkChanges(ConnectivitySource *source)
{
    if (m_connectivity)
        QObject::disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = source;
    if (!source)
        return;
    // Connected before start(), so a change reported during the start is not missed. If the start
    // fails, the connection is undone again.
    QObject::connect(source, &ConnectivitySource::kindsChanged, this,
                     &IRCService::onNetworkChanged);
    QString error;
    if (!source->start(&error)) {
        TLOG(QStringLiteral("⚠️ [IRCService] Sin escucha de cambios de red: %1").arg(error));
        QObject::disconnect(source, nullptr, this, nullptr);
        m_connectivity = nullptr;
    }
}

void IRCService::onNetworkChanged(const QStringList &kinds)
{
    const std::optional<QStringList> previous = m_lastConnectivity;
    m_lastConnectivity = kinds;
    // The first report is only the baseline, as there is nothing to compare it with.
    if (!previous)
        return;
    // all_of is true for an empty list, so a report without any kind also counts as no network.
    const bool allNone = std::all_of(kinds.begin(), kinds.end(),
                                     [](const QString &k) { return k == QLatin1String("none"); });
    if (allNone)
        return; // a lost network is not acted on; the next real one is compared with this
    // Lists are compared in order. Going from wifi to none and back to wifi does revalidate,
    // because "none" was stored as the previous state.
    if (kinds == *previous)
        return;
    TLOG(QStringLiteral("📶 [IRCService] Cambio de red: [%1] -> [%2]; revalidando conexión.")
             .arg(previous->join(QStringLiteral(", ")), kinds.join(QStringLiteral(", "))));
    revalidateConnection(QStringLiteral("network_change"));
}
