#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Watches the event loop from inside: a short timer that measures how late it fires. A late
// tick means the loop was busy at least that long, and at most one interval longer (handling
// lines, laying out rows, painting); every lateness of at least `reportMs` goes to the debug
// log. The interval is short so the figure is close; it runs only while the log is on.
class StallMeter : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        int intervalMs = 10;
        int reportMs = 20;
    };

    explicit StallMeter(QObject *parent = nullptr);
    StallMeter(Timings timings, QObject *parent = nullptr);

    // Starts the timer when the debug log is on.
    void start();

    // One tick of the timer at `nowMs` on a monotonic clock: how late it came (0 for the first
    // tick), logged when it reaches the report threshold.
    int tick(qint64 nowMs);
    int longestMs() const { return m_longestMs; }

private:
    Timings m_timings;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = -1;
    int m_longestMs = 0;
};
