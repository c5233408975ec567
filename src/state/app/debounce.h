#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// Write-behind timing: each poke() restarts the delay, so a burst of changes runs the action
// once, after the last. A burst never defers it more than maxDelayMs after its first poke,
// so a chat that never goes quiet still gets saved.
class Debounce : public QObject
{
    Q_OBJECT
public:
    Debounce(int delayMs, int maxDelayMs, std::function<void()> action, QObject *parent = nullptr);

    void poke();
    bool isPending() const { return m_timer.isActive(); }
    void cancel() { m_timer.stop(); }
    // Runs the action now when one is pending.
    void fireNow();
    void setDelays(int delayMs, int maxDelayMs);

private:
    void fire();

    QTimer m_timer;
    QElapsedTimer m_burst;
    int m_delayMs;
    int m_maxDelayMs;
    std::function<void()> m_action;
};
