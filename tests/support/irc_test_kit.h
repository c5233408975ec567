#pragma once

// Small pieces the IRC tests share: running coroutines to their end, the scripted peer's
// network settings, unique nicks and reading the local network's environment.

#include "base/app_error.h"
#include "models/network_config.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The task's error text, empty on success. The error is caught inside a coroutine because
// QCoro::waitFor never returns when the awaited task throws.
inline QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const AppError &e) {
        co_return e.message();
    }
    co_return QString();
}

// Runs the task to its end on a nested event loop; its error text, empty on success.
inline QString run(QCoro::Task<> task)
{
    return QCoro::waitFor(errorOf(std::move(task)));
}

// Every server role on 127.0.0.1 at the scripted peer's port.
inline NetworkConfig peerNetwork(quint16 port)
{
    NetworkConfig n;
    n.primaryServer = QStringLiteral("127.0.0.1");
    n.secondServer = QStringLiteral("127.0.0.1");
    n.mainHost = QStringLiteral("127.0.0.1");
    n.tlsPort = port;
    n.plainPort = port;
    return n;
}

inline QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines) {
        if (l.startsWith(prefix))
            out.append(l);
    }
    return out;
}

// A nick nobody else on the shared test network has: the stem and six hex digits.
inline QString uniqueNick(const char *stem)
{
    return QString::fromLatin1(stem) +
           QString::number(QRandomGenerator::global()->bounded(0x100000, 0xFFFFFF), 16);
}

inline QString env(const char *name)
{
    return qEnvironmentVariable(name);
}
