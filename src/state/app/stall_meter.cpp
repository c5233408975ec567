#include "state/app/stall_meter.h"

#include "base/log.h"

StallMeter::StallMeter(QObject *parent)
    : StallMeter(Timings(), parent)
{}

StallMeter::StallMeter(Timings timings, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_timings.intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(m_clock.elapsed()); });
}

void StallMeter::start()
{
    if (!Log::enabled() || m_timer.isActive())
        return;
    m_clock.start();
    m_lastMs = -1;
    m_timer.start();
}

int StallMeter::tick(qint64 nowMs)
{
    const qint64 last = m_lastMs;
    m_lastMs = nowMs;
    if (last < 0)
        return 0;
    const int late = int(std::max<qint64>(0, nowMs - last - m_timings.intervalMs));
    m_longestMs = std::max(m_longestMs, late);
    if (late >= m_timings.reportMs)
        TLOG(QStringLiteral("🐢 [StallMeter] El bucle de eventos se retrasó %1 ms (máximo %2 ms)")
                 .arg(late)
                 .arg(m_longestMs));
    return late;
}
