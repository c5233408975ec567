/*
 * Checks how the network kinds, strings such as "ethernet" or "none", are worked out and
 * announced. Table-driven tests pass hand-made interfaces, reachability and medium pairs, and
 * route-table text to free functions. The remaining tests mostly run a NetworkConnectivity with a
 * spy on kindsChanged, fed either by lambdas over local variables or by the machine itself. Those
 * tests construct the object, attach the spy, call start and then let the event loop run, because
 * the first report is queued. After that, refresh reports within the call.
 */
#include "platform/network_connectivity.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The data tables keep their columns as QVariant values, so the element type of the interface list
// is made known to the meta-type system. The macro has to stand at global scope, ahead of the
// first addColumn that uses the list.
Q_DECLARE_METATYPE(InterfaceInfo)

namespace {

using Flag = QNetworkInterface::InterfaceFlag;
// Both flags together make an interface count. The row "down or without carrier" takes one away at
// a time and expects no network.
const QNetworkInterface::InterfaceFlags kActive = {Flag::IsUp, Flag::IsRunning};

// The defaults describe an interface that counts, so a row names just the property it wants to
// spoil, such as a missing flag or no routable address.
InterfaceInfo iface(QNetworkInterface::InterfaceType type,
                    QNetworkInterface::InterfaceFlags flags = kActive, bool routable = true)
{
    InterfaceInfo info;
    info.type = type;
    info.flags = flags;
    info.hasRoutableAddress = routable;
    return info;
}

// Reads the real interfaces through InterfaceInfo::from, to give interfaceScanOfThisMachine an
// expected value that does not come from NetworkConnectivity.
QList<InterfaceInfo> systemInterfaces()
{
    QList<InterfaceInfo> out;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        out.append(InterfaceInfo::from(i));
    return out;
}

} // namespace

class TestNetworkConnectivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindsFromInterfaces_data()
    {
        QTest::addColumn<QList<InterfaceInfo>>("interfaces");
        QTest::addColumn<QStringList>("kinds");

        const InterfaceInfo loopback =
            iface(QNetworkInterface::Loopback, kActive | Flag::IsLoopBack, false);
        // Having no network is a list with the single entry "none", not an empty list.
        const QStringList none{QStringLiteral("none")};

        QTest::newRow("no interfaces") << QList<InterfaceInfo>{} << none;
        QTest::newRow("only loopback") << QList<InterfaceInfo>{loopback} << none;
        // The loopback interface beside the wired one adds nothing: two interfaces, one kind.
        QTest::newRow("wired") << QList<InterfaceInfo>{loopback, iface(QNetworkInterface::Ethernet)}
                               << QStringList{QStringLiteral("ethernet")};
        // The input runs wifi, ethernet, ethernet. The result is alphabetical with the duplicate
        // removed, so three interfaces give two kinds and the order of the system's list does not
        // matter.
        QTest::newRow("sorted and merged")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Wifi),
                                    iface(QNetworkInterface::Ethernet),
                                    iface(QNetworkInterface::Ethernet)}
            << QStringList{QStringLiteral("ethernet"), QStringLiteral("wifi")};
        // The first interface has IsUp without IsRunning, the second the reverse. Neither is
        // enough alone, and halves from different interfaces do not add up to a usable one.
        QTest::newRow("down or without carrier")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Ethernet, Flag::IsUp),
                                    iface(QNetworkInterface::Wifi, Flag::IsRunning)}
            << none;
        QTest::newRow("no routable address")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Wifi, kActive, false)} << none;
        // Virtual and Ppp both become "other" and merge into one entry, which sorts before "wifi".
        QTest::newRow("tunnel and ppp are other")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Virtual),
                                    iface(QNetworkInterface::Ppp), iface(QNetworkInterface::Wifi)}
            << QStringList{QStringLiteral("other"), QStringLiteral("wifi")};
        // hasRoutableAddress stays true here and the type is Ethernet, so the loopback flag is
        // what excludes the interface.
        QTest::newRow("loopback flag on an ethernet type")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Ethernet, kActive | Flag::IsLoopBack)}
            << none;
    }

    void kindsFromInterfaces()
    {
        QFETCH(QList<InterfaceInfo>, interfaces);
        QFETCH(QStringList, kinds);
        // The leading :: is required. Inside the class the slot of the same name hides the free
        // function, and the slot takes no arguments.
        QCOMPARE(::kindsFromInterfaces(interfaces), kinds);
    }

    void kindsFromNetworkInformation_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<QString>("kind");

        // Disconnected is decided before the medium is looked at: a WiFi medium still yields
        // "none".
        QTest::newRow("disconnected wins over medium")
            << R::Disconnected << M::WiFi << QStringLiteral("none");
        QTest::newRow("wired") << R::Online << M::Ethernet << QStringLiteral("ethernet");
        QTest::newRow("wifi") << R::Online << M::WiFi << QStringLiteral("wifi");
        // Site here and Local in the next row fall short of Online, yet the medium still names the
        // kind. Limited reach is not treated as no network.
        QTest::newRow("cellular, site only") << R::Site << M::Cellular << QStringLiteral("mobile");
        QTest::newRow("bluetooth, local only")
            << R::Local << M::Bluetooth << QStringLiteral("bluetooth");
        QTest::newRow("unknown medium") << R::Online << M::Unknown << QStringLiteral("other");
        // Unknown reachability is not the same as Disconnected. With no medium either, the answer
        // is "other" rather than "none".
        QTest::newRow("nothing known") << R::Unknown << M::Unknown << QStringLiteral("other");
    }

    void kindsFromNetworkInformation()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(QString, kind);
        QCOMPARE(::kindsFromNetworkInformation(reachability, medium), QStringList{kind});
    }

    // The columns hold route tables in the text form the Linux kernel gives them. The IPv4 table
    // starts with a header line and separates its fields with tabs; the IPv6 one has no header and
    // uses spaces.
    void defaultRoute_data()
    {
        QTest::addColumn<QByteArray>("ipv4");
        QTest::addColumn<QByteArray>("ipv6");
        QTest::addColumn<bool>("found");
        const QByteArray head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask"
                                "\t\tMTU\tWindow\tIRTT\n";
        // A default route has an all-zero destination and mask. The flags field is hexadecimal,
        // and 0003 combines the up bit (1) with the gateway bit (2).
        const QByteArray v4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
        const QByteArray v4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
        const QByteArray v6Default =
            "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
            "fd000000000000000000000000000001 00000400 00000008 00000000 00000003     eth0\n";
        // Destination and prefix length are zero just as in v6Default, so these two fields cannot
        // decide alone. The next hop, metric, flags and device differ, and the row that uses this
        // entry expects no route.
        const QByteArray v6Unreachable =
            "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
            "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
        // The prefix length is hexadecimal as well: 40 means 64 bits, so this is a link-local
        // subnet and not a default route.
        const QByteArray v6Local =
            "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
            "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n";
        QTest::newRow("IPv4 default") << head + v4Subnet + v4Default << QByteArray() << true;
        QTest::newRow("IPv4 subnet only") << head + v4Subnet << v6Local << false;
        // replace works in place, so it runs on a temporary copy of the const array. The tabs tie
        // the match to the flags field; 0003 becomes 0002, which clears the up bit and leaves the
        // gateway bit.
        QTest::newRow("IPv4 default not up")
            << head + QByteArray(v4Default).replace("\t0003\t", "\t0002\t") << QByteArray()
            << false;
        // One family is enough: the IPv4 table has just its header, and the IPv6 default follows
        // an entry that does not count, so the search must go past the first line.
        QTest::newRow("IPv6 default only") << head << v6Local + v6Default << true;
        QTest::newRow("IPv6 unreachable default") << head << v6Unreachable + v6Local << false;
        QTest::newRow("nothing") << QByteArray() << QByteArray() << false;
        // The line has a zero destination, a zero mask and flags 0003, but it stands where the
        // header belongs, and the expected answer is false.
        QTest::newRow("a header alone is no route")
            << QByteArray("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\n") << QByteArray()
            << false;
    }

    void defaultRoute()
    {
        QFETCH(QByteArray, ipv4);
        QFETCH(QByteArray, ipv6);
        QFETCH(bool, found);
        QCOMPARE(::hasDefaultRoute(ipv4, ipv6), found);
    }

    // Without a backend that knows the medium, the kernel's change messages are watched and no
    // default route means no network, whatever the interfaces say; Qt's GLib backend (GIO) is
    // not loaded for it.
    void withoutMediumBackendRoutesDecide()
    {
        const QList<InterfaceInfo> wired{iface(QNetworkInterface::Ethernet)};
        // Three states are meant: true for a default route, false for none, and nullopt when it
        // cannot be told. The lambdas capture by reference, so an assignment here shows at the
        // next refresh, and the variables must outlive connectivity, which is declared after them.
        std::optional<bool> route = true;
        NetworkConnectivity connectivity({}, NetworkConnectivity::Mode::Automatic,
                                         [&] { return wired; }, [&] { return route; });
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY2(connectivity.start(&error), qPrintable(error));
        // In Automatic mode the choice is made in start, so this question comes after it. With a
        // backend in charge the injected route would not decide, and the rest of the test would
        // prove nothing.
        if (connectivity.usesBackend())
            QSKIP("this machine has a backend that knows the medium");
        QVERIFY(connectivity.watchesKernel());
        QNetworkInformation *info = QNetworkInformation::instance();
        // A missing instance is fine, but one that is loaded must know the transport medium.
        QVERIFY(!info || info->supports(QNetworkInformation::Feature::TransportMedium));
        QVERIFY(spy.wait());
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("ethernet")});

        // The wired interface is still listed, yet a missing default route turns the result into
        // "none". The nullopt that follows brings "ethernet" back from the same list.
        route = false;
        connectivity.refresh();
        route = std::nullopt; // tables unreadable: the interfaces decide
        connectivity.refresh();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("none")});
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{QStringLiteral("ethernet")});
    }

    // The kernel's own messages, in a network namespace of the test's own (as root, or where
    // unprivileged user namespaces are allowed): a default route appearing and the link going
    // down reach the kinds at once, with the interface poll far away.
    void kernelAnnouncesChanges()
    {
        // The variable marks the inner run. The outer process starts this same program inside a
        // new namespace and judges its output; without the marker, the inner process would start
        // another one in turn.
        if (!qEnvironmentVariableIsSet("TERTULIX_TEST_IN_NETNS")) {
            const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
            const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
            if (unshare.isEmpty() || ip.isEmpty())
                QSKIP("needs unshare and ip");
            QProcess inner;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TERTULIX_TEST_IN_NETNS"), QStringLiteral("1"));
            inner.setProcessEnvironment(env);
            inner.setProcessChannelMode(QProcess::MergedChannels);
            // With sh -c, the argument after the script becomes $0, so the program's path arrives
            // without being pasted into the script, and the quotes keep spaces in it intact. The
            // function name limits the inner run to this one test.
            inner.start(unshare, {QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("ip link set lo up && exec \"$0\" kernelAnnouncesChanges"),
                                  QCoreApplication::applicationFilePath()});
            // The inner run has three waits of up to 30 s, 90 s together, so 120 s lets it fail by
            // its own checks before this limit ends it.
            QVERIFY(inner.waitForFinished(120000));
            const QByteArray out = inner.readAll();
            // Qt Test prints this banner as it starts. If it is absent the inner test never ran,
            // for instance because unshare was refused, and that is a skip and not a failure.
            // Merged channels put the reason from stderr into the message.
            if (!out.contains("Start testing"))
                QSKIP("no network namespace here: " + out.left(200));
            QVERIFY2(inner.exitCode() == 0, out.constData());
            return;
        }
        ConnectivityTimings timings;
        // One hour, far beyond the 30 s waits below, so a report that arrives in time cannot come
        // from the poll.
        timings.interfacePollMs = 3600000;
        NetworkConnectivity connectivity(timings, NetworkConnectivity::Mode::Automatic);
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY2(connectivity.start(&error), qPrintable(error));
        QVERIFY(connectivity.watchesKernel());
        QVERIFY(spy.wait(30000));
        // A new network namespace has just its loopback interface, hence "none" as the starting
        // point.
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("none")});
        auto ip = [](const QString &args) {
            return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), args}) == 0;
        };
        if (!ip(QStringLiteral("ip link add tx0 type veth peer name tx1")))
            QSKIP("no virtual links here");
        // A veth pair has carrier when both ends are up, so tx1 is raised too. The address on tx0
        // must be in place before the route below, since it makes the gateway reachable on that
        // link.
        QVERIFY(ip(QStringLiteral("ip link set tx1 up && ip addr add 10.9.9.9/24 dev tx0 && "
                                  "ip link set tx0 up")));
        QVERIFY(ip(QStringLiteral("ip route add default via 10.9.9.1")));
        // Tests for a non-empty spy instead of calling wait, which would need a new signal and
        // miss one that has already been recorded.
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 30000);
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("ethernet")});
        QVERIFY(ip(QStringLiteral("ip link set tx0 down")));
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 30000);
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("none")});
    }

    void loopbackAddressesAreNotRoutable()
    {
        const QNetworkInterface lo = QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
        QVERIFY(lo.isValid());
        const InterfaceInfo info = InterfaceInfo::from(lo);
        QVERIFY(info.flags.testFlag(Flag::IsLoopBack));
        QVERIFY(!info.hasRoutableAddress);
    }

    // The interface scan reports once at start, then only when the kinds change.
    void pollReportsChangesOnly()
    {
        // Captured by reference, so changing this list and calling refresh plays the part of an
        // interface change.
        QList<InterfaceInfo> now{iface(QNetworkInterface::Ethernet)};
        NetworkConnectivity connectivity({}, NetworkConnectivity::Mode::InterfacesOnly,
                                         [&] { return now; });
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY(connectivity.start(&error));
        QVERIFY(!connectivity.usesBackend());
        QCOMPARE(spy.count(), 0); // the first report is queued
        QVERIFY(spy.wait());
        QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{QStringLiteral("ethernet")});

        connectivity.refresh();
        QCOMPARE(spy.count(), 0);

        // Four refreshes lead to three reports: the first Wifi adds a kind, the second Wifi
        // changes nothing, losing IsRunning gives "none", and the active Wifi alone gives "wifi".
        now.append(iface(QNetworkInterface::Wifi));
        connectivity.refresh();
        now.append(iface(QNetworkInterface::Wifi));
        connectivity.refresh();
        now = {iface(QNetworkInterface::Wifi, Flag::IsUp)};
        connectivity.refresh();
        now = {iface(QNetworkInterface::Wifi)};
        connectivity.refresh();

        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toStringList(),
                 (QStringList{QStringLiteral("ethernet"), QStringLiteral("wifi")}));
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{QStringLiteral("none")});
        QCOMPARE(spy.at(2).at(0).toStringList(), QStringList{QStringLiteral("wifi")});
        QCOMPARE(connectivity.currentKinds(), QStringList{QStringLiteral("wifi")});
    }

    // A completely empty interface list, without even loopback, makes start return false and fill
    // in the error. Events are processed afterwards so that a wrongly queued report would still
    // reach the spy.
    void nothingToWatch()
    {
        NetworkConnectivity connectivity({}, NetworkConnectivity::Mode::InterfacesOnly,
                                         [] { return QList<InterfaceInfo>{}; });
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY(!connectivity.start(&error));
        QVERIFY(error.startsWith(QStringLiteral("No se pueden vigilar los cambios de red")));
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    void interfaceScanOfThisMachine()
    {
        NetworkConnectivity connectivity({}, NetworkConnectivity::Mode::InterfacesOnly);
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY2(connectivity.start(&error), qPrintable(error));
        QVERIFY(spy.wait());
        // The interfaces are read a second time here, so the comparison relies on them staying the
        // same since the scan.
        QCOMPARE(spy.at(0).at(0).toStringList(), ::kindsFromInterfaces(systemInterfaces()));
    }

    // Whatever this machine offers (a backend or the interface list), start works and the
    // current kinds arrive once, also when the choice waits for the event loop.
    void startsAndReportsOnceOnThisMachine_data()
    {
        QTest::addColumn<NetworkConnectivity::Mode>("mode");
        QTest::newRow("at start") << NetworkConnectivity::Mode::Automatic;
        QTest::newRow("after start") << NetworkConnectivity::Mode::AutomaticAfterStart;
    }

    void startsAndReportsOnceOnThisMachine()
    {
        QFETCH(NetworkConnectivity::Mode, mode);
        NetworkConnectivity connectivity({}, mode);
        QSignalSpy spy(&connectivity, &ConnectivitySource::kindsChanged);
        QString error;
        QVERIFY2(connectivity.start(&error), qPrintable(error));
        QVERIFY(error.isEmpty());
        // The return value is true again, and the count of one further down shows that no second
        // report was queued.
        QVERIFY(connectivity.start(&error)); // a second start changes nothing
        QVERIFY(spy.wait());
        // Delivers whatever is still queued after the first report, so a duplicate would be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        const QStringList kinds = spy.at(0).at(0).toStringList();
        QVERIFY(!kinds.isEmpty());
        // These are the six kinds the tables above expect, so a new kind has to be added here too.
        const QStringList known{QStringLiteral("ethernet"), QStringLiteral("wifi"),
                                QStringLiteral("mobile"),   QStringLiteral("bluetooth"),
                                QStringLiteral("other"),    QStringLiteral("none")};
        for (const QString &kind : kinds)
            QVERIFY2(known.contains(kind), qPrintable(kind));
    }
};

// No window is needed, but QCoreApplication is: it provides the event loop for the waits and the
// program path for the inner run.
QTEST_GUILESS_MAIN(TestNetworkConnectivity)
#include "tst_network_connectivity.moc"
