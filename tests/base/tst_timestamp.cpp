// Local dates and times of messages, worked out without a zone look-up per message, agree with
// Qt's local time on every minute around the daylight-saving changes and the turn of the day.
#include "base/timestamp.h"

#include <QTest>

class TestTimestamp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A zone with daylight saving; set before the first local conversion.
        qputenv("TZ", "Europe/Madrid");
    }

    void localDateAndTimeMatchQt_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("stepSeconds");
        const auto utc = [](int y, int m, int d, int h) {
            return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
        };
        QTest::newRow("spring forward") << utc(2026, 3, 28, 20) << 12 << 61;
        QTest::newRow("fall back") << utc(2026, 10, 24, 20) << 12 << 61;
        QTest::newRow("new year, local midnight") << utc(2026, 12, 31, 20) << 8 << 59;
        QTest::newRow("before 1970") << utc(1969, 12, 31, 18) << 12 << 307;
        QTest::newRow("a week, sparse") << utc(2027, 6, 1, 0) << 24 * 7 << 3541;
    }

    void localDateAndTimeMatchQt()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, hours);
        QFETCH(int, stepSeconds);
        const qint64 start = from.toMSecsSinceEpoch();
        for (qint64 ms = start; ms < start + qint64(hours) * 3'600'000;
             ms += qint64(stepSeconds) * 1000 + 7) {
            const Timestamp t = Timestamp::fromMillis(ms);
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            QCOMPARE(t.localDate(), local.date());
            QCOMPARE(t.localTimeText(), local.toString(QStringLiteral("HH:mm")));
        }
    }
};

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
