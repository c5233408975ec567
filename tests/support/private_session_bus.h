#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus bus of the test's own: a dbus-daemon that lives as long as the object and lets any
// connection own any name. Nothing reaches the real session or system bus.
class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Starts the daemon; the bus address, empty when it did not start.
    QString start();
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
