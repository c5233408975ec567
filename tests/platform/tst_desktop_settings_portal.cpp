// The desktop's appearance settings over a private D-Bus session bus: a fake settings portal
// answers the reads and announces changes; "Sistema" and the reduce-motion default follow.
#include "app/app_root.h"
#include "app/desktop_settings.h"
#include "platform/desktop_settings_portal.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/settings/appearance_state.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_notifier.h"
#include "support/private_session_bus.h"
#include "support/temp_home.h"
#include "ui/motion.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

// Plays the desktop portal's settings interface.
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The key joins namespace and setting name with one space, for example
    // "org.freedesktop.appearance color-scheme"; change() and ReadOne() must build it alike. Tests
    // that insert here directly announce nothing, so such a value is found only by a read.
    QHash<QString, QVariant> values; // "namespace key" -> value

    void change(const QString &ns, const QString &key, const QVariant &value)
    {
        // Stored before the signal goes out, so a client that reads the setting back on hearing it
        // gets the new value.
        values.insert(ns + u' ' + key, value);
        Q_EMIT SettingChanged(ns, key, QDBusVariant(value));
    }

public Q_SLOTS:
    // Callers send only the two strings: QtDBus fills in the trailing QDBusMessage itself, and it
    // is needed here to answer with an error.
    QDBusVariant ReadOne(const QString &ns, const QString &key, const QDBusMessage &message)
    {
        const auto it = values.constFind(ns + u' ' + key);
        if (it == values.cend()) {
            // A delayed reply keeps QtDBus from sending the return value, so the error below is
            // the only answer to the call and the empty variant is dropped.
            message.setDelayedReply(true);
            bus->send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(*it);
    }

Q_SIGNALS:
    void SettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

public:
    // Not owned. It points at the connection held by m_server and must be set before the first
    // read of a missing setting, which sends its error through it.
    QDBusConnection *bus = nullptr;
};

// One bus and one fake portal serve the whole run, while the tests make their own portal client
// and, where needed, their own app. Members go in reverse order, so the m_server handle is
// released before m_portal and m_bus.
class TestDesktopSettingsPortal : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;
    TempHome m_home;
    FakeSettingsPortal m_portal;
    std::unique_ptr<QDBusConnection> m_server;
    // Counts connection names and preference files together and is never reset, so no number comes
    // twice: a first client() gives "client-1" and a makeApp() after it "p2.json".
    int m_n = 0;

    // connectToBus() hands back the existing connection when a name is already in use, so a fresh
    // name is what gives each portal under test a connection of its own.
    QDBusConnection client()
    {
        return QDBusConnection::connectToBus(m_bus.address(),
                                             QStringLiteral("client-%1").arg(++m_n));
    }

    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        ColorTheme sistema, claro, oscuro;
        sistema.name = QStringLiteral("Sistema");
        sistema.background = 0xFFF5F5F5;
        claro.name = QStringLiteral("Claro");
        claro.background = 0xFFFFFFFF;
        oscuro.name = QStringLiteral("Oscuro");
        oscuro.background = 0xFF121212;
        // Tests pick presets by position: 0 is Sistema, 1 Oscuro, 2 Claro. The three backgrounds
        // differ, so the background alone tells whose colours are in use.
        o.themes = {sistema, oscuro, claro};
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!m_bus.start().isEmpty(), "dbus-daemon did not start");
        qRegisterMetaType<QDBusVariant>();
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("portal")));
        m_portal.bus = m_server.get();
        // The object is registered before the service name, so a client that finds the name owned
        // also finds the object. Without ExportAllSignals, SettingChanged would stay inside the
        // process.
        QVERIFY(m_server->registerObject(QString::fromLatin1(DesktopSettingsPortal::kPath),
                                         &m_portal,
                                         QDBusConnection::ExportAllSlots |
                                             QDBusConnection::ExportAllSignals));
        QVERIFY(m_server->registerService(QString::fromLatin1(DesktopSettingsPortal::kService)));
    }

    // Runs before each test and each data row, so no row sees settings left by the one before. It
    // announces nothing.
    void init() { m_portal.values.clear(); }

    void readsAtStart_data()
    {
        // An invalid QVariant means the setting is not stored, so ReadOne() answers NotFound. The
        // values are unsigned because D-Bus keeps the type: 1u travels as uint32, a plain 1 would
        // travel as int32.
        QTest::addColumn<QVariant>("scheme");
        QTest::addColumn<QVariant>("reduced");
        QTest::addColumn<int>("dark"); // -1 none, 0 light, 1 dark
        QTest::addColumn<bool>("reduces");
        QTest::newRow("dark, reduced") << QVariant(1u) << QVariant(1u) << 1 << true;
        QTest::newRow("light") << QVariant(2u) << QVariant(0u) << 0 << false;
        QTest::newRow("no preference") << QVariant(0u) << QVariant() << -1 << false;
        QTest::newRow("nothing stored") << QVariant() << QVariant() << -1 << false;
    }

    void readsAtStart()
    {
        QFETCH(QVariant, scheme);
        QFETCH(QVariant, reduced);
        QFETCH(int, dark);
        QFETCH(bool, reduces);
        if (scheme.isValid())
            m_portal.values.insert(QStringLiteral("org.freedesktop.appearance color-scheme"),
                                   scheme);
        if (reduced.isValid())
            m_portal.values.insert(QStringLiteral("org.freedesktop.appearance reduced-motion"),
                                   reduced);
        m_portal.values.insert(QStringLiteral("org.gnome.desktop.interface text-scaling-factor"),
                               1.25);
        // Everything is stored before the portal exists and no change is announced, so the values
        // can only come from its reads.
        DesktopSettingsPortal portal(client());
        // The fake portal lives in this thread and answers only while the event loop runs, which
        // QTRY_COMPARE does. The scale is stored in every row and differs from the default 1.0, so
        // it shows that answers arrive even where the other two expect their defaults.
        QTRY_COMPARE(portal.textScale(), 1.25);
        QTRY_COMPARE(portal.prefersDark(),
                     dark < 0 ? std::optional<bool>() : std::optional<bool>(dark == 1));
        QTRY_COMPARE(portal.reducesMotion(), reduces);
    }

    void noPortalMeansNoPreference()
    {
        // A bus on which nobody owns the portal's name.
        PrivateSessionBus empty;
        QVERIFY(!empty.start().isEmpty());
        DesktopSettingsPortal portal(
            QDBusConnection::connectToBus(empty.address(), QStringLiteral("lonely")));
        // Compared without waiting: the defaults must hold as soon as the constructor returns,
        // before any event is handled.
        QCOMPARE(portal.prefersDark(), std::nullopt);
        QVERIFY(!portal.reducesMotion());
        QCOMPARE(portal.textScale(), 1.0);
    }

    void sistemaFollowsTheDesktopLive()
    {
        m_portal.values.insert(QStringLiteral("org.freedesktop.appearance color-scheme"), 2u);
        // Declared before the app, so the portal outlives the app that follows it.
        DesktopSettingsPortal portal(client());
        auto app = makeApp();
        followDesktopSettings(portal, *app);
        ThemeNotifier &theme = app->theme();
        theme.selectPreset(theme.themes().at(0)); // "Sistema"
        QCOMPARE(theme.value().name, QStringLiteral("Sistema"));
        // Scheme 2 is light, so Sistema takes Claro's background while its own name stays.
        QTRY_COMPARE(theme.value().background, 0xFFFFFFFFu); // Claro's colours

        m_portal.change(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("color-scheme"), 1u);
        QTRY_COMPARE(theme.value().background, 0xFF121212u); // Oscuro's
        QCOMPARE(theme.value().name, QStringLiteral("Sistema"));

        // Another theme keeps its own colours whatever the desktop says.
        theme.selectPreset(theme.themes().at(2));
        m_portal.change(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("color-scheme"), 2u);
        // Waiting for the portal to see the change comes first; otherwise the theme check could
        // pass merely because the signal had not arrived yet.
        QTRY_COMPARE(portal.prefersDark(), std::optional<bool>(false));
        QCOMPARE(theme.value().name, QStringLiteral("Claro"));
        m_portal.change(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("color-scheme"), 0u);
        QTRY_COMPARE(portal.prefersDark(), std::nullopt);
        theme.selectPreset(theme.themes().at(0));
        // The preference went to none while Claro was selected, so selecting Sistema must use the
        // desktop's current state, not the dark colours it last showed.
        QCOMPARE(theme.value().background, 0xFFF5F5F5u); // no preference: its own record
    }

    // The desktop's text scale reaches the message area's holder, kept to 0.8..2.4.
    void textScaleReachesTheMessageArea()
    {
        m_portal.values.insert(QStringLiteral("org.gnome.desktop.interface text-scaling-factor"),
                               1.25);
        DesktopSettingsPortal portal(client());
        auto app = makeApp();
        followDesktopSettings(portal, *app);
        DesktopTextScaleNotifier &scale = AppearanceState::of(*app).desktopTextScale();
        // 1.25 lies within the range and passes unchanged; below, 4.0 is cut to 2.4 and 0.5 raised
        // to 0.8.
        QTRY_COMPARE(scale.value(), 1.25);
        m_portal.change(QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("text-scaling-factor"), 4.0);
        QTRY_COMPARE(scale.value(), 2.4);
        m_portal.change(QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("text-scaling-factor"), 0.5);
        QTRY_COMPARE(scale.value(), 0.8);
    }

    void reduceMotionDefaultFollowsUntilChosen()
    {
        DesktopSettingsPortal portal(client());
        auto app = makeApp();
        followDesktopSettings(portal, *app);
        ReduceMotionNotifier &motion = app->reduceMotion();
        QVERIFY(!motion.value());
        // Turning animations off counts as a request for less motion even though reduced-motion is
        // not stored.
        m_portal.change(QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations"), false);
        QTRY_VERIFY(motion.value());
        motion.setReduceMotion(false); // the user's own choice wins from now on
        m_portal.change(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("reduced-motion"), 1u);
        QTRY_VERIFY(portal.reducesMotion());
        QVERIFY(!motion.value());
        // ...for the switch: the desktop's request still stops animations in the window.
        AppRoot::Options ro;
        ro.login.probeServers = false;
        AppRoot root(*app, ro);
        // The switch is false here, so only the desktop's request can be keeping animations off.
        QVERIFY(UiMotion::animationsOff());
        // Either setting alone asks for less motion, so both have to be undone before
        // reducesMotion() turns false.
        m_portal.change(QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations"), true);
        m_portal.change(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("reduced-motion"), 0u);
        QTRY_VERIFY(!portal.reducesMotion());
        QVERIFY(!UiMotion::animationsOff());
        motion.setReduceMotion(true); // and the switch alone, as before
        QVERIFY(UiMotion::animationsOff());
    }
};

// The .moc file is included below because the Q_OBJECT classes are defined in this .cpp and have
// no header for moc to read.
QTEST_MAIN(TestDesktopSettingsPortal)
#include "tst_desktop_settings_portal.moc"
