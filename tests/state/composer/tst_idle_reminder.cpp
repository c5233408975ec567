// The quiet-while reminder: it comes after the idle time, again while the user stays silent,
// later when restarted by a send, and never while stopped.
#include "state/composer/idle_reminder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestIdleReminder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remindsAndRepeats()
    {
        QCOMPARE(IdleReminder::kDefaultIdle, std::chrono::milliseconds(15min));
        IdleReminder r(150ms);
        QSignalSpy spy(&r, &IdleReminder::remind);
        QElapsedTimer t;
        t.start();
        r.restart();
        QVERIFY(spy.wait(2000));
        // The 10 ms of slack allows for a timer that fires a little early, as Qt's coarse timers
        // may.
        QVERIFY(t.elapsed() >= 140);
        // No restart comes between the two waits, so the second reminder has to come from the
        // repetition itself.
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 2);
        QVERIFY(r.isRunning());
    }

    void aSendPutsItOff()
    {
        IdleReminder r(300ms);
        QSignalSpy spy(&r, &IdleReminder::remind);
        r.restart();
        QTest::qWait(200);
        // By the check below 400 ms have passed, more than the 300 of the idle time, but just 200
        // since this restart. Without it the reminder would already have come.
        r.restart();
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(1000));
    }

    void stoppedSaysNothing()
    {
        IdleReminder r(100ms);
        QSignalSpy spy(&r, &IdleReminder::remind);
        r.restart();
        r.stop();
        QTest::qWait(300);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!r.isRunning());
    }
};

// Timers need an event loop, so a core application is created here.
QTEST_GUILESS_MAIN(TestIdleReminder)
#include "tst_idle_reminder.moc"
