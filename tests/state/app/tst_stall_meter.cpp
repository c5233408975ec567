// The stall meter: how late its own timer comes is how long the event loop was busy; the late
// ticks go to the debug log, and the meter stays off while the log is off.
#include "state/app/stall_meter.h"
#include "support/test_kit.h"

#include <QTest>

class TestStallMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsLateTicks_data()
    {
        QTest::addColumn<QList<qint64>>("ticks");
        QTest::addColumn<QList<int>>("lateness");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("longest");
        // Interval 10 ms, report from 20 ms.
        QTest::newRow("on time") << QList<qint64>{0, 10, 20, 31}
                                 << QList<int>{0, 0, 0, 1} << QStringList() << 1;
        QTest::newRow("one stall")
            << QList<qint64>{100, 110, 245, 255} << QList<int>{0, 0, 125, 0}
            << QStringList{QStringLiteral("se retrasó 125 ms (máximo 125 ms)")} << 125;
        QTest::newRow("just under and at the threshold")
            << QList<qint64>{0, 29, 59} << QList<int>{0, 19, 20}
            << QStringList{QStringLiteral("se retrasó 20 ms (máximo 20 ms)")} << 20;
        QTest::newRow("the longest stays")
            << QList<qint64>{0, 80, 120} << QList<int>{0, 70, 30}
            << QStringList{QStringLiteral("se retrasó 70 ms (máximo 70 ms)"),
                           QStringLiteral("se retrasó 30 ms (máximo 70 ms)")}
            << 70;
        QTest::newRow("a timer that comes early") << QList<qint64>{0, 4} << QList<int>{0, 0}
                                                  << QStringList() << 0;
    }

    void reportsLateTicks()
    {
        QFETCH(QList<qint64>, ticks);
        QFETCH(QList<int>, lateness);
        QFETCH(QStringList, logged);
        QFETCH(int, longest);
        LogCapture log;
        StallMeter meter(StallMeter::Timings{10, 20});
        QList<int> seen;
        for (qint64 t : ticks)
            seen.append(meter.tick(t));
        QCOMPARE(seen, lateness);
        QCOMPARE(meter.longestMs(), longest);
        const QStringList lines = log.matching(QStringLiteral("[StallMeter]"));
        QCOMPARE(lines.size(), logged.size());
        for (qsizetype i = 0; i < logged.size(); ++i)
            QVERIFY2(lines[i].contains(logged[i]), qPrintable(lines[i]));
    }

    // On a real loop: a handler that blocks the loop shows up as one late tick.
    void measuresABlockedLoop()
    {
        LogCapture log;
        StallMeter meter(StallMeter::Timings{5, 100});
        meter.start();
        QTest::qWait(30);
        QTest::qSleep(250);
        QTRY_VERIFY(!log.matching(QStringLiteral("[StallMeter]")).isEmpty());
        QVERIFY2(meter.longestMs() >= 240, qPrintable(QString::number(meter.longestMs())));
    }

    void offWhileTheLogIsOff()
    {
        Log::setEnabled(false);
        StallMeter meter(StallMeter::Timings{5, 1});
        meter.start();
        QTest::qSleep(50);
        QTest::qWait(30);
        QCOMPARE(meter.longestMs(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStallMeter)
#include "tst_stall_meter.moc"
