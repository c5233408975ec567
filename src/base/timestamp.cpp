#include "timestamp.h"

#include <chrono>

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
