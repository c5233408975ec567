#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class IRCService;

// Every five minutes, WHOIS for the members of the current channel, so their away states and
// other WHOIS data stay fresh. The queries are the client's own: they wait behind the user's
// lines, a sweep never overlaps another nor the service's own refresh, and one sweep sends at
// most what the throttle carries in half the period.
class ChannelWhoisSweep : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        int periodMs = 300000;
        int stepMs = 600; // 500 ms after each WHOIS, 100 ms before the next
    };
    explicit ChannelWhoisSweep(IRCService &irc, QObject *parent = nullptr);
    ChannelWhoisSweep(IRCService &irc, Timings timings, QObject *parent = nullptr);

    void sweep();
    bool running() const { return !m_queue.isEmpty(); }
    // Members one sweep may ask about.
    int budget() const;
    // Another pass of the client's own WHOIS; no sweep starts while it runs.
    void setOtherPass(std::function<bool()> running) { m_otherPassRunning = std::move(running); }

private:
    void step();
    int stepMs() const;

    IRCService &m_irc;
    Timings m_timings;
    QTimer m_period;
    QTimer m_step;
    QStringList m_queue;
    std::function<bool()> m_otherPassRunning;
};
