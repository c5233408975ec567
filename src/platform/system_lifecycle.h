#pragma once

#include "base/platform_sources.h"

#include <QDBusConnection>
#include <QTimer>
#include <functional>
#include <optional>

struct LifecycleTimings
{
    // How often the clocks are compared.
    int clockCheckMs = 5000;
    // A gap between the two clocks larger than this means the machine slept.
    qint64 clockJumpMs = 30000;
    // logind and the clock check both see the same wake; the second report within this window
    // is dropped.
    qint64 duplicateResumeMs = 10000;
};

// Two clocks in milliseconds from any origin: one that keeps counting while the machine sleeps
// and one that stops (CLOCK_MONOTONIC on Linux). Their drift is the time spent asleep.
struct LifecycleClocks
{
    std::function<qint64()> withSleepMs;
    std::function<qint64()> awakeMs;

    static LifecycleClocks system();
};

// Resume and shutdown on Linux: logind's PrepareForSleep/PrepareForShutdown on the given bus,
// plus a clock-drift check that also catches a wake logind never told us about (no system
// bus, no logind, a container).
class SystemLifecycle : public LifecycleSource
{
    Q_OBJECT
public:
    explicit SystemLifecycle(const QDBusConnection &bus = QDBusConnection::systemBus(),
                             const LifecycleTimings &timings = {},
                             LifecycleClocks clocks = LifecycleClocks::system(),
                             QObject *parent = nullptr);

    // Whether logind's signals are subscribed on the bus.
    bool listensToLogind() const { return m_logindSubscribed; }

    // One comparison of the clocks; the timer runs it, tests call it directly.
    void checkClockJump();

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);
    void onPrepareForShutdown(bool shuttingDown);

private:
    void reportResumed(const QString &how);
    void resetClockBaseline();

    QDBusConnection m_bus;
    LifecycleTimings m_timings;
    LifecycleClocks m_clocks;
    QTimer m_clockTimer;
    bool m_logindSubscribed = false;
    qint64 m_lastWithSleepMs = 0;
    qint64 m_lastAwakeMs = 0;
    std::optional<qint64> m_lastResumedAt; // on the withSleep clock
};
