#pragma once

#include "app_error.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// A one-shot result that coroutines can wait for: pending, then completed or failed once.
class Completion : public QObject
{
    Q_OBJECT
public:
    explicit Completion(QObject *parent = nullptr);

    bool isFinished() const { return m_finished; }
    bool isCompleted() const { return m_finished && !m_failed; }
    bool isFailed() const { return m_finished && m_failed; }
    QString error() const { return m_error; }

    // The first call wins; later ones return false.
    bool complete();
    bool fail(const QString &error);

    // Throws AppError(timeoutError) when the wait ends first, AppError(error) on failure.
    // A negative timeout waits without limit. Throws OwnerGone when this is destroyed first.
    QCoro::Task<> wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                       QString timeoutError = QStringLiteral("Tiempo de espera agotado"));

Q_SIGNALS:
    void finished();
    void wakeUp();

private:
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
};
