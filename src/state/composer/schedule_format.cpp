/*
 * Writes intervals and times as text and reads a recurrence limit from typed text.
 */
#include "state/composer/schedule_format.h"

#include <QDateTime>

namespace ScheduleFormat {

using namespace std::chrono_literals;

const QList<std::chrono::seconds> &offeredIntervals()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<std::chrono::seconds> list{1h, 6h, 12h, 24h, 7 * 24h};
    return list;
}

QString formatInterval(std::optional<std::chrono::seconds> interval)
{
    const qint64 s = interval ? interval->count() : 0;
    qint64 n = 0;
    QString unit;
    // The largest unit that fits is used and the rest dropped: 90000 s, or 25 hours, gives "1
    // día".
    if (s >= 86400) {
        n = s / 86400;
        unit = QStringLiteral(" día");
    } else if (s >= 3600) {
        n = s / 3600;
        unit = QStringLiteral(" hora");
    } else {
        n = s / 60;
        unit = QStringLiteral(" minuto");
    }
    return QString::number(n) + unit + (n >= 2 ? QStringLiteral("s") : QString());
}

QString dateTime(Timestamp t)
{
    // Shown in the system's local time zone.
    return QDateTime::fromMSecsSinceEpoch(t.millis()).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

std::optional<int> parseMaxRecurrences(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Zero is accepted; text that is no number, or too large for an int, gives none.
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

} // namespace ScheduleFormat
