#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// "Are you still there?" after a quiet while: restarted by every send and on coming back to
// the foreground, stopped in the background; it repeats while the user stays silent.
class IdleReminder : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultIdle = std::chrono::minutes(15);
    static QString text() { return QStringLiteral("Llevas un rato sin escribir. ¿Seguimos ahí?"); }

    explicit IdleReminder(std::chrono::milliseconds idle = kDefaultIdle, QObject *parent = nullptr);

    void restart();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    void setIdle(std::chrono::milliseconds idle) { m_timer.setInterval(idle); }

Q_SIGNALS:
    void remind();

private:
    QTimer m_timer;
};
