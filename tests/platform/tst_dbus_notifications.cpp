// System notifications and the launcher badge over a private D-Bus session bus: a fake
// notification server records Notify calls, a listener records the badge signal.
#include "base/app_error.h"
#include "base/log.h"
#include "platform/dbus_notification_channel.h"
#include "state/app/system_notifier.h"
#include "support/private_session_bus.h"
#include "support/test_kit.h"
#include "support/log_sink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// Plays the desktop's notification server.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The fields stand in the order of the Notify arguments because Notify() fills the struct by
    // position. Swapping two of the strings would still compile and mix up the recorded texts.
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;
    // Tests drop "body-markup" from this list to play a server that shows text as written.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // The parameter types form the D-Bus signature that callers must match, so they cannot be
    // changed freely. The count after appending serves as the id: the first call returns 1, never
    // 0, which the protocol reserves for "replaces nothing".
    uint Notify(const QString &appName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        calls.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        return uint(calls.size());
    }
};

// Listens for the launcher badge, as a dock does.
class BadgeListener : public QObject
{
    Q_OBJECT
public:
    QList<std::pair<QString, QVariantMap>> updates;
public Q_SLOTS:
    void update(const QString &uri, const QVariantMap &properties)
    {
        updates.append({uri, properties});
    }
};

using OptText = std::optional<QString>;

// Client, server and badge listener share one process and one thread but use separate connections
// to the private bus, so messages really cross it. The waits must therefore run an event loop: a
// plain blocking wait would keep the fake server from answering.
class TestDBusNotifications : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;
    FakeNotificationServer m_server;
    BadgeListener m_badges;

    // Qt keeps connections by name: a name already in use returns the open connection, not a new
    // one. That is how noNotificationServer() gets hold of the connection that owns the service.
    QDBusConnection connection(const QString &name)
    {
        return QDBusConnection::connectToBus(m_bus.address(), name);
    }

    // A fresh client connection per test, so each starts without known capabilities.
    std::unique_ptr<DBusNotificationChannel> channel()
    {
        // The counter gives client-1, client-2 and so on; a repeated name would bring back the
        // earlier connection.
        static int n = 0;
        return std::make_unique<DBusNotificationChannel>(
            connection(QStringLiteral("client-%1").arg(++n)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!m_bus.start().isEmpty(), "dbus-daemon did not start");
        QDBusConnection server = connection(QStringLiteral("server"));
        QVERIFY(server.isConnected());
        // The object is exported before the name is claimed, so whoever sees the service finds it
        // ready to answer.
        QVERIFY(server.registerObject(kPath, &m_server, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(kService));
        // The empty service and path accept the signal from any sender and object. The connection
        // outlives this temporary because Qt holds it under its name until cleanupTestCase()
        // closes it.
        QVERIFY(
            connection(QStringLiteral("dock"))
                .connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), &m_badges, SLOT(update(QString, QVariantMap))));
    }

    // Runs before every test and data row, so the row with the plain server does not leave its
    // shorter capability list to the next one.
    void init()
    {
        m_server.calls.clear();
        m_server.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};
        m_badges.updates.clear();
    }

    void notificationReachesTheServer_data()
    {
        QTest::addColumn<OptText>("title");
        QTest::addColumn<OptText>("body");
        QTest::addColumn<OptText>("subtitle");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shownBody");

        // The subtitle becomes the first line of the body. Escaping must touch each character
        // once: an ampersand produced by escaping a bracket must not be escaped again.
        QTest::newRow("server with markup: text escaped")
            << OptText(QStringLiteral("Ana")) << OptText(QStringLiteral("hola <b>&</b>"))
            << OptText(QStringLiteral("#sala")) << true << QStringLiteral("Ana")
            << QStringLiteral("#sala\nhola &lt;b&gt;&amp;&lt;/b&gt;");
        // Same input as above, but a server without markup would show the escapes literally, so
        // the text has to arrive untouched.
        QTest::newRow("plain server: text as written")
            << OptText(QStringLiteral("Ana")) << OptText(QStringLiteral("hola <b>&</b>"))
            << OptText(QStringLiteral("#sala")) << false << QStringLiteral("Ana")
            << QStringLiteral("#sala\nhola <b>&</b>");
        QTest::newRow("no title: the app's name")
            << OptText() << OptText(QStringLiteral("mensaje")) << OptText() << true
            << QStringLiteral("Tertulix") << QStringLiteral("mensaje");
        // A subtitle that is present but empty counts like a missing one: the body stays empty,
        // with no stray line break.
        QTest::newRow("nothing but a title")
            << OptText(QStringLiteral("Aviso")) << OptText() << OptText(QString()) << true
            << QStringLiteral("Aviso") << QString();
    }

    void notificationReachesTheServer()
    {
        QFETCH(OptText, title);
        QFETCH(OptText, body);
        QFETCH(OptText, subtitle);
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, shownBody);
        // Has to happen before initialize(), which is when the channel learns the capabilities.
        if (!markup)
            m_server.capabilities = {QStringLiteral("body")};

        auto ch = channel();
        SystemNotifier notifier(ch.get());
        QCoro::waitFor(notifier.initialize());
        QCOMPARE(ch->bodyMarkup(), std::optional<bool>(markup));
        // The notifier takes body, subtitle, title, whereas the data columns and the channel's own
        // call begin with the title.
        QCoro::waitFor(notifier.show(body, subtitle, title));

        QCOMPARE(m_server.calls.size(), 1);
        const FakeNotificationServer::Call &call = m_server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Tertulix"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, summary);
        QCOMPARE(call.body, shownBody);
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("tertulix"));
        // In the notification protocol -1 leaves the display time to the server.
        QCOMPARE(call.timeout, -1);
    }

    // Without initialize() the capabilities are asked for on the first notification.
    void firstNotificationAsksForTheCapabilities()
    {
        auto ch = channel();
        QCOMPARE(run(ch->showNotification(QStringLiteral("Eva"), QStringLiteral("1 < 2"), {})),
                 QString());
        QCOMPARE(m_server.calls.size(), 1);
        // The escaped sign shows that the capabilities were known before the body was built.
        QCOMPARE(m_server.calls.first().body, QStringLiteral("1 &lt; 2"));
    }

    void badgeCountFollows()
    {
        auto ch = channel();
        SystemNotifier notifier(ch.get());
        QCOMPARE(notifier.badgeCount(), 0);
        QCoro::waitFor(notifier.setBadge(3));
        QCoro::waitFor(notifier.incrementBadge());
        QCoro::waitFor(notifier.setBadge(0));
        QCOMPARE(notifier.badgeCount(), 0);
        // A signal has no reply to wait for, so the updates may arrive after setBadge() has
        // finished; the count above is local and can be compared at once.
        QTRY_COMPARE(m_badges.updates.size(), 3);

        // The steps are 3, then 3 + 1 = 4, then 0, which also hides the count.
        const QList<std::pair<qint64, bool>> expected{{3, true}, {4, true}, {0, false}};
        for (int i = 0; i < 3; ++i) {
            const auto &[uri, properties] = m_badges.updates.at(i);
            QCOMPARE(uri, QStringLiteral("application://tertulix.desktop"));
            QCOMPARE(properties.value(QStringLiteral("count")).toLongLong(), expected[i].first);
            QCOMPARE(properties.value(QStringLiteral("count-visible")).toBool(),
                     expected[i].second);
        }
    }

    void noNotificationServer()
    {
        QDBusConnection server = connection(QStringLiteral("server"));
        // Gives up just the name; the object stays exported, so claiming the name again is enough
        // to restore the server.
        QVERIFY(server.unregisterService(kService));
        auto ch = channel();
        const QString error = run(ch->showNotification(QStringLiteral("t"), {}, {}));
        // Done before the checks, because a failing one returns from the function and would leave
        // the later tests without a server.
        QVERIFY(server.registerService(kService));
        QVERIFY2(error.startsWith(QStringLiteral("El servicio de avisos no responde")),
                 qPrintable(error));
        QVERIFY(m_server.calls.isEmpty());
    }

    void withoutABusNothingFails()
    {
        LogCapture capture;
        QStringList &logged = capture.lines();
        // A name that was never opened gives a disconnected connection, so this test does not
        // touch the private bus.
        DBusNotificationChannel ch(QDBusConnection(QStringLiteral("never-connected")));
        SystemNotifier notifier(&ch);
        QCoro::waitFor(notifier.initialize());
        QCoro::waitFor(notifier.show(QStringLiteral("cuerpo"), {}, QStringLiteral("título")));
        QCoro::waitFor(notifier.setBadge(5));
        QCoro::waitFor(notifier.incrementBadge());
        Log::setSink({});
        Log::setEnabled(false);

        QVERIFY(!ch.hasBus());
        QCOMPARE(notifier.badgeCount(), 6); // kept even though nothing was sent
        // Four calls went through without a bus, yet the user of the log sees the problem reported
        // once.
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().startsWith(QStringLiteral("🔔 [Notifications] Sin bus de sesión")),
                 qPrintable(logged.first()));
        // Called directly, the channel hands the error back as text, while the notifier calls
        // above carried on without it.
        QVERIFY(run(ch.updateBadge(1)).startsWith(QStringLiteral("Sin bus de sesión")));
    }

    void withoutAChannelNothingFails()
    {
        // With no channel at all the notifier still has to accept calls and keep its own count.
        SystemNotifier notifier(nullptr);
        QCoro::waitFor(notifier.initialize());
        QCoro::waitFor(notifier.show(QStringLiteral("x")));
        QCoro::waitFor(notifier.setBadge(2));
        QCOMPARE(notifier.badgeCount(), 2);
    }

    void cleanupTestCase()
    {
        // Named connections stay in Qt's own list until they are closed, so these are dropped
        // while the bus is still there.
        for (const char *name : {"server", "dock"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }
};

// No GUI is needed, but the D-Bus replies and the waits rely on the event loop of a core
// application.
QTEST_GUILESS_MAIN(TestDBusNotifications)
#include "tst_dbus_notifications.moc"
