/*
 * Forwards notification requests to a platform channel that may be absent and keeps the badge
 * number itself. Each call takes a local guarded pointer to the channel, ends early if it is null,
 * and otherwise awaits the channel.
 */
#include "state/app/system_notifier.h"

#include "base/platform_sources.h"
#include "models/app_defaults.h"

SystemNotifier::SystemNotifier(NotificationChannel *channel, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_badgeCount(kInitialBadgeCount)
{}

QCoro::Task<> SystemNotifier::initialize()
{
    QPointer<NotificationChannel> channel = m_channel;
    if (!channel)
        co_return;
    // The await sits inside the try, so an exception carried by the awaited task ends here too.
    try {
        co_await channel->initialize();
    } catch (...) {
    }
}

QCoro::Task<> SystemNotifier::show(std::optional<QString> body, std::optional<QString> subtitle,
                                   std::optional<QString> title)
{
    QPointer<NotificationChannel> channel = m_channel;
    if (!channel)
        co_return;
    // The channel takes the title first, unlike this method's own parameter order.
    try {
        co_await channel->showNotification(std::move(title), std::move(body), std::move(subtitle));
    } catch (...) {
    }
}

QCoro::Task<> SystemNotifier::setBadge(int count)
{
    m_badgeCount = count;
    QPointer<NotificationChannel> channel = m_channel;
    if (!channel)
        co_return;
    try {
        co_await channel->updateBadge(count);
    } catch (...) {
    }
}
