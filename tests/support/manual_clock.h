/*
 * Keeps one timestamp and hands out a callable that reads it.
 */
#pragma once

#include "base/clock.h"

// A clock a test moves by hand.
class ManualClock
{
public:
    explicit ManualClock(Timestamp start = Timestamp::fromMillis(1'700'000'000'000))
        : m_now(start)
    {}
    Timestamp now() const { return m_now; }
    void advanceMs(qint64 ms) { m_now = m_now.addMillis(ms); }
    void set(Timestamp t) { m_now = t; }
    // The callable captures this object's address, so it must not outlive it.
    Clock clock()
    {
        return [this] { return m_now; };
    }

private:
    Timestamp m_now;
};
