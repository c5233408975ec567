#pragma once

#include "state/app/state_notifier.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class LifecycleSource;

struct ScheduledRecheckTimings
{
    // How often the wall clock is compared with the steady one.
    int clockCheckMs = 60000;
    // A drift between the two larger than this is a clock change (or a sleep the system did
    // not report).
    qint64 clockJumpMs = 60000;
    std::function<qint64()> wallMs;   // the wall clock; the system's when unset
    std::function<qint64()> steadyMs; // a clock no one sets; the system's when unset
};

// When the wall clock may have moved under the scheduled messages' timers: the machine woke,
// the connection came back, or the clock was set. Each time, `recheck` runs once.
class ScheduledRecheck : public QObject
{
    Q_OBJECT
public:
    // `connected` is the app's connection state: its change to true counts. Either source may
    // be null.
    ScheduledRecheck(std::function<void()> recheck, LifecycleSource *lifecycle,
                     ValueNotifier<bool> *connected, ScheduledRecheckTimings timings = {},
                     QObject *parent = nullptr);

    // One comparison of the clocks; the timer runs it, tests call it directly.
    void checkClock();

private:
    void baseline();

    std::function<void()> m_recheck;
    ScheduledRecheckTimings m_timings;
    QTimer m_timer;
    qint64 m_lastWall = 0;
    qint64 m_lastSteady = 0;
};
