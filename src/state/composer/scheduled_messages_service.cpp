/*
 * Turns the stored list into running timers and sends. Each message goes through schedule, which
 * tells a time ahead from a missed one, and arm, which gives the store a single-shot timer for it.
 * On expiry the message is either armed again or fired, and firing sends it and then moves or
 * removes it. The list and the timers both live in the store, so the callbacks carry ids and look
 * the message up afresh.
 */
#include "state/composer/scheduled_messages_service.h"

#include "base/log.h"
#include "state/composer/scheduled_messages_store.h"

#include <QTimer>
#include <algorithm>
#include <memory>

ScheduledMessagesService::ScheduledMessagesService(ScheduledMessagesStore &store, Send send,
                                                   ScheduledMessagesTimings timings,
                                                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_send(std::move(send))
    , m_timings(std::move(timings))
{
    // Loops over a copy, because schedule may update the store while the loop runs.
    const auto armAll = [this] {
        const QList<ScheduledMessage> all = m_store.messages();
        for (const ScheduledMessage &m : all)
            schedule(m);
    };
    armAll();
    connect(&m_store, &ScheduledMessagesStore::reloaded, this, armAll);
}

ScheduledMessagesService::~ScheduledMessagesService()
{
    // Nothing goes out once the screen that owns this is gone; the next one arms again.
    for (const ScheduledMessage &m : m_store.messages())
        m_store.setTimer(m.id, nullptr);
}

QString ScheduledMessagesService::add(const QString &channel, const QString &message,
                                      Timestamp scheduledTime, bool isRecurring,
                                      std::optional<std::chrono::seconds> recurrenceInterval,
                                      std::optional<int> maxRecurrences)
{
    ScheduledMessage m;
    m.id = ScheduledMessage::newId(m_timings.now());
    m.channel = channel;
    m.message = message;
    m.scheduledTime = scheduledTime;
    m.isRecurring = isRecurring;
    m.recurrenceInterval = recurrenceInterval;
    m.maxRecurrences = maxRecurrences;
    // Stored before it is scheduled: a recurring message whose time is already past is moved by an
    // update, which needs it in the list.
    const QString id = m_store.add(m);
    schedule(m);
    return id;
}

bool ScheduledMessagesService::cancel(const QString &id)
{
    return m_store.remove(id);
}

void ScheduledMessagesService::cancelAll()
{
    const QList<ScheduledMessage> all = m_store.messages();
    for (const ScheduledMessage &m : all)
        m_store.remove(m.id);
}

QList<ScheduledMessage> ScheduledMessagesService::messagesFor(const QString &target) const
{
    QList<ScheduledMessage> out;
    for (const ScheduledMessage &m : m_store.messages()) {
        if (m.channel == target)
            out.append(m);
    }
    return out;
}

std::optional<Timestamp> ScheduledMessagesService::nextOccurrence(const ScheduledMessage &m) const
{
    if (!m.isRecurring || !m.recurrenceInterval ||
        (m.maxRecurrences && m.currentRecurrences >= *m.maxRecurrences))
        return std::nullopt;
    const qint64 us =
        std::chrono::duration_cast<std::chrono::microseconds>(*m.recurrenceInterval).count();
    // Counted from now and not from the missed time, so occurrences missed meanwhile do not go out
    // in a burst: hourly, due at 10:00 and looked at at 12:20, gives 13:20.
    return Timestamp::fromMicros(m_timings.now().micros() + us);
}

void ScheduledMessagesService::recheck()
{
    const QList<ScheduledMessage> all = m_store.messages();
    for (const ScheduledMessage &m : all) {
        // A message without a timer is a missed one-off. It must be passed over here, since
        // expired would send it late.
        if (m_store.timer(m.id))
            expired(m.id);
    }
}

void ScheduledMessagesService::schedule(const ScheduledMessage &m)
{
    if (m.scheduledTime < m_timings.now()) {
        // Missed while the app was closed: a one-off waits listed, a recurring one moves on.
        const auto next = nextOccurrence(m);
        if (!next)
            return;
        // Only the time moves; currentRecurrences stays, so a missed occurrence uses up no
        // repetition.
        ScheduledMessage moved = m;
        moved.scheduledTime = *next;
        m_store.update(moved);
        return arm(moved.id, moved.scheduledTime);
    }
    arm(m.id, m.scheduledTime);
}

void ScheduledMessagesService::arm(const QString &id, Timestamp due)
{
    // A long wait is covered in steps: due in 150 minutes with a one-hour maxArm, the timers run
    // 60, 60 and 30 minutes. A due time already past gives 0 and expires at once.
    const qint64 left = std::max<qint64>(0, m_timings.now().millisTo(due));
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(int(std::min<qint64>(left, m_timings.maxArm.count())));
    connect(timer.get(), &QTimer::timeout, this, [this, id] { expired(id); });
    // Taken before the move below leaves the unique_ptr empty.
    QTimer *raw = timer.get();
    m_store.setTimer(id, std::move(timer));
    raw->start();
}

void ScheduledMessagesService::expired(const QString &id)
{
    const ScheduledMessage *found = m_store.find(id);
    if (!found)
        return;
    // A copy, because fire updates or removes the list entry that found points to.
    const ScheduledMessage m = *found;
    // Reached early when maxArm cut the wait short or the wall clock was set back; the rest of the
    // wait is armed.
    if (m_timings.now() < m.scheduledTime)
        return arm(id, m.scheduledTime);
    fire(m);
}

void ScheduledMessagesService::fire(const ScheduledMessage &m)
{
    TLOG(QStringLiteral("⏰ [ScheduledMessagesService] Enviando mensaje programado a %1")
             .arg(m.channel));
    // Without a send function the message still advances or is removed as if sent.
    if (m_send)
        m_send(m.channel, m.message);
    const auto next = m.isRecurring ? nextOccurrence(m) : std::nullopt;
    if (!next) {
        cancel(m.id);
        return;
    }
    ScheduledMessage copy = m;
    copy.scheduledTime = *next;
    copy.currentRecurrences += 1;
    m_store.update(copy);
    arm(copy.id, copy.scheduledTime);
}
