/*
 * Works out earnings from the time since start instead of counting timer ticks, so late or lost
 * ticks cost nothing. Accrual only ever raises the balance.
 */
#include "state/economy/gp_wallet.h"

#include "state/economy/level_curve.h"

GpWallet::GpWallet(Clock clock, Timings timings, QObject *parent)
    : StateNotifier(parent)
    , m_clock(std::move(clock))
{
    m_accrual.setInterval(timings.accrualMs);
    connect(&m_accrual, &QTimer::timeout, this, &GpWallet::accrue);
}

void GpWallet::start()
{
    // A second call must not set the balance back to 0.
    if (m_sessionStart)
        return;
    m_sessionStart = m_clock();
    m_balance = 0;
    Q_EMIT changed();
    m_accrual.start();
}

void GpWallet::accrue()
{
    if (!m_sessionStart)
        return;
    // Only whole minutes count: 90 s earn 50. A clock set back before the start counts as 0.
    const qint64 minutes = std::max<qint64>(0, m_sessionStart->millisTo(m_clock()) / 60'000);
    // At 200 minutes the product would be 10000, past the cap, so the cap itself is used.
    const int target = minutes < kFullAfterMinutes ? int(minutes) * kPerMinute
                                                   : LevelCurve::kMaxBalance;
    if (m_balance < target)
        setBalance(target);
}

bool GpWallet::spend(int price)
{
    // A negative price is refused, as subtracting it would add to the balance.
    if (price < 0 || m_balance < price)
        return false;
    setBalance(m_balance - price);
    return true;
}

void GpWallet::receive(int price)
{
    setBalance(LevelCurve::addCapped(m_balance, std::max(0, price)));
}

void GpWallet::setBalance(int balance)
{
    m_balance = balance;
    Q_EMIT changed();
}
