// Start-up: the container's order and wiring, the error guards that keep the app running, and
// the keep-alive entry's events.
#include "base/app_error.h"
#include "base/log.h"
#include "base/platform_sources.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/keep_alive_service.h"
#include "state/app/system_notifier.h"
#include "support/temp_home.h"
#include "support/log_sink.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {

// Records what the container asks of the platform.
class RecordingChannel : public NotificationChannel
{
public:
    // Keeps the calls in order, so a test can compare the sequence as well as the content.
    QStringList calls;
    // Starts as true, the value the start-up test does not want, so that its check passes only if
    // initialize really asked.
    bool preferencesLoadedAtInitialize = true;
    // Filled in by the test after the container exists, since the channel has to be created first.
    // When left empty, initialize skips the question.
    std::function<bool()> preferencesLoaded;

    QCoro::Task<> initialize() override
    {
        calls.append(QStringLiteral("initialize"));
        if (preferencesLoaded)
            preferencesLoadedAtInitialize = preferencesLoaded();
        co_return;
    }
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // error is therefore stored in the task and appears when the task is awaited, not at the call.
    // updateBadge is built the same way.
    QCoro::Task<> showNotification(std::optional<QString>, std::optional<QString>,
                                   std::optional<QString>) override
    {
        calls.append(QStringLiteral("show"));
        throw AppError(QStringLiteral("sin servidor"));
        co_return;
    }
    QCoro::Task<> updateBadge(int count) override
    {
        calls.append(QStringLiteral("badge %1").arg(count));
        throw AppError(QStringLiteral("sin dock"));
        co_return;
    }
};

class RecordingConnectivity : public ConnectivitySource
{
public:
    int starts = 0;
    bool start(QString *) override
    {
        ++starts;
        return true;
    }
};

// Plays the platform's side of the background service: what it is asked to do goes into the log as
// text, and send raises the events the platform would deliver.
class FakeServiceHandle : public BackgroundServiceHandle
{
public:
    explicit FakeServiceHandle(bool foreground)
        : m_foreground(foreground)
    {}
    bool hasForegroundMode() const override { return m_foreground; }
    QCoro::Task<> setForeground(bool on) override
    {
        // The bool is formatted as a number, which is why the tables expect "foreground 1".
        log.append(QStringLiteral("foreground %1").arg(on));
        co_return;
    }
    void setNotification(const QString &title, const QString &text) override
    {
        log.append(QStringLiteral("notification %1 / %2").arg(title, text));
    }
    void stopService() override { log.append(QStringLiteral("stop")); }

    // The payload is optional because an event without one and an event with an empty map have
    // different effects.
    void send(const QString &method, const std::optional<QVariantMap> &payload)
    {
        Q_EMIT eventReceived(method, payload);
    }

    QStringList log;

private:
    bool m_foreground;
};

// Redirects the global log for the lifetime of one object. The sink holds a pointer to that
// object, so it must not be copied or moved, and a second capture alive at the same time would
// take over the sink.
struct LogCapture
{
    QStringList lines;
    LogCapture()
    {
        Log::setEnabled(true);
        Log::setSink([this](const QString &line) { lines.append(line); });
    }
    ~LogCapture()
    {
        // The sink has to go before the list it writes to is destroyed, otherwise a later log line
        // would reach a dead object.
        Log::setSink({});
        Log::setEnabled(false);
    }
    bool contains(const QString &part) const
    {
        for (const QString &l : lines) {
            if (l.contains(part))
                return true;
        }
        return false;
    }
};

// Suspends before throwing, so the error arises later from the event loop, when the caller has
// already moved on.
QCoro::Task<> failLater()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw AppError(QStringLiteral("fallo en segundo plano"));
}

} // namespace

using OptMap = std::optional<QVariantMap>;

class TestAppStart : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Tests using this share one preferences file and one history directory inside the temporary
    // home. The platform parts stay at their defaults until the test fills them in.
    AppState::Options options()
    {
        AppState::Options o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/start.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        return o;
    }

private Q_SLOTS:
    void startRunsInOrderWithoutWaiting()
    {
        auto *channel = new RecordingChannel;
        auto *connectivity = new RecordingConnectivity;
        auto *lifecycle = new LifecycleSource;
        AppState::Options o = options();
        o.platform = {lifecycle, connectivity, channel, nullptr};
        int exits = 0;
        // The callback holds a reference to the counter, which is declared before the container
        // and so outlives it.
        o.onExitRequested = [&] { ++exits; };
        AppState state(std::move(o));
        // Can be set no earlier, as it needs the container, and no later, as start() runs
        // initialize.
        channel->preferencesLoaded = [&] { return state.preferencesLoaded(); };

        // No event loop runs between this call and the checks below, so queued work cannot have
        // happened yet. QTRY_VERIFY is the first to process events, and the preferences are read
        // then.
        state.start();
        // The notifications were initialised and the network watched before the preferences,
        // whose load was only queued, had been read.
        QCOMPARE(channel->calls, QStringList{QStringLiteral("initialize")});
        QVERIFY(!channel->preferencesLoadedAtInitialize);
        QCOMPARE(connectivity->starts, 1);
        QVERIFY(!state.preferencesLoaded());
        QTRY_VERIFY(state.preferencesLoaded());

        Q_EMIT lifecycle->exitRequested();
        QCOMPARE(exits, 1);

        state.start(); // once only
        QCOMPARE(connectivity->starts, 1);
        QCOMPARE(channel->calls.size(), 1);
    }

    void containerMakesEachPieceOnceAndOwnsThePlatform()
    {
        // A QPointer turns null when its object is destroyed, which lets the last line of the test
        // see that the container deleted the channel.
        QPointer<RecordingChannel> channel = new RecordingChannel;
        {
            AppState::Options o = options();
            o.platform.notifications = channel;
            AppState state(std::move(o));
            // Comparing addresses shows that repeated calls return the same object and not a new
            // one.
            QCOMPARE(&state.channels(), &state.channels());
            QCOMPARE(&state.irc(), &state.irc());
            QCOMPARE(&state.unseenCounts(), &state.unseenCounts());
            QCOMPARE(&state.messages(), &state.history().messages());
            // QCOMPARE needs both sides to have the same type, so the history is converted to the
            // interface pointer that the IRC service holds.
            QCOMPARE(state.irc().historyBackend(),
                     static_cast<IRCHistoryBackend *>(&state.history()));
            QCOMPARE(state.voiceRooms().rooms().size(), 0);
            QCOMPARE(state.credentials(), nullptr);
            // start() is not called in this test, so these are the values in force before any
            // preferences are read.
            QVERIFY(!state.privateAsNotice().value());
            QVERIFY(state.historyEnabled().value());

            // The system notifier swallows what the platform throws; the count stays.
            QCoro::waitFor(state.systemNotifier().show(QStringLiteral("hola")));
            // waitFor rethrows what a task throws, so an error escaping the notifier would fail
            // the test here. The fake does throw on updateBadge, and the count is still 1.
            QCoro::waitFor(state.systemNotifier().incrementBadge());
            QCOMPARE(state.systemNotifier().badgeCount(), 1);
            QCOMPARE(channel->calls,
                     (QStringList{QStringLiteral("show"), QStringLiteral("badge 1")}));
        }
        QVERIFY(channel.isNull()); // went with the container
    }

    void exceptionInAnEventHandlerIsLoggedAndTheAppGoesOn()
    {
        LogCapture log;
        bool after = false;
        // The exception leaves a timer handler and is caught by the guarded application created in
        // main. The second timer, due 5 ms later, fires only if the event loop survived.
        QTimer::singleShot(0, [] { throw AppError(QStringLiteral("botón roto")); });
        QTimer::singleShot(5, [&] { after = true; });
        QTRY_VERIFY(after);
        QVERIFY(log.contains(QStringLiteral("❌ [App] Error no capturado: botón roto")));
    }

    void detachedTaskErrorIsLogged()
    {
        LogCapture log;
        // The label given here is the tag that appears in brackets in the log line.
        StartUp::runDetached(failLater(), QStringLiteral("Prueba"));
        QTRY_VERIFY(
            log.contains(QStringLiteral("❌ [Prueba] Error no capturado: fallo en segundo plano")));
    }

    void qtWarningsReachTheDebugLog()
    {
        // The handler applies to the whole process, and nothing in this test removes it
        // afterwards.
        StartUp::installMessageHandler();
        LogCapture log;
        qWarning("aviso de Qt %d", 42);
        QVERIFY(log.contains(QStringLiteral("⚠️ [Qt] aviso de Qt 42")));
        // Debug messages are held back; the warning above is forwarded.
        qDebug("depuración");
        QVERIFY(!log.contains(QStringLiteral("depuración")));
    }

    void keepAliveEvents_data()
    {
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<QString>("method");
        QTest::addColumn<OptMap>("payload");
        QTest::addColumn<QStringList>("effects");

        // The log already holds this entry from onStart when the service has a foreground mode, so
        // it precedes the effects of the event.
        const QStringList started{QStringLiteral("foreground 1")};
        QTest::newRow("text only")
            << true << QStringLiteral("actualizar")
            << OptMap(QVariantMap{{QStringLiteral("texto"), QStringLiteral("Reconectando")}})
            << (started + QStringList{QStringLiteral("notification Parlanet / Reconectando")});
        QTest::newRow("both")
            << true << QStringLiteral("actualizar")
            << OptMap(QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Tertulix")},
                                  {QStringLiteral("texto"), QStringLiteral("3 sin leer")}})
            << (started + QStringList{QStringLiteral("notification Tertulix / 3 sin leer")});
        // Missing fields fall back one by one: without a title it is "Parlanet", without a text
        // "Conectado". An empty map thus still updates the notification, while the next row, with
        // no payload at all, does nothing.
        QTest::newRow("empty map")
            << true << QStringLiteral("actualizar") << OptMap(QVariantMap{})
            << (started + QStringList{QStringLiteral("notification Parlanet / Conectado")});
        QTest::newRow("no payload") << true << QStringLiteral("actualizar") << OptMap() << started;
        // Without a foreground mode there is no notification to change, so neither the start nor
        // the update leaves a trace.
        QTest::newRow("kind without a notification")
            << false << QStringLiteral("actualizar")
            << OptMap(QVariantMap{{QStringLiteral("texto"), QStringLiteral("x")}}) << QStringList{};
        QTest::newRow("stop") << false << QStringLiteral("stopService") << OptMap()
                              << QStringList{QStringLiteral("stop")};
        QTest::newRow("unknown event") << true << QStringLiteral("otro") << OptMap() << started;
    }

    void keepAliveEvents()
    {
        QFETCH(bool, foreground);
        QFETCH(QString, method);
        QFETCH(OptMap, payload);
        QFETCH(QStringList, effects);
        FakeServiceHandle handle(foreground);
        KeepAliveService keepAlive;
        QCoro::waitFor(keepAlive.onStart(&handle));
        QVERIFY(keepAlive.timerActive());
        handle.send(method, payload);
        // Compared straight after the event, with no event loop in between, so the service has to
        // react within the signal itself.
        QCOMPARE(handle.log, effects);
        QCOMPARE(keepAlive.timerActive(), method != QLatin1String("stopService"));
    }

    void secondStartReplacesTheTimer()
    {
        FakeServiceHandle first(false);
        FakeServiceHandle second(false);
        KeepAliveService keepAlive;
        QCoro::waitFor(keepAlive.onStart(&first));
        QCoro::waitFor(keepAlive.onStart(&second));
        // Starting again with the same handle must not connect to its events twice. The single
        // stop event below would otherwise be logged as two stops.
        QCoro::waitFor(keepAlive.onStart(&second));
        QCOMPARE(keepAlive.timerCount(), 1);
        QVERIFY(keepAlive.timerActive());
        second.send(QStringLiteral("stopService"), std::nullopt);
        QCOMPARE(second.log, QStringList{QStringLiteral("stop")}); // subscribed once
        QVERIFY(!keepAlive.timerActive());
    }
};

// The test's application guards every delivery, as the app's does.
int main(int argc, char *argv[])
{
    // Created by hand because Qt Test's own main macros would build a plain application, and the
    // exception test depends on the guard.
    GuardedApplication<QCoreApplication> app(argc, argv);
    TestAppStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_start.moc"
