/*
 * Runs one callback on a resume, on a connection that turns true, and on a clock jump found by a
 * periodic timer. The jump is found by comparing how far the wall clock and the steady clock moved
 * since the last reading. Both readings are kept as a pair and renewed together, so a check judges
 * only the time since the one before.
 */
#include "state/composer/scheduled_recheck.h"

#include "base/log.h"
#include "base/platform_sources.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdlib>

ScheduledRecheck::ScheduledRecheck(std::function<void()> recheck, LifecycleSource *lifecycle,
                                   ValueNotifier<bool> *connected, ScheduledRecheckTimings timings,
                                   QObject *parent)
    : QObject(parent)
    , m_recheck(std::move(recheck))
    , m_timings(std::move(timings))
{
    if (!m_timings.wallMs)
        m_timings.wallMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_timings.steadyMs) {
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        m_timings.steadyMs = [steady] { return steady->elapsed(); };
    }
    // Comes after both clocks are set. Without it the first check would measure from 0 and take
    // the whole wall time for a jump.
    baseline();
    if (lifecycle) {
        connect(lifecycle, &LifecycleSource::resumed, this, [this] {
            // Renewed first, so the time asleep is not found again as a jump at the next check.
            baseline();
            m_recheck();
        });
    }
    if (connected) {
        connect(connected, &StateNotifier::changed, this, [this, connected] {
            if (connected->value())
                m_recheck();
        });
    }
    m_timer.setInterval(m_timings.clockCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &ScheduledRecheck::checkClock);
    m_timer.start();
}

void ScheduledRecheck::baseline()
{
    m_lastWall = m_timings.wallMs();
    m_lastSteady = m_timings.steadyMs();
}

void ScheduledRecheck::checkClock()
{
    const qint64 wall = m_timings.wallMs();
    const qint64 steady = m_timings.steadyMs();
    // If the steady clock advanced 60 s and the wall clock 3660 s, the drift is 3,600,000 ms; a
    // clock set back gives a negative one, hence the absolute value below.
    const qint64 drift = (wall - m_lastWall) - (steady - m_lastSteady);
    // Stored even when the drift is small, so slight differences do not add up over many checks.
    m_lastWall = wall;
    m_lastSteady = steady;
    if (std::llabs(drift) <= m_timings.clockJumpMs)
        return;
    TLOG(QStringLiteral("⏰ [ScheduledMessagesService] El reloj saltó %1 s: se revisan los "
                        "mensajes programados")
             .arg(drift / 1000));
    m_recheck();
}
