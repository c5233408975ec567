#include "state/composer/idle_reminder.h"

IdleReminder::IdleReminder(std::chrono::milliseconds idle, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(idle);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Q_EMIT remind();
        // Again for as long as the user stays silent.
        restart();
    });
}

void IdleReminder::restart()
{
    m_timer.start();
}

void IdleReminder::stop()
{
    m_timer.stop();
}
