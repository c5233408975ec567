// Spanish texts for past moments: today, yesterday, this week, older.
#include "state/messages/relative_date_text.h"

#include <QTest>

// Keeps one moment fixed, moves "now" around it row by row, and compares the Spanish text that
// comes back. The rows sit on both sides of the points where the wording changes.
class TestRelativeDateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // The moment is always Wednesday 5 March 2025, 14:30 local time.
        const QDate day(2025, 3, 5);
        QTest::newRow("same hour") << QDateTime(day, QTime(15, 0)) << "Hoy a las 14:30";
        // Only 23 hours have passed, so the text still says today although the date has changed:
        // elapsed time decides, not the calendar day.
        QTest::newRow("23 h later, next calendar day")
            << QDateTime(day.addDays(1), QTime(13, 30)) << "Hoy a las 14:30";
        QTest::newRow("yesterday") << QDateTime(day.addDays(1), QTime(15, 0)) << "Ayer a las 14:30";
        QTest::newRow("six days") << QDateTime(day.addDays(6), QTime(15, 0))
                                  << QString::fromUtf8("miércoles 5 de marzo a las 14:30");
        // At six days the weekday is named; from seven days on, the year takes its place.
        QTest::newRow("seven days")
            << QDateTime(day.addDays(7), QTime(15, 0)) << "5 de marzo de 2025 a las 14:30";
        QTest::newRow("minutes ahead") << QDateTime(day, QTime(14, 20)) << "Hoy a las 14:30";
        // Now is 48.5 hours before the moment, so the weekday form serves future moments too.
        QTest::newRow("two days ahead") << QDateTime(day.addDays(-2), QTime(14, 0))
                                        << QString::fromUtf8("miércoles 5 de marzo a las 14:30");
    }

    void texts()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(relativeDateTimeText(QDateTime(QDate(2025, 3, 5), QTime(14, 30)), now), expected);
    }
};

QTEST_GUILESS_MAIN(TestRelativeDateText)
#include "tst_relative_date_text.moc"
