#include "completion.h"

#include "owned_wait.h"

#include <QTimer>
#include <memory>

Completion::Completion(QObject *parent)
    : QObject(parent)
{}

bool Completion::complete()
{
    if (m_finished)
        return false;
    m_finished = true;
    Q_EMIT finished();
    Q_EMIT wakeUp();
    return true;
}

bool Completion::fail(const QString &error)
{
    if (m_finished)
        return false;
    m_finished = true;
    m_failed = true;
    m_error = error;
    Q_EMIT finished();
    Q_EMIT wakeUp();
    return true;
}

QCoro::Task<> Completion::wait(std::chrono::milliseconds timeout, QString timeoutError)
{
    // Our own timer rather than the signal awaiter's: each waiter has its own limit, and a
    // wake-up that is not ours sends us back to waiting.
    auto timedOut = std::make_shared<bool>(false);
    QTimer *timer = nullptr;
    if (!m_finished && timeout.count() >= 0) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this, timedOut] {
            *timedOut = true;
            Q_EMIT wakeUp();
        });
        timer->start(timeout);
    }
    while (!m_finished && !*timedOut) {
        // Destroyed unfinished: whoever would have finished it is gone.
        auto woken = untilSignal(this, &Completion::wakeUp);
        if (!co_await woken)
            throw OwnerGone();
    }
    delete timer;
    if (!m_finished)
        throw AppError(timeoutError);
    if (m_failed)
        throw AppError(m_error);
}
