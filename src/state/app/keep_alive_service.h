#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

class BackgroundServiceHandle;

struct KeepAliveTimings
{
    int tickMs = 30000;
};

// The entry of the background keep-alive service, for platforms that run one (Android-style
// foreground services). A Linux desktop app is a normal long-running process and has no such
// facility, so nothing starts this there; the logic is kept for the platforms that do.
class KeepAliveService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kStopEvent = "stopService";
    static constexpr const char *kUpdateEvent = "actualizar";
    static constexpr const char *kDefaultTitle = "Parlanet";
    static constexpr const char *kDefaultText = "Conectado";

    explicit KeepAliveService(KeepAliveTimings timings = {}, QObject *parent = nullptr);

    // Foreground mode first where the handle has one, then the two events, then the keep-alive
    // timer (replacing the one of an earlier start).
    QCoro::Task<> onStart(BackgroundServiceHandle *service);

    bool timerActive() const { return m_timer && m_timer->isActive(); }
    int timerCount() const;

private:
    void onEvent(BackgroundServiceHandle *service, const QString &method,
                 const std::optional<QVariantMap> &payload);
    void stopTimer();

    KeepAliveTimings m_timings;
    // One slot for the whole app: a second start replaces the timer.
    QPointer<QTimer> m_timer;
};
