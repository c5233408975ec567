// Day labels of the separators: today, yesterday, the last week and older dates.
#include "state/messages/day_label.h"

#include <QTest>

class TestDayLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("label");
        const QDate today(2025, 6, 15); // a Sunday
        QTest::newRow("today") << today << today << QStringLiteral("Hoy");
        QTest::newRow("yesterday") << today.addDays(-1) << today << QStringLiteral("Ayer");
        QTest::newRow("two days") << today.addDays(-2) << today
                                  << QStringLiteral("viernes 13 de junio");
        QTest::newRow("six days") << today.addDays(-6) << today
                                  << QStringLiteral("lunes 9 de junio");
        QTest::newRow("seven days") << today.addDays(-7) << today << QStringLiteral("8 de junio");
        QTest::newRow("thirty days") << today.addDays(-30) << today << QStringLiteral("16 de mayo");
        QTest::newRow("last year")
            << today.addDays(-400) << today << QStringLiteral("11 de mayo de 2024");
        QTest::newRow("a Sunday") << QDate(2025, 6, 15) << QDate(2025, 6, 18)
                                  << QStringLiteral("domingo 15 de junio");
        QTest::newRow("future") << QDate(2026, 1, 2) << today
                                << QStringLiteral("2 de enero de 2026");
    }

    void namesTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, today);
        QFETCH(QString, label);
        QCOMPARE(DayLabels::dayLabel(date, today), label);
    }

    void countsCalendarDaysNotHours()
    {
        // 23:59 yesterday seen at 00:01 today.
        const QDateTime before(QDate(2025, 3, 9), QTime(23, 59));
        const QDateTime now(QDate(2025, 3, 10), QTime(0, 1));
        QCOMPARE(DayLabels::dayLabel(before, now), QStringLiteral("Ayer"));
    }
};

QTEST_APPLESS_MAIN(TestDayLabel)
#include "tst_day_label.moc"
