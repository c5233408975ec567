/*
 * Checks a list of callbacks through add(), notify() and remove(): call order, removal by handle,
 * what a throwing callback does to those after it, callbacks tied to a QObject, and changes made
 * from inside a callback. Each list test builds its own list and has the callbacks write to local
 * variables, which are compared once notify() is over. The last test is about something else, the
 * rounding of microseconds to milliseconds in Timestamp.
 */
#include "base/listener_list.h"
#include "base/timestamp.h"
#include "support/test_kit.h"
#include "support/log_sink.h"

#include <QObject>
#include <QTest>
#include <stdexcept>

class TestListenerList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notifiesInOrderAndRemovesByHandle()
    {
        ListenerList<int> list;
        QList<int> calls;
        list.add([&](int v) { calls.append(v * 1); });
        const ListenerHandle second = list.add([&](int v) { calls.append(v * 10); });
        list.add([&](int v) { calls.append(v * 100); });
        list.notify(2);
        QCOMPARE(calls, (QList<int>{2, 20, 200}));
        QVERIFY(list.remove(second));
        // The handle is spent after the first removal, so a repeat returns false and leaves the
        // other two listeners in place.
        QVERIFY(!list.remove(second));
        calls.clear();
        list.notify(1);
        QCOMPARE(calls, (QList<int>{1, 100}));
    }

    void unguardedThrowStopsTheRest()
    {
        ListenerList<> list;
        int after = 0;
        list.add([] { throw std::runtime_error("boom"); });
        list.add([&] { ++after; });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.notify());
        QCOMPARE(after, 0);
    }

    void guardedThrowIsLoggedAndTheRestRun()
    {
        // The "<error>" in the text gives way to what() of the exception, so the logged line ends
        // in "boom".
        ListenerList<QString> list(true, QStringLiteral("⚠️ [T] fallo: <error>"));
        LogCapture capture;
        QStringList &logged = capture.lines();
        int after = 0;
        list.add([](const QString &) { throw std::runtime_error("boom"); });
        list.add([&](const QString &) { ++after; });
        list.notify(QStringLiteral("x"));
        Log::setSink({});
        Log::setEnabled(false);
        QCOMPARE(after, 1);
        QCOMPARE(logged, QStringList{QStringLiteral("⚠️ [T] fallo: boom")});
    }

    void callbackOfDestroyedContextIsNeverCalled()
    {
        ListenerList<int> list;
        int calls = 0;
        auto *owner = new QObject;
        list.add(owner, [&](int) { ++calls; });
        list.notify(1);
        delete owner;
        list.notify(1);
        QCOMPARE(calls, 1);
        QCOMPARE(list.size(), 0);
    }

    void listenersMayChangeTheListWhileNotified()
    {
        ListenerList<> list;
        int late = 0;
        // Declared before add() because the callback captures it by reference; by the time
        // notify() runs the callback, it holds the real handle.
        ListenerHandle self = 0;
        self = list.add([&] {
            list.remove(self);
            list.add([&] { ++late; });
        });
        list.notify(); // walks the list as it was
        QCOMPARE(late, 0);
        list.notify();
        QCOMPARE(late, 1);
    }

    void timestampMillisFloor_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<qint64>("millis");
        QTest::newRow("positive") << qint64(1700000000123456) << qint64(1700000000123);
        // -1 µs is -0.001 ms, which floors to -1; plain integer division would truncate to 0.
        QTest::newRow("minus one micro") << qint64(-1) << qint64(-1);
        QTest::newRow("minus exact") << qint64(-2000) << qint64(-2);
        QTest::newRow("zero") << qint64(0) << qint64(0);
    }
    void timestampMillisFloor()
    {
        QFETCH(qint64, micros);
        QFETCH(qint64, millis);
        QCOMPARE(Timestamp::fromMicros(micros).millis(), millis);
    }
};

QTEST_GUILESS_MAIN(TestListenerList)
#include "tst_listener_list.moc"
