#pragma once

#include "base/clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// Token bucket in front of the socket: a burst of `capacity` lines, then one line per
// `refillIntervalMs`. Lines the client sends on its own (Background) wait behind the user's
// lines, are coalesced by key, and are the first to go when the queue is full; a user's line is
// never dropped to make room: it is refused instead, so the caller can tell the user.
class SendThrottle
{
public:
    // Latest: a line the user is waiting on (a game's state) that waits among the user's lines,
    // in their order, and takes the place of the waiting line of its key.
    enum class Priority { User, Background, Latest };

    struct Options
    {
        int capacity = 5;
        int refillIntervalMs = 400;
        int maxQueue = 100;
    };

    explicit SendThrottle(Clock clock = systemClock());
    SendThrottle(Clock clock, Options options);

    void refill();
    // Takes a token for a line that would go out now; false while lines wait or the bucket is
    // empty (a waiting line always goes first). `keep` tokens stay for the user's lines.
    bool tryTake(int keep = 0);
    // False when the line was not queued: a user's line with the queue full of user lines, or
    // a background line with no room. A background or latest line whose key is already waiting
    // is merged into it (true).
    bool enqueue(const QString &line, Priority priority = Priority::User,
                 const QString &coalesceKey = {});
    // The lines whose turn has come, user lines first, each in order.
    QStringList drain();
    bool hasQueued() const { return !m_user.empty() || !m_background.empty(); }
    bool hasQueuedKey(const QString &coalesceKey) const;
    int queuedCount() const { return int(m_user.size() + m_background.size()); }
    // How many user lines can go out now or wait, without one being refused.
    int roomForUserLines();
    // Empties the queue and gives the user lines that were waiting, in order.
    QStringList takeUserLines();
    void clear();
    void reset();

    int tokens() const { return m_tokens; }
    const Options &options() const { return m_options; }

private:
    struct Waiting
    {
        QString line;
        QString key;
    };

    Clock m_clock;
    Options m_options;
    int m_tokens;
    Timestamp m_lastRefill;
    std::deque<Waiting> m_user;
    std::deque<Waiting> m_background;
};
