#pragma once

// Small pieces many tests share: running coroutines to their end, unique names on the shared
// test network, a port with nothing behind it, and the local network's environment.

#include "base/app_error.h"
#include "base/log.h"
#include "support/log_sink.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include <algorithm>

// The task's error text, empty on success. The error is caught inside a coroutine because
// QCoro::waitFor never returns when the awaited task throws.
inline QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return QString();
}

// Runs the task to its end on a nested event loop; its error text, empty on success.
inline QString run(QCoro::Task<> task)
{
    return QCoro::waitFor(errorOf(std::move(task)));
}

// A nick or channel name nobody else on the shared test network has: the stem and six hex
// digits.
inline QString uniqueNick(const char *stem)
{
    return QString::fromLatin1(stem) +
           QString::number(QRandomGenerator::global()->bounded(0x100000, 0xFFFFFF), 16);
}

// The first port the system hands out for port 0.
inline int ephemeralPortsFrom()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    const int first =
        range.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt()
            : 0;
    return first > 0 ? first : 32768;
}

// A loopback port with nothing behind it, below the range the system hands out for port 0 (and
// below the local test network's ports): no test's peer is ever given it, so a client that keeps
// trying it never reaches another test's server.
inline int closedPort()
{
    const int from = 10000;
    const int to = std::min(20000, ephemeralPortsFrom());
    for (int tries = 0; to > from && tries < 100; ++tries) {
        const int port = QRandomGenerator::global()->bounded(from, to);
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

inline QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Turns the log on and collects its lines while it lives. The sink ends with it, also when a
// failed check leaves the test early, so nothing logged later writes into a dead list.
class LogCapture
{
public:
    LogCapture()
    {
        Log::setEnabled(true);
        Log::setSink([this](const QString &line) { m_lines.append(line); });
    }
    ~LogCapture()
    {
        Log::setSink({});
        Log::setEnabled(false);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList &lines() { return m_lines; }
    // The lines holding `piece`.
    QStringList matching(const QString &piece) const
    {
        QStringList out;
        for (const QString &l : m_lines) {
            if (l.contains(piece))
                out.append(l);
        }
        return out;
    }

private:
    QStringList m_lines;
};
