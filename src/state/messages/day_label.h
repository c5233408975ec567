#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The Spanish name of a message's day for the separator above the first message of that day:
// "Hoy", "Ayer", the weekday and date within the last week, the date, and the year when it is
// not the current one.
namespace DayLabels {

QString monthName(int month);     // 1..12: "enero" .. "diciembre"
QString weekdayName(int weekday); // 1 (Monday)..7: "lunes" .. "domingo"

// Days are counted between calendar dates, so a day with a clock change still counts as one.
QString dayLabel(const QDate &date, const QDate &today);
QString dayLabel(const QDateTime &date, const QDateTime &now);

} // namespace DayLabels
