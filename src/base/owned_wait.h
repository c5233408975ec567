#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <qcoro/qcorotask.h>
#include <utility>

// Thrown into a coroutine whose awaited object was destroyed: the object's owner is gone or
// going. Not an AppError nor a std::exception, so the catch sites of a flow, which go on to
// touch their object, let it pass and the whole chain of frames unwinds and is freed.
struct OwnerGone
{
};

// co_await on a named untilSignal(sender, &Sender::signal) (GCC 12 may destroy a temporary of
// the co_await expression twice): true once the signal fired, false when the
// sender was destroyed first (or already was). QCoro's signal awaiter stays suspended for good
// in the second case, which leaks the frame and every frame awaiting it.
template<typename Sender, typename Signal> class SignalOrGone
{
public:
    SignalOrGone(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {}
    // GCC copies an awaiter before it suspends on it; a copy takes the target only.
    SignalOrGone(const SignalOrGone &other)
        : m_sender(other.m_sender)
        , m_signal(other.m_signal)
    {}
    SignalOrGone &operator=(const SignalOrGone &) = delete;
    ~SignalOrGone() { disconnect(); }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        // No arguments taken: a private signal's tag is never bound.
        m_fired = QObject::connect(m_sender.data(), m_signal, m_sender.data(),
                                   [this] { finish(true); });
        m_gone = QObject::connect(m_sender.data(), &QObject::destroyed, [this] { finish(false); });
    }
    bool await_resume() const noexcept { return m_result; }

private:
    void disconnect()
    {
        QObject::disconnect(m_fired);
        QObject::disconnect(m_gone);
    }
    void finish(bool fired)
    {
        disconnect();
        m_result = fired;
        // Resuming may free this awaiter with its frame: nothing of it is touched afterwards.
        std::exchange(m_waiting, {}).resume();
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    QMetaObject::Connection m_fired;
    QMetaObject::Connection m_gone;
    std::coroutine_handle<> m_waiting;
    bool m_result = false;
};

template<typename Sender, typename Signal>
SignalOrGone<Sender, Signal> untilSignal(Sender *sender, Signal signal)
{
    return SignalOrGone<Sender, Signal>(sender, signal);
}

// Waits ms on a timer owned by `owner`. When the owner is destroyed first, throws OwnerGone
// from inside its destruction, so the caller never comes back into a dead object.
inline QCoro::Task<> delayOwnedBy(QObject *owner, int ms)
{
    QPointer<QTimer> timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->start(ms);
    auto fired = untilSignal(timer.data(), &QTimer::timeout);
    if (!co_await fired)
        throw OwnerGone();
    timer->deleteLater();
}
