/*
 * Writes a bus configuration into a temporary directory, runs dbus-daemon on it and reads back the
 * address it prints.
 */
#include "private_session_bus.h"

#include <QFile>

PrivateSessionBus::~PrivateSessionBus()
{
    // The wait makes sure the daemon is gone before its directory is removed with m_dir.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QString PrivateSessionBus::start()
{
    // A repeated call returns the running bus instead of starting a second daemon.
    if (!m_address.isEmpty())
        return m_address;
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray xml = "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir=@DIR@</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
    file.write(QByteArray(xml).replace("@DIR@", m_dir.path().toUtf8()));
    file.close();
    // With --nofork the daemon stays our direct child, so kill() in the destructor reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted())
        return {};
    // The address counts only as a whole line; a daemon that exits or stays quiet until the
    // time-out yields an empty string.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead())
            return {};
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return m_address;
}
