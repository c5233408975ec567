/*
 * Checks the two ways a SystemLifecycle notices a wake, logind's D-Bus signals and a jump between
 * two clocks, and that a shutdown signal asks for exit. Signals travel over a private bus from a
 * connection that owns logind's name or from one that does not. A test builds its object on the
 * shared "lifecycle" connection, moves FakeClocks by hand, sends events or calls checkClockJump,
 * and compares spy counts. The marker counter listens on that same connection, so sendFrom returns
 * true after the earlier signals were handled.
 */
#include "base/log.h"
#include "platform/system_lifecycle.h"
#include "support/private_session_bus.h"
#include "support/test_kit.h"
#include "support/log_sink.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Owning this name is what makes a sender count as logind. The impostor uses the same path,
// interface and members without owning it, and is ignored.
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kMarkerPath = QStringLiteral("/org/tertulix/test");
const QString kMarkerInterface = QStringLiteral("org.tertulix.Test");

// Two millisecond clocks, one that runs on during sleep and one that stops. The time slept is the
// difference between their advances: tick(5'000, 36'000) means 31 s asleep.
struct FakeClocks
{
    qint64 withSleep = 1'000'000;
    qint64 awake = 500;
    void tick(qint64 awakeMs, qint64 withSleepMs)
    {
        awake += awakeMs;
        withSleep += withSleepMs;
    }
    // The lambdas hold this, so the FakeClocks must stay where it is and outlive the
    // SystemLifecycle; the tests declare it first. Both entries have the same form, so swapping
    // their order would compile and turn the drift around.
    LifecycleClocks clocks()
    {
        return {[this] { return withSleep; }, [this] { return awake; }};
    }
};

LifecycleTimings testTimings()
{
    LifecycleTimings t;
    t.clockCheckMs = 3'600'000; // the tests run the check themselves
    return t;
}

} // namespace

// Counts a marker signal sent after the signals under test: the bus keeps one sender's messages
// in order, so once the marker is here the earlier ones have been handled.
class MarkerCounter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public Q_SLOTS:
    void hit() { ++count; }
};

class TestSystemLifecycle : public QObject
{
    Q_OBJECT
private:
    PrivateSessionBus m_bus;
    QString m_address;

    // Qt keeps connections by name: the first call opens one and later calls with that name return
    // the same one. This is how the lifecycle objects and the marker share a connection.
    QDBusConnection connection(const QString &name)
    {
        return QDBusConnection::connectToBus(m_address, name);
    }

    // Sends "sleep:false", "shutdown:true", ... from one connection, then the marker, and waits
    // until the marker has arrived on the lifecycle's connection.
    bool sendFrom(const QString &sender, const QStringList &events)
    {
        QDBusConnection from = connection(sender);
        for (const QString &event : events) {
            // "sleep:false" becomes PrepareForSleep with false. A first part other than "sleep" is
            // sent as PrepareForShutdown.
            const QStringList parts = event.split(u':');
            const QString member = parts[0] == QLatin1String("sleep")
                                       ? QStringLiteral("PrepareForSleep")
                                       : QStringLiteral("PrepareForShutdown");
            QDBusMessage signal = QDBusMessage::createSignal(kLogindPath, kLogindManager, member);
            signal << (parts[1] == QLatin1String("true"));
            if (!from.send(signal))
                return false;
        }
        // The counter is never reset between tests, so the wait compares with its value just
        // before the marker is sent.
        const int before = m_marker.count;
        if (!from.send(QDBusMessage::createSignal(kMarkerPath, kMarkerInterface,
                                                  QStringLiteral("Marker"))))
            return false;
        // qWaitFor runs the event loop, which delivers the signals, and returns false if the
        // marker does not come within its time limit.
        return QTest::qWaitFor([&] { return m_marker.count > before; });
    }

    MarkerCounter m_marker;

private Q_SLOTS:
    void initTestCase()
    {
        m_address = m_bus.start();
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon did not start");
        QVERIFY(connection(QStringLiteral("lifecycle")).isConnected());
        QDBusConnection logind = connection(QStringLiteral("logind"));
        QVERIFY(logind.isConnected());
        QVERIFY(logind.registerService(kLogindService));
        QVERIFY(connection(QStringLiteral("impostor")).isConnected());
        // The empty sender accepts the marker from anyone, since the impostor row depends on it
        // too. Without it, that row could not tell an ignored signal from one still on its way.
        QVERIFY(connection(QStringLiteral("lifecycle"))
                    .connect(QString(), kMarkerPath, kMarkerInterface, QStringLiteral("Marker"),
                             &m_marker, SLOT(hit())));
    }

    void cleanupTestCase()
    {
        for (const char *name : {"lifecycle", "logind", "impostor"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    void logindSignals_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("resumed");
        QTest::addColumn<int>("exits");

        const QString logind = QStringLiteral("logind");
        QTest::newRow("woke up") << logind << QStringList{QStringLiteral("sleep:false")} << 1 << 0;
        QTest::newRow("going to sleep")
            << logind << QStringList{QStringLiteral("sleep:true")} << 0 << 0;
        // sleep:true is not a wake, so the pair gives one resume and not two.
        QTest::newRow("sleep then wake")
            << logind << QStringList{QStringLiteral("sleep:true"), QStringLiteral("sleep:false")}
            << 1 << 0;
        QTest::newRow("shutdown") << logind << QStringList{QStringLiteral("shutdown:true")} << 0
                                  << 1;
        QTest::newRow("shutdown cancelled")
            << logind << QStringList{QStringLiteral("shutdown:false")} << 0 << 0;
        QTest::newRow("sender that is not logind")
            << QStringLiteral("impostor")
            << QStringList{QStringLiteral("sleep:false"), QStringLiteral("shutdown:true")} << 0
            << 0;
    }

    void logindSignals()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, events);
        QFETCH(int, resumed);
        QFETCH(int, exits);

        FakeClocks clocks;
        // The clocks stand still in this test, so a resume counted here comes from the signal
        // alone.
        SystemLifecycle lifecycle(connection(QStringLiteral("lifecycle")), testTimings(),
                                  clocks.clocks());
        QVERIFY(lifecycle.listensToLogind());
        QSignalSpy resumedSpy(&lifecycle, &LifecycleSource::resumed);
        QSignalSpy exitSpy(&lifecycle, &LifecycleSource::exitRequested);

        QVERIFY(sendFrom(sender, events));
        QCOMPARE(resumedSpy.count(), resumed);
        QCOMPARE(exitSpy.count(), exits);
    }

    void clockCheck_data()
    {
        QTest::addColumn<qint64>("awakeMs");
        QTest::addColumn<qint64>("withSleepMs");
        QTest::addColumn<int>("resumed");

        QTest::newRow("normal tick") << qint64(5'000) << qint64(5'000) << 0;
        QTest::newRow("event loop stalled a minute") << qint64(60'000) << qint64(60'000) << 0;
        // The drift is 35'000 - 5'000 = 30'000 ms, which is not yet a sleep. The next row has
        // 31'000 ms and is one, so the limit itself is excluded.
        QTest::newRow("drift exactly at the threshold") << qint64(5'000) << qint64(35'000) << 0;
        QTest::newRow("slept 31 s") << qint64(5'000) << qint64(36'000) << 1;
        QTest::newRow("slept ten minutes") << qint64(5'000) << qint64(605'000) << 1;
        // The drift is negative, -3'605'000 ms, and must not pass for a sleep by its size alone.
        QTest::newRow("clock went back") << qint64(5'000) << qint64(-3'600'000) << 0;
    }

    // Without any bus: the clock check alone.
    void clockCheck()
    {
        QFETCH(qint64, awakeMs);
        QFETCH(qint64, withSleepMs);
        QFETCH(int, resumed);

        FakeClocks clocks;
        // A name that was never connected gives a disconnected QDBusConnection, so there is no
        // logind to listen to and the clocks have to suffice.
        SystemLifecycle lifecycle(QDBusConnection(QStringLiteral("never-connected")), testTimings(),
                                  clocks.clocks());
        QVERIFY(!lifecycle.listensToLogind());
        QSignalSpy spy(&lifecycle, &LifecycleSource::resumed);
        clocks.tick(awakeMs, withSleepMs);
        lifecycle.checkClockJump();
        QCOMPARE(spy.count(), resumed);
        // The next normal tick compares against the new sample, not the old one.
        clocks.tick(5'000, 5'000);
        lifecycle.checkClockJump();
        QCOMPARE(spy.count(), resumed);
    }

    void oneWakeSeenByLogindAndClockIsReportedOnce()
    {
        LogCapture capture;
        QStringList &logged = capture.lines();

        FakeClocks clocks;
        SystemLifecycle lifecycle(connection(QStringLiteral("lifecycle")), testTimings(),
                                  clocks.clocks());
        QSignalSpy spy(&lifecycle, &LifecycleSource::resumed);

        // logind first: the clock check must not see the same sleep again, even when it runs
        // after the duplicate window.
        clocks.tick(1'000, 600'000);
        // The clocks are 599 s apart at this point. The wake from logind also takes a new sample,
        // so the check after the next tick sees 15'000 against 15'000 and finds no drift.
        QVERIFY(sendFrom(QStringLiteral("logind"), {QStringLiteral("sleep:false")}));
        QCOMPARE(spy.count(), 1);
        clocks.tick(15'000, 15'000);
        lifecycle.checkClockJump();
        QCOMPARE(spy.count(), 1);

        // A later sleep, the clock check first: logind's late report is dropped.
        clocks.tick(5'000, 900'000);
        // The drift is 900'000 - 5'000 = 895'000 ms, the 895 s expected in the log further down.
        lifecycle.checkClockJump();
        QCOMPARE(spy.count(), 2);
        clocks.tick(2'000, 2'000);
        QVERIFY(sendFrom(QStringLiteral("logind"), {QStringLiteral("sleep:false")}));
        QCOMPARE(spy.count(), 2);

        // Past the duplicate window a wake counts again.
        clocks.tick(20'000, 20'000);
        // This comes 22 s after the wake found by the clocks (2 s + 20 s), while the dropped
        // report came after 2 s.
        QVERIFY(sendFrom(QStringLiteral("logind"), {QStringLiteral("sleep:false")}));
        QCOMPARE(spy.count(), 3);

        // Logging stops first, so no more lines can join the list while it is examined.
        Log::setSink({});
        Log::setEnabled(false);
        QVERIFY(logged.contains(QStringLiteral("💤 [Lifecycle] El sistema se reanudó (logind).")));
        QVERIFY(logged.contains(QStringLiteral("💤 [Lifecycle] El sistema se reanudó (salto de "
                                               "reloj de 895s).")));
        // The capture must hold nothing but lifecycle lines, so a message with another tag would
        // fail here.
        for (const QString &line : logged)
            QVERIFY2(line.startsWith(QStringLiteral("💤 [Lifecycle] ")), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestSystemLifecycle)
#include "tst_system_lifecycle.moc"
