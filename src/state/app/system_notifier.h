#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class NotificationChannel;

// The app-wide way to raise a system notification and set the number on the launcher icon.
// Every failure of the platform side is swallowed: the calls always return normally.
class SystemNotifier : public QObject
{
    Q_OBJECT
public:
    // Without a channel nothing is shown, and the badge count is still kept.
    explicit SystemNotifier(NotificationChannel *channel, QObject *parent = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<> show(std::optional<QString> body, std::optional<QString> subtitle = std::nullopt,
                       std::optional<QString> title = std::nullopt);
    // Stores the count first: it keeps the new value even when the platform call fails.
    QCoro::Task<> setBadge(int count);
    QCoro::Task<> incrementBadge() { return setBadge(m_badgeCount + 1); }
    int badgeCount() const { return m_badgeCount; }

private:
    QPointer<NotificationChannel> m_channel;
    int m_badgeCount = 0;
};
