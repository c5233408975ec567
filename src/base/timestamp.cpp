/*
 * Turns dates, ISO texts and the system clock into microseconds since 1970 in UTC, and that count
 * back into local dates and times. The usual server stamp is parsed by hand, and a text that
 * parser refuses goes on to QDateTime. The local date and clock text add a cached zone offset to
 * the UTC milliseconds and go on with integer arithmetic, rounding divisions down so that times
 * before 1970 land on the right day.
 */
#include "timestamp.h"

#include <array>
#include <chrono>
#include <limits>

Timestamp Timestamp::fromDateTime(const QDateTime &dt)
{
    return fromMillis(dt.toMSecsSinceEpoch());
}

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years start in March here, so January and February belong to the year before and the leap
    // day comes last. For 2027-01-02, y becomes 2026, era 5, yoe 26, doy 307 and doe 9803, which
    // gives 20820 days.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// "YYYY-MM-DDThh:mm:ssZ" or "YYYY-MM-DDThh:mm:ss.mmmZ" in UTC, every field in range.
std::optional<qint64> utcMillisOf(const QString &text)
{
    const qsizetype n = text.size();
    // The length is tested first, so back() is not reached on an empty text and the fixed
    // positions read below all exist.
    if ((n != 20 && n != 24) || text.back() != u'Z')
        return std::nullopt;
    auto digits = [&text](qsizetype at, qsizetype count) -> int {
        int v = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':' ||
        text.at(16) != u':' || (n == 24 && text.at(19) != u'.'))
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    const int ms = n == 24 ? digits(20, 3) : 0;
    // A field that is not all digits reads as -1.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || ms < 0 ||
        day > QDate(year, month, 1).daysInMonth())
        return std::nullopt;
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    return ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms;
}

} // namespace

std::optional<Timestamp> Timestamp::fromIsoText(const QString &text)
{
    if (const std::optional<qint64> ms = utcMillisOf(text))
        return fromMillis(*ms);
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    return fromDateTime(dt);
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
    // C++ division truncates towards zero, so one is taken off when a remainder is left and the
    // signs differ: floorDiv(-1, kDayMs) is -1, not 0.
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
    // Each thread has its own slots, so no lock is needed; when no slot matches, they are
    // overwritten in turn.
    thread_local std::array<Entry, 16> cache;
    thread_local size_t next = 0;
    const qint64 bucket = floorDiv(ms, kBucketMs);
    for (const Entry &e : cache) {
        if (e.bucket == bucket)
            return e.offsetMs;
    }
    Entry &e = cache[next++ % cache.size()];
    e.bucket = bucket;
    // The offset is taken at the start of the quarter hour, so the entry does not depend on which
    // time in it asked first.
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
    // Minutes since local midnight, 0 to 1439, before 1970 too. For 75 the digits come out as 0,
    // 1, 1 and 5: "01:15".
    const qint64 minutes = (local - floorDiv(local, kDayMs) * kDayMs) / 60'000;
    const QChar text[5] = {QChar(u'0' + int(minutes / 600)), QChar(u'0' + int(minutes / 60 % 10)),
                           QChar(u':'), QChar(u'0' + int(minutes % 60 / 10)),
                           QChar(u'0' + int(minutes % 10))};
    return QString(text, 5);
}
