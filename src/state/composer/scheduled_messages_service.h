#pragma once

#include "base/timestamp.h"
#include "models/scheduled_message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ScheduledMessagesStore;

struct ScheduledMessagesTimings
{
    // A timer never runs longer than this: QTimer stops short near 24 days, and the wall clock
    // can jump (suspend, a clock change); on expiry the real time decides.
    std::chrono::milliseconds maxArm = std::chrono::hours(1);
    std::function<Timestamp()> now = [] { return Timestamp::now(); };
};

// Sends the scheduled messages at their times: one timer per armed message, each re-armed
// after a send while its repetitions last. A one-off whose time passed unsent stays listed
// (never sent); a recurring one moves to now + interval. The timers end with this object.
class ScheduledMessagesService : public QObject
{
    Q_OBJECT
public:
    using Send = std::function<void(const QString &target, const QString &text)>;

    // Arms every stored message at once. The store must outlive this object.
    ScheduledMessagesService(ScheduledMessagesStore &store, Send send,
                             ScheduledMessagesTimings timings = {}, QObject *parent = nullptr);
    ~ScheduledMessagesService() override;

    QString add(const QString &channel, const QString &message, Timestamp scheduledTime,
                bool isRecurring, std::optional<std::chrono::seconds> recurrenceInterval,
                std::optional<int> maxRecurrences);
    bool cancel(const QString &id);
    void cancelAll();
    QList<ScheduledMessage> messagesFor(const QString &target) const;

    // now + interval while repetitions remain; none otherwise.
    std::optional<Timestamp> nextOccurrence(const ScheduledMessage &m) const;

    // The wall clock may have moved (resume, clock change): every timer is set again.
    void recheck();

private:
    void schedule(const ScheduledMessage &m);
    void arm(const QString &id, Timestamp due);
    void expired(const QString &id);
    void fire(const ScheduledMessage &m);

    ScheduledMessagesStore &m_store;
    Send m_send;
    ScheduledMessagesTimings m_timings;
};
