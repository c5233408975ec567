#include "state/app/debounce.h"

#include <algorithm>

Debounce::Debounce(int delayMs, int maxDelayMs, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_delayMs(delayMs)
    , m_maxDelayMs(maxDelayMs)
    , m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Debounce::fire);
}

void Debounce::poke()
{
    if (!m_timer.isActive())
        m_burst.start();
    const qint64 left = std::max<qint64>(0, m_maxDelayMs - m_burst.elapsed());
    m_timer.start(int(std::min<qint64>(m_delayMs, left)));
}

void Debounce::fireNow()
{
    if (m_timer.isActive())
        fire();
}

void Debounce::setDelays(int delayMs, int maxDelayMs)
{
    m_delayMs = delayMs;
    m_maxDelayMs = maxDelayMs;
}

void Debounce::fire()
{
    m_timer.stop();
    m_action();
}
