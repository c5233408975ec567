/*
 * Decides which lines may go out now and keeps the others waiting. No timer tops up the tokens:
 * tryTake(), drain() and roomForUserLines() call refill() first, and it works out the gain from
 * the clock. The token count and both queues are shared by these methods without a lock, so calls
 * must come from one thread.
 */
#include "services/irc/send_throttle.h"

#include <algorithm>

SendThrottle::SendThrottle(Clock clock)
    : SendThrottle(std::move(clock), Options{})
{}

// The parameter is moved from, so the first refill time is read through m_clock. That needs
// m_clock to stay declared before m_lastRefill, as members are initialised in order of
// declaration.
SendThrottle::SendThrottle(Clock clock, Options options)
    : m_clock(std::move(clock))
    , m_options(options)
    , m_tokens(options.capacity)
    , m_lastRefill(m_clock())
{}

void SendThrottle::refill()
{
    const qint64 intervalUs = qint64(m_options.refillIntervalMs) * 1000;
    const Timestamp now = m_clock();
    const qint64 elapsed = m_lastRefill.microsTo(now);
    // The system clock set back: counting from the old time would hold every waiting line
    // until the clock caught up again.
    if (elapsed < 0) {
        m_lastRefill = now;
        return;
    }
    if (intervalUs <= 0 || elapsed < intervalUs)
        return;
    // With an interval of 400 ms and 1000 ms gone, this gives 2 tokens and moves m_lastRefill on
    // by 800 ms, so 200 ms stay in hand. The sum is taken in 64 bits before the cap, so a long
    // sleep cannot overflow it.
    const qint64 steps = elapsed / intervalUs;
    m_tokens = int(std::min<qint64>(m_options.capacity, m_tokens + steps));
    // The remainder counts towards the next step.
    m_lastRefill = m_lastRefill.addMicros(steps * intervalUs);
}

bool SendThrottle::tryTake(int keep)
{
    refill();
    // With keep at 2, three tokens are enough and leave two; with two the call is refused.
    if (m_tokens < 1 + keep || hasQueued())
        return false;
    --m_tokens;
    return true;
}

bool SendThrottle::hasQueuedKey(const QString &coalesceKey) const
{
    // User lines are stored with an empty key, so an empty key would otherwise match any of them.
    if (coalesceKey.isEmpty())
        return false;
    const auto same = [&](const Waiting &w) { return w.key == coalesceKey; };
    return std::any_of(m_user.begin(), m_user.end(), same) ||
           std::any_of(m_background.begin(), m_background.end(), same);
}

bool SendThrottle::enqueue(const QString &line, Priority priority, const QString &coalesceKey)
{
    if (priority == Priority::Latest && !coalesceKey.isEmpty()) {
        // The new text takes over the old place in the queue and uses no extra slot, so this works
        // on a full queue too.
        for (Waiting &w : m_user) {
            if (w.key == coalesceKey) {
                w.line = line;
                return true;
            }
        }
    }
    // The waiting line stays as it is and the new text is dropped, the reverse of Latest.
    if (priority == Priority::Background && hasQueuedKey(coalesceKey))
        return true;
    if (queuedCount() >= m_options.maxQueue) {
        if (m_background.empty())
            return false;
        // The oldest background line goes, even when the new line is a background one itself.
        m_background.pop_front();
    }
    if (priority == Priority::User)
        m_user.push_back(Waiting{line, {}});
    else if (priority == Priority::Latest)
        m_user.push_back(Waiting{line, coalesceKey});
    else
        m_background.push_back(Waiting{line, coalesceKey});
    return true;
}

QStringList SendThrottle::drain()
{
    refill();
    QStringList out;
    while (m_tokens > 0 && hasQueued()) {
        --m_tokens;
        if (!m_user.empty()) {
            out.append(m_user.front().line);
            m_user.pop_front();
        } else {
            out.append(m_background.front().line);
            m_background.pop_front();
        }
    }
    return out;
}

int SendThrottle::roomForUserLines()
{
    // With 3 tokens and nothing waiting, a maxQueue of 100 gives 103. Once a line waits the tokens
    // count as 0, because tryTake() would refuse them.
    refill();
    // Background lines make way for user lines, so only the user lines count against the room.
    return (hasQueued() ? 0 : m_tokens) + std::max(0, m_options.maxQueue - int(m_user.size()));
}

QStringList SendThrottle::takeUserLines()
{
    QStringList out;
    for (const Waiting &w : m_user)
        out.append(w.line);
    // Drops the waiting background lines as well; they are not in the result.
    clear();
    return out;
}

void SendThrottle::clear()
{
    m_user.clear();
    m_background.clear();
}

void SendThrottle::reset()
{
    // Fills the bucket but leaves the queues alone, while clear() does the opposite.
    m_tokens = m_options.capacity;
    m_lastRefill = m_clock();
}
