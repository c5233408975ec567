/*
 * Words a moment in Spanish relative to now, going from two fixed day words to Spain's date
 * patterns and last to plain digits.
 */
#include "state/messages/relative_date_text.h"

#include <QLocale>

QString relativeDateTimeText(const QDateTime &moment, const QDateTime &now)
{
    if (!moment.isValid())
        return QString();
    const QDateTime local = moment.toLocalTime();
    // 47 hours ago gives 169200 / 86400 = 1, so "Ayer"; 5 hours ahead gives 0 and reads "Hoy".
    const qint64 days = moment.secsTo(now) / 86400; // truncated toward zero
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return QStringLiteral("Hoy a las ") + time;
    if (days == 1)
        return QStringLiteral("Ayer a las ") + time;
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QString text =
        days >= 7 ? spanish.toString(local, QStringLiteral("d 'de' MMMM 'de' yyyy 'a las' HH:mm"))
                  : spanish.toString(local, QStringLiteral("dddd d 'de' MMMM 'a las' HH:mm"));
    if (!text.isEmpty())
        return text;
    return local.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
