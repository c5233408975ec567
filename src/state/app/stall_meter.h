#pragma once

#include <QElapsedTimer>
#include <QObject>

// Watches the event loop from inside without waking it: a stretch of work begins with the
// first event the loop delivers after it last went back to wait (or finished a pass), and ends
// when it does so again. A long stretch is how long the loop could not look at anything new
// (input, timers, the socket); every one of at least `reportMs` goes to the debug log. It runs
// only while the log is on, and costs nothing while the loop sleeps.
class StallMeter : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        int reportMs = 20;
    };

    explicit StallMeter(QObject *parent = nullptr);
    StallMeter(Timings timings, QObject *parent = nullptr);

    // Starts watching the application's event loop when the debug log is on.
    void start();

    // The loop delivers an event at `nowMs` on a monotonic clock: opens a stretch unless one is
    // open.
    void busyAt(qint64 nowMs);
    // The loop goes back to wait (or ends a pass) at `nowMs`: closes the open stretch and
    // returns its length (0 when none was open), logged when it reaches the report threshold.
    int idleAt(qint64 nowMs);
    int longestMs() const { return m_longestMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Timings m_timings;
    QElapsedTimer m_clock;
    qint64 m_busySinceMs = -1;
    int m_longestMs = 0;
    bool m_watching = false;
};
