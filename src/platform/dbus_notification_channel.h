#pragma once

#include "base/platform_sources.h"

#include <QDBusConnection>
#include <QString>
#include <optional>

// System notifications and the launcher badge on a Linux desktop: notifications through
// org.freedesktop.Notifications, the badge as com.canonical.Unity.LauncherEntry's "Update"
// signal, both on the session bus. Without a bus or a notification service the calls throw
// AppError after one log line; nothing else fails.
class DBusNotificationChannel : public NotificationChannel
{
    Q_OBJECT
public:
    struct Options
    {
        QString appName = QStringLiteral("Tertulix");
        // The desktop file's name without ".desktop"; docks match the badge by it.
        QString desktopEntry = QStringLiteral("tertulix");
        QString icon = QStringLiteral("tertulix");
        int callTimeoutMs = 5000;
    };

    explicit DBusNotificationChannel(const QDBusConnection &bus = QDBusConnection::sessionBus());
    DBusNotificationChannel(const QDBusConnection &bus, Options options, QObject *parent = nullptr);

    // Reads the server's capabilities; a server that renders markup gets escaped text.
    QCoro::Task<> initialize() override;
    QCoro::Task<> showNotification(std::optional<QString> title, std::optional<QString> body,
                                   std::optional<QString> subtitle) override;
    QCoro::Task<> updateBadge(int count) override;

    bool hasBus() const { return m_bus.isConnected(); }
    std::optional<bool> bodyMarkup() const { return m_bodyMarkup; }
    // "application://<desktop entry>.desktop"
    QString launcherUri() const;

    // The body shown: the subtitle and the body, each when not empty, on their own lines;
    // escaped for a server that reads markup.
    static QString composeBody(const std::optional<QString> &subtitle,
                               const std::optional<QString> &body, bool markup);

private:
    QCoro::Task<> readCapabilities();
    void requireBus(const char *what);

    QDBusConnection m_bus;
    Options m_options;
    std::optional<bool> m_bodyMarkup;
    bool m_noBusLogged = false;
};
