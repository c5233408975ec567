/*
 * Tells the application when the machine has woken and when it is about to shut down. Two sources
 * feed it: logind's D-Bus signals and a timer that compares a clock that counts sleep with one
 * that does not. Both kinds of wake meet in reportResumed(), which drops the second report of the
 * same wake. The clock baseline must be set before the first comparison and again after each wake
 * logind reports.
 */
#include "system_lifecycle.h"

#include "base/log.h"

#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QElapsedTimer>
#include <ctime>

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

qint64 withSleepNowMs()
{
#ifdef CLOCK_BOOTTIME
    // Counts the time asleep like the wall clock does, but a user or NTP setting the time does
    // not move it, so it never fakes a wake.
    timespec ts{};
    // If this call fails, the wall clock below stands in, and there a clock set forward by a
    // minute does look like a minute of sleep.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
#endif
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 awakeNowMs()
{
    // Starts at the first call, so the origin is arbitrary; only differences between two readings
    // mean anything.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

LifecycleClocks LifecycleClocks::system()
{
    return {withSleepNowMs, awakeNowMs};
}

SystemLifecycle::SystemLifecycle(const QDBusConnection &bus, const LifecycleTimings &timings,
                                 LifecycleClocks clocks, QObject *parent)
    : LifecycleSource(parent)
    , m_bus(bus)
    , m_timings(timings)
    , m_clocks(std::move(clocks))
{
    if (!m_bus.isConnected()) {
        TLOG(QStringLiteral("💤 [Lifecycle] Sin bus del sistema (%1); solo se vigila el reloj.")
                 .arg(m_bus.lastError().message()));
    } else {
        // Subscribed even when logind is not running yet: the bus tells QtDBus when the name
        // gets an owner, and only signals from that owner are delivered.
        const bool sleep =
            m_bus.connect(kLogindService, kLogindPath, kLogindManager,
                          QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
        const bool shutdown = m_bus.connect(kLogindService, kLogindPath, kLogindManager,
                                            QStringLiteral("PrepareForShutdown"), this,
                                            SLOT(onPrepareForShutdown(bool)));
        // Both subscriptions must succeed for listensToLogind() to be true; one alone may still
        // deliver its signal.
        m_logindSubscribed = sleep && shutdown;
        // Only chooses the log message: an absent logind does not undo the subscription.
        const bool present =
            m_bus.interface() && m_bus.interface()->isServiceRegistered(kLogindService).value();
        if (!m_logindSubscribed) {
            TLOG(QStringLiteral("💤 [Lifecycle] No se pudo escuchar a logind (%1); solo se "
                                "vigila el reloj.")
                     .arg(m_bus.lastError().message()));
        } else if (!present) {
            TLOG(QStringLiteral("💤 [Lifecycle] logind no está en el bus; se escucha por si "
                                "aparece y se vigila el reloj."));
        } else {
            TLOG(QStringLiteral("💤 [Lifecycle] Escuchando suspensión y apagado de logind."));
        }
    }

    // With baselines left at 0, a machine up for an hour would show about 3,600,000 ms against a
    // few on the other clock, and the first tick would report a false wake.
    resetClockBaseline();
    m_clockTimer.setInterval(m_timings.clockCheckMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &SystemLifecycle::checkClockJump);
    m_clockTimer.start();
}

void SystemLifecycle::checkClockJump()
{
    const qint64 withSleep = m_clocks.withSleepMs();
    const qint64 awake = m_clocks.awakeMs();
    // Ten minutes asleep between two ticks: 605,000 ms on one clock less 5,000 on the other leaves
    // 600,000, above the default 30,000, so a wake is reported as 600 s.
    const qint64 asleepMs = (withSleep - m_lastWithSleepMs) - (awake - m_lastAwakeMs);
    // Moved forward at every check, so small gaps are never added up: two sleeps of 20 s in
    // separate intervals stay below the default limit.
    m_lastWithSleepMs = withSleep;
    m_lastAwakeMs = awake;
    if (asleepMs > m_timings.clockJumpMs)
        reportResumed(QStringLiteral("salto de reloj de %1s").arg(asleepMs / 1000));
}

// logind sends this twice for each sleep: true before it and false after the wake.
void SystemLifecycle::onPrepareForSleep(bool goingToSleep)
{
    if (goingToSleep) {
        TLOG(QStringLiteral("💤 [Lifecycle] El sistema se va a suspender."));
        return;
    }
    // The clock check would otherwise see this same sleep at its next tick.
    resetClockBaseline();
    reportResumed(QStringLiteral("logind"));
}

void SystemLifecycle::onPrepareForShutdown(bool shuttingDown)
{
    if (!shuttingDown) {
        TLOG(QStringLiteral("💤 [Lifecycle] Apagado cancelado."));
        return;
    }
    TLOG(QStringLiteral("💤 [Lifecycle] El sistema se apaga; pidiendo salir."));
    Q_EMIT exitRequested();
}

void SystemLifecycle::reportResumed(const QString &how)
{
    const qint64 now = m_clocks.withSleepMs();
    // Covers the case where the clock check reports first and logind's signal comes later. A
    // dropped report leaves m_lastResumedAt alone, so repeats do not lengthen the window. At
    // exactly duplicateResumeMs the report goes through.
    if (m_lastResumedAt && now - *m_lastResumedAt < m_timings.duplicateResumeMs) {
        TLOG(QStringLiteral("💤 [Lifecycle] Reanudación ya notificada (%1); se ignora.").arg(how));
        return;
    }
    m_lastResumedAt = now;
    TLOG(QStringLiteral("💤 [Lifecycle] El sistema se reanudó (%1).").arg(how));
    Q_EMIT resumed();
}

void SystemLifecycle::resetClockBaseline()
{
    m_lastWithSleepMs = m_clocks.withSleepMs();
    m_lastAwakeMs = m_clocks.awakeMs();
}
