#include "state/app/keep_alive_service.h"

#include "base/log.h"
#include "base/platform_sources.h"

namespace {

QString textOr(const QVariantMap &payload, const char *key, const char *fallback)
{
    const QVariant value = payload.value(QLatin1String(key));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QString::fromLatin1(fallback);
}

} // namespace

KeepAliveService::KeepAliveService(KeepAliveTimings timings, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
{}

int KeepAliveService::timerCount() const
{
    return int(findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).size());
}

QCoro::Task<> KeepAliveService::onStart(BackgroundServiceHandle *service)
{
    QPointer<BackgroundServiceHandle> handle(service);
    QPointer<KeepAliveService> self(this);
    if (!handle)
        co_return;
    if (handle->hasForegroundMode())
        co_await handle->setForeground(true);
    if (!self || !handle)
        co_return;

    disconnect(handle, &BackgroundServiceHandle::eventReceived, this, nullptr);
    connect(handle, &BackgroundServiceHandle::eventReceived, this,
            [this, handle](const QString &method, const std::optional<QVariantMap> &payload) {
                if (handle)
                    onEvent(handle, method, payload);
            });

    stopTimer();
    m_timer = new QTimer(this);
    m_timer->setInterval(m_timings.tickMs);
    // Its ticks do nothing: a running timer is what keeps the background task alive.
    m_timer->start();
    TLOG(QStringLiteral("🔋 [KeepAlive] Servicio en marcha."));
}

void KeepAliveService::onEvent(BackgroundServiceHandle *service, const QString &method,
                               const std::optional<QVariantMap> &payload)
{
    if (method == QLatin1String(kStopEvent)) {
        stopTimer();
        service->stopService();
        TLOG(QStringLiteral("🔋 [KeepAlive] Servicio detenido."));
        return;
    }
    if (method == QLatin1String(kUpdateEvent)) {
        if (!payload || !service->hasForegroundMode())
            return;
        service->setNotification(textOr(*payload, "titulo", kDefaultTitle),
                                 textOr(*payload, "texto", kDefaultText));
    }
}

void KeepAliveService::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
    }
}
