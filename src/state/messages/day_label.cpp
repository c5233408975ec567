/*
 * Builds the Spanish day label for message separators from the number of days between two calendar
 * dates. The QDateTime overload reduces both moments to local dates and hands them to the QDate
 * one, which tries the nearest cases first.
 */
#include "state/messages/day_label.h"

#include <array>

namespace DayLabels {

QString monthName(int month)
{
    static const std::array<QString, 12> names{
        QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
        QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
        QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
        QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
    // Months count from 1 and the array from 0; a number outside 1 to 12 gives an empty string.
    return month >= 1 && month <= 12 ? names[size_t(month - 1)] : QString();
}

QString weekdayName(int weekday)
{
    static const std::array<QString, 7> names{QStringLiteral("lunes"),     QStringLiteral("martes"),
                                              QStringLiteral("miércoles"), QStringLiteral("jueves"),
                                              QStringLiteral("viernes"),   QStringLiteral("sábado"),
                                              QStringLiteral("domingo")};
    return weekday >= 1 && weekday <= 7 ? names[size_t(weekday - 1)] : QString();
}

QString dayLabel(const QDate &date, const QDate &today)
{
    // Positive for past dates. A future date gives a negative count, matches none of the near
    // cases and is shown as a plain date.
    const qint64 days = date.daysTo(today);
    if (days == 0)
        return QStringLiteral("Hoy");
    if (days == 1)
        return QStringLiteral("Ayer");
    const QString base =
        QString::number(date.day()) + QStringLiteral(" de ") + monthName(date.month());
    // Stops at 6 because a date 7 days back has the same weekday as today. This comes before the
    // year test, so 30 December seen on 3 January, 4 days later, gets its weekday and no year.
    if (days >= 2 && days <= 6)
        return weekdayName(date.dayOfWeek()) + u' ' + base;
    if (date.year() == today.year())
        return base;
    return base + QStringLiteral(" de ") + QString::number(date.year());
}

QString dayLabel(const QDateTime &date, const QDateTime &now)
{
    // Both are converted before the date is taken: 23:30 UTC already belongs to the next day for a
    // user at UTC+2.
    return dayLabel(date.toLocalTime().date(), now.toLocalTime().date());
}

} // namespace DayLabels
