// Local dates and times of messages, worked out without a zone look-up per message, agree with
// Qt's local time on every minute around the daylight-saving changes and the turn of the day.
// Server time stamps read without a QDateTime agree with Qt's ISO reading, valid or not.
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

    void isoTextMatchesQt_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t :
             {"2027-01-02T00:15:42.123Z", "2027-01-02T00:15:42Z", "1970-01-01T00:00:00.000Z",
              "1969-12-31T23:59:59.999Z", "2024-02-29T12:00:00.500Z", "2000-02-29T23:59:59Z",
              "2100-12-31T23:59:59.001Z", "0001-01-01T00:00:00.000Z",
              // Out of range or another form: Qt decides.
              "2023-02-29T12:00:00.000Z", "2027-13-01T00:00:00.000Z", "2027-04-31T00:00:00Z",
              "2027-01-02T24:00:00.000Z", "2027-01-02T23:60:00.000Z", "2027-01-02T23:59:60.000Z",
              "2027-01-02T00:15:42.1234Z", "2027-01-02T00:15:42.12Z", "2027-01-02 00:15:42.123Z",
              "2027-01-02T00:15:42.123+02:00", "2027-01-02T00:15:4x.123Z", "0000-01-01T00:00:00Z",
              "+027-01-02T00:15:42.123Z", "", "garbage"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }

    void isoTextMatchesQt()
    {
        QFETCH(QString, text);
        const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
        const std::optional<Timestamp> ours = Timestamp::fromIsoText(text);
        QCOMPARE(ours.has_value(), qt.isValid());
        if (ours)
            QCOMPARE(ours->millis(), qt.toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
