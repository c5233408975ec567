#include "state/app/stall_meter.h"

#include "base/log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

StallMeter::StallMeter(QObject *parent)
    : StallMeter(Timings(), parent)
{}

StallMeter::StallMeter(Timings timings, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
{}

void StallMeter::start()
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    if (!Log::enabled() || m_watching || !loop || !QCoreApplication::instance())
        return;
    m_watching = true;
    m_clock.start();
    m_busySinceMs = -1;
    // The glib loop tells it is done with a pass after dispatching; the plain one before it
    // waits. Either ends a stretch.
    const auto idle = [this] { idleAt(m_clock.elapsed()); };
    connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, idle);
    connect(loop, &QAbstractEventDispatcher::awake, this, idle);
    // On the application: sees every event for the objects of the main thread first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool StallMeter::eventFilter(QObject *, QEvent *)
{
    if (m_busySinceMs < 0)
        busyAt(m_clock.elapsed());
    return false;
}

void StallMeter::busyAt(qint64 nowMs)
{
    if (m_busySinceMs < 0)
        m_busySinceMs = nowMs;
}

int StallMeter::idleAt(qint64 nowMs)
{
    const qint64 since = m_busySinceMs;
    m_busySinceMs = -1;
    if (since < 0)
        return 0;
    const int busy = int(std::max<qint64>(0, nowMs - since));
    m_longestMs = std::max(m_longestMs, busy);
    if (busy >= m_timings.reportMs)
        TLOG(QStringLiteral("🐢 [StallMeter] El bucle de eventos se retrasó %1 ms (máximo %2 ms)")
                 .arg(busy)
                 .arg(m_longestMs));
    return busy;
}
