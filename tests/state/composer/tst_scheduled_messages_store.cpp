// Scheduled messages under "scheduled_messages": the stored form, restarts, removal with its
// timer, bad entries skipped, and ids that do not collide.
#include "state/app/preference_store.h"
#include "state/composer/scheduled_messages_store.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <memory>

// QCOMPARE finds this overload through the type's namespace and prints failing messages with it,
// so it has to stay outside the unnamed namespace. The bytes are copied because the array is a
// temporary, and Qt Test frees the copy.
char *toString(const ScheduledMessage &m)
{
    return qstrdup(ScheduledMessage::toJsonArray({m}).constData());
}

namespace {

using namespace std::chrono_literals;

const QString kKey = QStringLiteral("scheduled_messages");

// A one-off message. Its time ends in 999 µs on purpose: the stored form keeps whole milliseconds,
// so a test that reads it back must expect ...123 and not ...124.
ScheduledMessage once(const QString &id = QStringLiteral("scheduled_1700000000_a"))
{
    ScheduledMessage m;
    m.id = id;
    m.channel = QStringLiteral("#sala");
    m.message = QStringLiteral("buenos días ☀️ \"a todos\"");
    m.scheduledTime = Timestamp::fromMicros(1'700'000'000'123'999);
    return m;
}

// Shares text and time with once() but has its own id, so both can be in one store. wholeSeconds()
// drops the 999 ms and leaves 5400 s.
ScheduledMessage recurring()
{
    ScheduledMessage m = once(QStringLiteral("scheduled_1700000001_b"));
    m.channel = QStringLiteral("bea");
    m.isRecurring = true;
    m.recurrenceInterval = ScheduledMessage::wholeSeconds(90min + 999ms);
    m.maxRecurrences = 3;
    m.currentRecurrences = 1;
    return m;
}

} // namespace

// Covers the two layers of the stored list: ScheduledMessage with its JSON form, and
// ScheduledMessagesStore, which keeps that JSON in one string preference. Each test that needs a
// store makes its own TempHome first, then the preferences, then the store, so nothing is shared
// and they are destroyed in reverse.
class TestScheduledMessagesStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedFormHasTheKeysInOrder_data()
    {
        QTest::addColumn<ScheduledMessage>("message");
        QTest::addColumn<QByteArray>("json");
        // Compared byte for byte, so the order of the keys counts, and unset optional values must
        // be written as null instead of being left out. Accents and emoji stay as plain UTF-8.
        QTest::newRow("once") << once()
                              << QByteArray(
                                     "{\"id\":\"scheduled_1700000000_a\",\"channel\":\"#sala\","
                                     "\"message\":\"buenos días ☀️ \\\"a todos\\\"\","
                                     "\"scheduledTime\":1700000000123,\"isRecurring\":false,"
                                     "\"recurrenceInterval\":null,\"maxRecurrences\":null,"
                                     "\"currentRecurrences\":0}");
        QTest::newRow("every 90 minutes")
            << recurring()
            << QByteArray("{\"id\":\"scheduled_1700000001_b\",\"channel\":\"bea\","
                          "\"message\":\"buenos días ☀️ \\\"a todos\\\"\","
                          "\"scheduledTime\":1700000000123,\"isRecurring\":true,"
                          "\"recurrenceInterval\":5400,\"maxRecurrences\":3,"
                          "\"currentRecurrences\":1}");
        ScheduledMessage control = once();
        control.message = QStringLiteral("\x02negrita\x02\n\\");
        QTest::newRow("control characters")
            << control
            << QByteArray("{\"id\":\"scheduled_1700000000_a\",\"channel\":\"#sala\","
                          "\"message\":\"\\u0002negrita\\u0002\\u000a\\\\\","
                          "\"scheduledTime\":1700000000123,\"isRecurring\":false,"
                          "\"recurrenceInterval\":null,\"maxRecurrences\":null,"
                          "\"currentRecurrences\":0}");
    }
    void storedFormHasTheKeysInOrder()
    {
        QFETCH(ScheduledMessage, message);
        QFETCH(QByteArray, json);
        QByteArray out;
        message.writeJson(out);
        QCOMPARE(out, json);
        // Both forms decode to the same message, times at millisecond precision.
        ScheduledMessage expected = message;
        // The microseconds are lost in the JSON, so the expected message has to lose them too.
        expected.scheduledTime = Timestamp::fromMillis(message.scheduledTime.millis());
        QCOMPARE(ScheduledMessage::fromJson(QJsonDocument::fromJson(out).object()), expected);
        QCOMPARE(ScheduledMessage::fromJson(message.toJson()), expected);
    }

    void messagesSurviveARestart()
    {
        TempHome home;
        QString addedId;
        {
            PreferenceStore prefs;
            prefs.load();
            ScheduledMessagesStore store(prefs);
            store.load();
            QVERIFY(store.messages().isEmpty()); // no key yet
            // An empty id asks add() to make one, which it returns; recurring() brings its own.
            ScheduledMessage fresh = once(QString());
            addedId = store.add(fresh);
            store.add(recurring());
        }
        // There is no explicit flush, so the list must have been written by the time the first
        // PreferenceStore is gone.
        PreferenceStore prefs;
        prefs.load();
        ScheduledMessagesStore store(prefs);
        store.load();
        QCOMPARE(store.messages().size(), 2);
        QCOMPARE(store.messages().at(0).id, addedId);
        QVERIFY(addedId.startsWith(QLatin1String("scheduled_")));
        QCOMPARE(store.messages().at(1).recurrenceInterval, std::optional(5400s));
        QCOMPARE(store.messages().at(1).maxRecurrences, std::optional(3));
    }

    void removeCancelsTheTimer()
    {
        TempHome home;
        PreferenceStore prefs;
        ScheduledMessagesStore store(prefs);
        store.add(once());
        store.add(recurring());
        auto timer = std::make_unique<QTimer>();
        timer->start(60'000);
        // Taken before the move, which empties the unique_ptr. A QPointer turns null when the
        // timer is deleted, so it shows later whether the store let go of it.
        const QPointer<QTimer> armed = timer.get();
        store.setTimer(once().id, std::move(timer));
        QCOMPARE(store.timer(once().id), armed.data());

        const QString before = prefs.getString(kKey);
        // A failed removal must leave the stored text and the armed timer of the other message as
        // they were.
        QVERIFY(!store.remove(QStringLiteral("no existe")));
        QCOMPARE(prefs.getString(kKey), before);
        QVERIFY(armed && armed->isActive());

        QVERIFY(store.remove(once().id));
        // Accepts a timer deleted at once as well as one stopped and left for deleteLater().
        QVERIFY(!armed || !armed->isActive());
        // No event loop runs in this test, so deferred deletions are carried out by hand before
        // checking that the timer is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!armed);
        QCOMPARE(store.timer(once().id), nullptr);
        QCOMPARE(store.messages(), QList<ScheduledMessage>{recurring()});
        const QJsonArray stored = QJsonDocument::fromJson(prefs.getString(kKey).toUtf8()).array();
        QCOMPARE(stored.size(), 1);
    }

    void updateReplacesById()
    {
        TempHome home;
        PreferenceStore prefs;
        ScheduledMessagesStore store(prefs);
        store.add(recurring());
        ScheduledMessage next = recurring();
        next.currentRecurrences = 2;
        QVERIFY(store.update(next));
        // An unknown id is refused and not added, which the single message read back below
        // confirms.
        QVERIFY(!store.update(once(QStringLiteral("otro"))));
        // A second store on the same preferences sees the change without a flush.
        ScheduledMessagesStore reread(prefs);
        reread.load();
        next.scheduledTime = Timestamp::fromMillis(next.scheduledTime.millis());
        QCOMPARE(reread.messages(), QList<ScheduledMessage>{next});
    }

    void badEntriesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("number") << QByteArray("7");
        QTest::newRow("no id") << QByteArray(
            "{\"channel\":\"#a\",\"message\":\"x\",\"scheduledTime\":1}");
        QTest::newRow("text time") << QByteArray(
            "{\"id\":\"s\",\"channel\":\"#a\",\"message\":\"x\",\"scheduledTime\":\"mañana\"}");
        // The interval must be a whole number of seconds; 1.5 drops the whole entry instead of
        // being rounded.
        QTest::newRow("fractional interval")
            << QByteArray("{\"id\":\"s\",\"channel\":\"#a\",\"message\":\"x\",\"scheduledTime\":1,"
                          "\"isRecurring\":true,\"recurrenceInterval\":1.5}");
        QTest::newRow("negative count")
            << QByteArray("{\"id\":\"s\",\"channel\":\"#a\",\"message\":\"x\",\"scheduledTime\":1,"
                          "\"currentRecurrences\":-1}");
    }
    void badEntriesAreSkipped()
    {
        QFETCH(QByteArray, bad);
        TempHome home;
        PreferenceStore prefs;
        QByteArray good1;
        once().writeJson(good1);
        QByteArray good2;
        recurring().writeJson(good2);
        // The bad entry sits between two good ones, so skipping it must neither stop the reading
        // nor lose what came before.
        prefs.setString(kKey, QString::fromUtf8('[' + good1 + ',' + bad + ',' + good2 + ']'));
        ScheduledMessagesStore store(prefs);
        store.load();
        ScheduledMessage first = once();
        first.scheduledTime = Timestamp::fromMillis(first.scheduledTime.millis());
        ScheduledMessage second = recurring();
        second.scheduledTime = first.scheduledTime;
        QCOMPARE(store.messages(), (QList<ScheduledMessage>{first, second}));
    }

    void aDamagedListLeavesWhatWasLoaded()
    {
        TempHome home;
        PreferenceStore prefs;
        ScheduledMessagesStore store(prefs);
        store.add(once());
        // Text that is not JSON at all; further down, valid JSON that is an object and not a list.
        // In both cases load() keeps the message already in memory instead of emptying the list.
        prefs.setString(kKey, QStringLiteral("[{\"id\":"));
        store.load();
        QCOMPARE(store.messages().size(), 1);
        prefs.setString(kKey, QStringLiteral("{}"));
        store.load();
        QCOMPARE(store.messages().size(), 1);
    }

    void idsDoNotCollide()
    {
        // One fixed time for all ids, so only the part after the seconds can tell them apart. The
        // 999 ms also show that the seconds are cut, not rounded up to 1700000001.
        const Timestamp now = Timestamp::fromMillis(1'700'000'000'999);
        QSet<QString> ids;
        for (int i = 0; i < 2000; ++i) {
            const QString id = ScheduledMessage::newId(now);
            QVERIFY(id.startsWith(QLatin1String("scheduled_1700000000_")));
            ids.insert(id);
        }
        // A set keeps equal ids once, so a single collision would make it smaller than 2000.
        QCOMPARE(ids.size(), 2000);
    }
};

QTEST_GUILESS_MAIN(TestScheduledMessagesStore)
#include "tst_scheduled_messages_store.moc"
