// The stall meter: a stretch of work runs from the first event the loop delivers after a wait
// to its next wait; the long stretches go to the debug log, and the meter stays off while the
// log is off.
#include "state/app/stall_meter.h"
#include "support/test_kit.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

class TestStallMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsLongStretches_data()
    {
        // Each step: +t the loop delivers an event at t, -t it goes back to wait at t.
        QTest::addColumn<QList<qint64>>("steps");
        QTest::addColumn<QList<int>>("stretches");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("longest");
        // Report from 20 ms.
        QTest::newRow("short passes") << QList<qint64>{+1, -3, +10, -11, +30, -31}
                                      << QList<int>{2, 1, 1} << QStringList() << 2;
        QTest::newRow("one stall")
            << QList<qint64>{+100, -101, +110, -235, +245, -246} << QList<int>{1, 125, 1}
            << QStringList{QStringLiteral("se retrasó 125 ms (máximo 125 ms)")} << 125;
        QTest::newRow("just under and at the threshold")
            << QList<qint64>{+1, -20, +30, -50} << QList<int>{19, 20}
            << QStringList{QStringLiteral("se retrasó 20 ms (máximo 20 ms)")} << 20;
        QTest::newRow("the longest stays")
            << QList<qint64>{+1, -71, +80, -110} << QList<int>{70, 30}
            << QStringList{QStringLiteral("se retrasó 70 ms (máximo 70 ms)"),
                           QStringLiteral("se retrasó 30 ms (máximo 70 ms)")}
            << 70;
        // Later events of one pass do not move its start; a wait with nothing done is no stretch.
        QTest::newRow("many events in one pass")
            << QList<qint64>{+1, +10, +20, -41, -60} << QList<int>{40, 0}
            << QStringList{QStringLiteral("se retrasó 40 ms (máximo 40 ms)")} << 40;
        QTest::newRow("waits without work") << QList<qint64>{-5, -500} << QList<int>{0, 0}
                                            << QStringList() << 0;
    }

    void reportsLongStretches()
    {
        QFETCH(QList<qint64>, steps);
        QFETCH(QList<int>, stretches);
        QFETCH(QStringList, logged);
        QFETCH(int, longest);
        LogCapture log;
        StallMeter meter(StallMeter::Timings{20});
        QList<int> seen;
        for (qint64 step : steps) {
            if (step > 0)
                meter.busyAt(step);
            else
                seen.append(meter.idleAt(-step));
        }
        QCOMPARE(seen, stretches);
        QCOMPARE(meter.longestMs(), longest);
        const QStringList lines = log.matching(QStringLiteral("[StallMeter]"));
        QCOMPARE(lines.size(), logged.size());
        for (qsizetype i = 0; i < logged.size(); ++i)
            QVERIFY2(lines[i].contains(logged[i]), qPrintable(lines[i]));
    }

    // On a real loop: a handler that blocks the loop shows up as one stretch that long, and an
    // idle loop as none.
    void measuresABlockedLoop()
    {
        LogCapture log;
        StallMeter meter(StallMeter::Timings{100});
        meter.start();
        // The wait is not work.
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        QVERIFY2(meter.longestMs() < 500, qPrintable(QString::number(meter.longestMs())));
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTest::qSleep(250);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        QTRY_VERIFY(!log.matching(QStringLiteral("[StallMeter]")).isEmpty());
        QVERIFY2(meter.longestMs() >= 240, qPrintable(QString::number(meter.longestMs())));
    }

    void offWhileTheLogIsOff()
    {
        Log::setEnabled(false);
        StallMeter meter(StallMeter::Timings{1});
        meter.start();
        QTimer::singleShot(0, this, [] { QTest::qSleep(50); });
        QTest::qWait(30);
        QCOMPARE(meter.longestMs(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStallMeter)
#include "tst_stall_meter.moc"
