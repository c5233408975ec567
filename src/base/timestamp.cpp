#include "timestamp.h"

#include <array>
#include <chrono>
#include <limits>

Timestamp Timestamp::fromDateTime(const QDateTime &dt)
{
    return fromMillis(dt.toMSecsSinceEpoch());
}

Timestamp Timestamp::now()
{
    using namespace std::chrono;
    return fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QDateTime Timestamp::toLocalDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millis(), Qt::LocalTime);
}

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kBucketMs = 15 * 60'000; // zone offsets change on quarter hours at the finest

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The local offset from UTC in force at ms, remembered per quarter hour for the few quarter
// hours a list of messages spans.
qint64 localOffsetMs(qint64 ms)
{
    struct Entry
    {
        qint64 bucket = std::numeric_limits<qint64>::min();
        qint64 offsetMs = 0;
    };
    thread_local std::array<Entry, 16> cache;
    thread_local size_t next = 0;
    const qint64 bucket = floorDiv(ms, kBucketMs);
    for (const Entry &e : cache) {
        if (e.bucket == bucket)
            return e.offsetMs;
    }
    Entry &e = cache[next++ % cache.size()];
    e.bucket = bucket;
    e.offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(bucket * kBucketMs, Qt::LocalTime)
                            .offsetFromUtc()) *
                 1000;
    return e.offsetMs;
}

} // namespace

QDate Timestamp::localDate() const
{
    const qint64 local = millis() + localOffsetMs(millis());
    return QDate::fromJulianDay(floorDiv(local, kDayMs) + 2440588); // 1970-01-01
}

QString Timestamp::localTimeText() const
{
    const qint64 local = millis() + localOffsetMs(millis());
    const qint64 minutes = (local - floorDiv(local, kDayMs) * kDayMs) / 60'000;
    const QChar text[5] = {QChar(u'0' + int(minutes / 600)), QChar(u'0' + int(minutes / 60 % 10)),
                           QChar(u':'), QChar(u'0' + int(minutes % 60 / 10)),
                           QChar(u'0' + int(minutes % 10))};
    return QString(text, 5);
}
