#pragma once

#include "base/clock.h"
#include "state/app/state_notifier.h"

#include <QMap>
#include <QTimer>

// When each nick's avatar last changed (milliseconds since the epoch, by lower-cased nick).
// Views of a nick reload its picture when its stamp moves. A slow rotation re-stamps the known
// nicks one at a time so pictures refresh now and then without all reloading at once.
class AvatarVersionNotifier : public StateNotifier
{
    Q_OBJECT
public:
    struct Timings
    {
        int firstWaitMs = 90000;
        int stepMs = 20000;
        int restMs = 300000;
    };
    explicit AvatarVersionNotifier(Clock clock = systemClock(), QObject *parent = nullptr);
    AvatarVersionNotifier(Clock clock, Timings timings, QObject *parent = nullptr);

    const QMap<QString, qint64> &value() const { return m_stamps; }
    qint64 stampOf(const QString &nick) const { return m_stamps.value(nick.toLower(), 0); }
    void bump(const QString &nick);

Q_SIGNALS:
    void stampChanged(const QString &lowerNick);

private:
    void rotationStep();

    Clock m_clock;
    Timings m_timings;
    QMap<QString, qint64> m_stamps;
    int m_rotationIndex = 0;
    QTimer m_rotation;
};
