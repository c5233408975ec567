// Scheduled messages going out: at their time, repeated while repetitions last and then gone
// from the store, missed ones after a restart, timers never armed more than an hour ahead and
// the wall clock deciding on expiry, and nothing sent once the service is gone.
#include "base/platform_sources.h"
#include "state/app/preference_store.h"
#include "state/composer/schedule_format.h"
#include "state/composer/scheduled_messages_service.h"
#include "state/composer/scheduled_messages_store.h"
#include "state/composer/scheduled_recheck.h"
#include "support/temp_home.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

using namespace std::chrono_literals;

// One call of the send callback. The defaulted comparison lets a test check target and text
// together with QCOMPARE.
struct Sent
{
    QString target;
    QString text;
    bool operator==(const Sent &) const = default;
};

// Takes milliseconds, so seconds, minutes and hours convert by themselves, and a negative duration
// gives a time in the past. The factor 1000 turns milliseconds into the microseconds of Timestamp.
Timestamp plus(Timestamp t, std::chrono::milliseconds d)
{
    return Timestamp::fromMicros(t.micros() + d.count() * 1000);
}

} // namespace

// Each test builds a ScheduledMessagesService on the shared m_store and reads the outcome from
// m_sent, the store and its timers. Some tests run on the real clock with short delays; the others
// pass fakeClock() and move m_now by hand, so hours and days pass without waiting. The service is
// a local of each test and so ends before cleanup() takes the store away.
class TestScheduledMessagesService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<ScheduledMessagesStore> m_store;
    QList<Sent> m_sent;
    Timestamp m_now = Timestamp::fromMillis(1'800'000'000'000);

    // The callback keeps a pointer to this object and appends to m_sent, in the order the service
    // sends.
    ScheduledMessagesService::Send recorder()
    {
        return [this](const QString &t, const QString &m) { m_sent.append({t, m}); };
    }
    // The clock reads m_now on every call, so assigning m_now moves the time of a service that
    // already exists. The other timings keep their defaults.
    ScheduledMessagesTimings fakeClock()
    {
        ScheduledMessagesTimings t;
        t.now = [this] { return m_now; };
        return t;
    }
    // The stored list as a new app would read it.
    QList<ScheduledMessage> reread()
    {
        // The new PreferenceStore below shares no memory with m_prefs, so pending changes must be
        // written first.
        m_prefs->flush();
        PreferenceStore prefs;
        prefs.load();
        ScheduledMessagesStore store(prefs);
        store.load();
        return store.messages();
    }

    // What the timer does when its interval is up, without waiting for it.
    static void expireNow(QTimer *t)
    {
        QSignalSpy fired(t, &QTimer::timeout);
        // Restarting with 0 replaces the armed interval, so the timer runs out on the next pass of
        // the event loop and whatever is connected to it runs as usual.
        t->start(0);
        QVERIFY(fired.wait(1000));
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no message, recorded send or clock
    // change carries over.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_prefs = std::make_unique<PreferenceStore>();
        m_prefs->load();
        m_store = std::make_unique<ScheduledMessagesStore>(*m_prefs);
        m_sent.clear();
        m_now = Timestamp::fromMillis(1'800'000'000'000);
    }

    void cleanup()
    {
        // Taken down in reverse order of creation: the store refers to *m_prefs, and the
        // preferences live in the temporary home.
        m_store.reset();
        m_prefs.reset();
        m_home.reset();
    }

    void intervalsRead_data()
    {
        QTest::addColumn<qint64>("seconds"); // -1: none
        QTest::addColumn<QString>("text");
        // Zero takes the singular, and no interval reads the same as one under a minute.
        QTest::newRow("none") << qint64(-1) << QStringLiteral("0 minuto");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("0 minuto");
        QTest::newRow("1 min") << qint64(60) << QStringLiteral("1 minuto");
        QTest::newRow("2 min") << qint64(120) << QStringLiteral("2 minutos");
        // The largest unit that fits is used and the rest is dropped: 5400 s is one and a half
        // hours and reads as one.
        QTest::newRow("90 min") << qint64(5400) << QStringLiteral("1 hora");
        QTest::newRow("12 h") << qint64(43200) << QStringLiteral("12 horas");
        QTest::newRow("a day and a half") << qint64(129600) << QStringLiteral("1 día");
        QTest::newRow("7 days") << qint64(604800) << QStringLiteral("7 días");
    }

    void intervalsRead()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ScheduleFormat::formatInterval(seconds < 0 ? std::nullopt
                                                            : std::optional<std::chrono::seconds>(
                                                                  std::chrono::seconds(seconds))),
                 text);
    }

    void offeredIntervalsAndLimits()
    {
        QStringList labels;
        for (const auto i : ScheduleFormat::offeredIntervals())
            labels << ScheduleFormat::formatInterval(i);
        QCOMPARE(labels, (QStringList{QStringLiteral("1 hora"), QStringLiteral("6 horas"),
                                      QStringLiteral("12 horas"), QStringLiteral("1 día"),
                                      QStringLiteral("7 días")}));
        // Spaces around the number are ignored; empty text and words give no limit instead of 0.
        QCOMPARE(ScheduleFormat::parseMaxRecurrences(QStringLiteral(" 2 ")), std::optional<int>(2));
        QCOMPARE(ScheduleFormat::parseMaxRecurrences(QString()), std::nullopt);
        QCOMPARE(ScheduleFormat::parseMaxRecurrences(QStringLiteral("dos")), std::nullopt);
    }

    // The maximum counts repetitions after the first send, so 2 means three sends, at about 200,
    // 1200 and 2200 ms.
    void aRecurringMessageGoesMaxPlusOneTimesThenLeaves()
    {
        ScheduledMessagesService service(*m_store, recorder());
        // Started before the time is worked out, so the elapsed check at the end can rely on 200
        // ms + 2 × 1 s as a minimum.
        QElapsedTimer clock;
        clock.start();
        const QString id = service.add(QStringLiteral("#sala"), QStringLiteral("¡recordad!"),
                                       plus(Timestamp::now(), 200ms), true, 1s, 2);
        QCOMPARE(service.messagesFor(QStringLiteral("#sala")).size(), 1);
        // Targets are matched with case.
        QVERIFY(service.messagesFor(QStringLiteral("#Sala")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 1, 2000);
        QCOMPARE(m_store->find(id)->currentRecurrences, 0 + 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 3, 5000);
        // The last send also removes the message, from memory and from the stored list.
        QVERIFY(!m_store->find(id));
        QVERIFY(reread().isEmpty());
        QCOMPARE(m_sent.first(), (Sent{QStringLiteral("#sala"), QStringLiteral("¡recordad!")}));
        // No fourth.
        QTest::qWait(1300);
        QCOMPARE(m_sent.size(), 3);
        QVERIFY(clock.elapsed() >= 2200);
    }

    void afterARestart()
    {
        const Timestamp now = Timestamp::now();
        ScheduledMessage future;
        future.channel = QStringLiteral("ana");
        future.message = QStringLiteral("a tiempo");
        future.scheduledTime = plus(now, 300ms);
        // The copies are made while the id is still empty, so add() gives each message its own.
        ScheduledMessage pastOnce = future;
        pastOnce.message = QStringLiteral("perdido");
        pastOnce.scheduledTime = plus(now, -60s);
        ScheduledMessage pastRepeat = pastOnce;
        pastRepeat.message = QStringLiteral("cada hora");
        pastRepeat.isRecurring = true;
        pastRepeat.recurrenceInterval = 1h;
        pastRepeat.currentRecurrences = 1;
        const QString f = m_store->add(future);
        const QString p = m_store->add(pastOnce);
        const QString r = m_store->add(pastRepeat);

        // The messages are already in the store, so it is the constructor that has to arm them or
        // move them on.
        ScheduledMessagesService service(*m_store, recorder());
        QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 1, 2000);
        QCOMPARE(m_sent.first(), (Sent{QStringLiteral("ana"), QStringLiteral("a tiempo")}));
        QVERIFY(!m_store->find(f));
        // The one-off stays listed without a timer; the recurring one moved on, uncounted.
        QVERIFY(m_store->find(p));
        QVERIFY(!m_store->timer(p));
        const ScheduledMessage *moved = m_store->find(r);
        QVERIFY(moved);
        QCOMPARE(moved->currentRecurrences, 1);
        // The missed time plus one interval is exactly now + 59 min, which fails this strict
        // comparison. The new time must therefore lie later than that, as it does when the hour is
        // counted from the restart.
        QVERIFY(moved->scheduledTime > plus(now, 59min));
        QVERIFY(m_store->timer(r));
        // Gives the two missed messages time to go out wrongly before the count is checked again.
        QTest::qWait(200);
        QCOMPARE(m_sent.size(), 1);
    }

    void timersReachAtMostAnHourAndTheClockDecides()
    {
        ScheduledMessagesService service(*m_store, recorder(), fakeClock());
        // 200 days are 17,280,000,000 ms, more than the int interval of a QTimer can hold, so the
        // wait has to be split.
        const QString id = service.add(QStringLiteral("#sala"), QStringLiteral("en 200 días"),
                                       plus(m_now, 200 * 24h), false, std::nullopt, std::nullopt);
        QTimer *t = m_store->timer(id);
        QVERIFY(t && t->isActive());
        QCOMPARE(t->interval(), 3'600'000);
        // An hour later the time has not come: armed again, nothing sent.
        m_now = plus(m_now, 1h);
        expireNow(t);
        QVERIFY(m_sent.isEmpty());
        // Asked for again, so the test does not depend on the service reusing the same QTimer.
        t = m_store->timer(id);
        QVERIFY(t && t->isActive());
        // expireNow() left the interval at 0, so a full hour here shows that the service armed the
        // timer again.
        QCOMPARE(t->interval(), 3'600'000);
        // The clock jumped past the time (a resume): the next expiry sends.
        m_now = plus(m_now, 200 * 24h);
        // Called directly, with no timer expiring. The send happens inside the call, as the count
        // is checked without returning to the event loop.
        service.recheck();
        QCOMPARE(m_sent.size(), 1);
        QVERIFY(!m_store->find(id));
    }

    // Of 90 minutes the first timer covers 60. When it runs out, 30 remain, which is below the
    // one-hour limit, so the timer is set to exactly that.
    void theLastStretchIsExact()
    {
        ScheduledMessagesService service(*m_store, recorder(), fakeClock());
        const QString id = service.add(QStringLiteral("#sala"), QStringLiteral("pronto"),
                                       plus(m_now, 90min), false, std::nullopt, std::nullopt);
        m_now = plus(m_now, 1h);
        expireNow(m_store->timer(id));
        QCOMPARE(m_store->timer(id)->interval(), 30 * 60 * 1000);
    }

    void cancelling()
    {
        ScheduledMessagesService service(*m_store, recorder(), fakeClock());
        const QString a = service.add(QStringLiteral("#sala"), QStringLiteral("uno"),
                                      plus(m_now, 1h), false, std::nullopt, std::nullopt);
        service.add(QStringLiteral("ana"), QStringLiteral("dos"), plus(m_now, 2h), true, 1h,
                    std::nullopt);
        // An unknown id returns false and leaves both messages alone.
        QVERIFY(!service.cancel(QStringLiteral("scheduled_0_nada")));
        QVERIFY(service.cancel(a));
        QVERIFY(!m_store->timer(a));
        // Cancelling reaches the stored list too, where only the message for ana remains.
        QCOMPARE(reread().size(), 1);
        service.cancelAll();
        QVERIFY(m_store->messages().isEmpty());
        QVERIFY(reread().isEmpty());
    }

    void nothingGoesOutOnceTheServiceIsGone()
    {
        QString id;
        {
            ScheduledMessagesService service(*m_store, recorder());
            // Due in 150 ms, but the scope closes right after, so the service is destroyed with
            // its timer still armed.
            id = service.add(QStringLiteral("#sala"), QStringLiteral("tarde"),
                             plus(Timestamp::now(), 150ms), false, std::nullopt, std::nullopt);
        }
        // The store outlives the service, so the timer has to be taken out of it while the message
        // stays.
        QVERIFY(!m_store->timer(id));
        QTest::qWait(400);
        QVERIFY(m_sent.isEmpty());
        // Still listed; its time passed unsent, so the next service lists it and sends nothing.
        QVERIFY(m_store->find(id));
        ScheduledMessagesService next(*m_store, recorder());
        QCOMPARE(m_sent.size(), 0);
    }

    // A wake, a reconnection or a clock set forward sends at once what the jump made due; a
    // lost connection or time simply passing does not.
    void recheckedWhenTheClockMayHaveMoved_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("sent");
        QTest::newRow("resume") << "resume" << 1;
        QTest::newRow("reconnect") << "reconnect" << 1;
        QTest::newRow("clock set forward") << "clock" << 1;
        QTest::newRow("disconnect") << "disconnect" << 0;
        QTest::newRow("a minute passing") << "minute" << 0;
    }
    void recheckedWhenTheClockMayHaveMoved()
    {
        QFETCH(QString, event);
        QFETCH(int, sent);
        LifecycleSource lifecycle;
        // Starts disconnected only in the reconnect row, so that set(true) there and set(false) in
        // the disconnect row are both real changes.
        ValueNotifier<bool> connected(event != QLatin1String("reconnect"));
        qint64 steady = 0;
        ScheduledMessagesService service(*m_store, recorder(), fakeClock());
        ScheduledRecheckTimings timings;
        // The two clocks are set apart so that checkClock() can compare them: 2 h of wall time
        // against 60 s of steady time is a jump, while 60 s on both is time passing.
        timings.wallMs = [this] { return m_now.millis(); };
        timings.steadyMs = [&steady] { return steady; };
        // Declared after the service it calls, and so destroyed before it.
        ScheduledRecheck recheck([&service] { service.recheck(); }, &lifecycle, &connected,
                                 timings);
        const QString id = service.add(QStringLiteral("#sala"), QStringLiteral("a las diez"),
                                       plus(m_now, 30min), false, std::nullopt, std::nullopt);
        QCOMPARE(m_store->timer(id)->interval(), 30 * 60 * 1000);
        // The machine slept two hours, or the clock was set: the timer has not run out.
        m_now = plus(m_now, event == QLatin1String("minute") ? 1min : 2h);
        steady += 60'000;
        if (event == QLatin1String("resume"))
            Q_EMIT lifecycle.resumed();
        else if (event == QLatin1String("reconnect"))
            connected.set(true);
        else if (event == QLatin1String("disconnect"))
            connected.set(false);
        else
            recheck.checkClock();
        // Checked without running the event loop, so the send must happen within the triggering
        // call and not through the 30-minute timer.
        QCOMPARE(int(m_sent.size()), sent);
        QCOMPARE(!m_store->find(id), sent == 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduledMessagesService)
#include "tst_scheduled_messages_service.moc"
