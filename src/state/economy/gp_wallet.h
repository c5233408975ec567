#pragma once

#include "base/clock.h"
#include "state/app/state_notifier.h"

#include <QTimer>
#include <optional>

struct GpWalletTimings
{
    int accrualMs = 30'000;
};

// The session's GP: earned while the client runs (50 a minute, 9999 after 200 minutes), spent
// on gifts, gained from gifts received. Never stored: every run starts from 0.
class GpWallet : public StateNotifier
{
    Q_OBJECT
public:
    using Timings = GpWalletTimings;
    static constexpr int kPerMinute = 50;
    static constexpr int kFullAfterMinutes = 200;

    explicit GpWallet(Clock clock = systemClock(), Timings timings = {},
                      QObject *parent = nullptr);

    // Before start(): the session's time comes from this clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTimings(Timings timings) { m_accrual.setInterval(timings.accrualMs); }

    int balance() const { return m_balance; }
    bool started() const { return m_sessionStart.has_value(); }
    // Once per run: the session starts now at 0 GP and the accrual runs.
    void start();
    // The accrual's step: the balance rises to what the session time has earned.
    void accrue();
    // False (and nothing changes) when the balance is below the price.
    bool spend(int price);
    // Adds a received gift's price, capped at 9999.
    void receive(int price);

private:
    void setBalance(int balance);

    Clock m_clock;
    std::optional<Timestamp> m_sessionStart;
    int m_balance = 0;
    QTimer m_accrual;
};
