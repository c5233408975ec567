#include "platform/network_connectivity.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(InterfaceInfo)

namespace {

using Flag = QNetworkInterface::InterfaceFlag;
const QNetworkInterface::InterfaceFlags kActive = {Flag::IsUp, Flag::IsRunning};

InterfaceInfo iface(QNetworkInterface::InterfaceType type,
                    QNetworkInterface::InterfaceFlags flags = kActive, bool routable = true)
{
    InterfaceInfo info;
    info.type = type;
    info.flags = flags;
    info.hasRoutableAddress = routable;
    return info;
}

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
        const QStringList none{QStringLiteral("none")};

        QTest::newRow("no interfaces") << QList<InterfaceInfo>{} << none;
        QTest::newRow("only loopback") << QList<InterfaceInfo>{loopback} << none;
        QTest::newRow("wired") << QList<InterfaceInfo>{loopback, iface(QNetworkInterface::Ethernet)}
                               << QStringList{QStringLiteral("ethernet")};
        QTest::newRow("sorted and merged")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Wifi),
                                    iface(QNetworkInterface::Ethernet),
                                    iface(QNetworkInterface::Ethernet)}
            << QStringList{QStringLiteral("ethernet"), QStringLiteral("wifi")};
        QTest::newRow("down or without carrier")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Ethernet, Flag::IsUp),
                                    iface(QNetworkInterface::Wifi, Flag::IsRunning)}
            << none;
        QTest::newRow("no routable address")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Wifi, kActive, false)} << none;
        QTest::newRow("tunnel and ppp are other")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Virtual),
                                    iface(QNetworkInterface::Ppp), iface(QNetworkInterface::Wifi)}
            << QStringList{QStringLiteral("other"), QStringLiteral("wifi")};
        QTest::newRow("loopback flag on an ethernet type")
            << QList<InterfaceInfo>{iface(QNetworkInterface::Ethernet, kActive | Flag::IsLoopBack)}
            << none;
    }

    void kindsFromInterfaces()
    {
        QFETCH(QList<InterfaceInfo>, interfaces);
        QFETCH(QStringList, kinds);
        QCOMPARE(::kindsFromInterfaces(interfaces), kinds);
    }

    void kindsFromNetworkInformation_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<QString>("kind");

        QTest::newRow("disconnected wins over medium")
            << R::Disconnected << M::WiFi << QStringLiteral("none");
        QTest::newRow("wired") << R::Online << M::Ethernet << QStringLiteral("ethernet");
        QTest::newRow("wifi") << R::Online << M::WiFi << QStringLiteral("wifi");
        QTest::newRow("cellular, site only") << R::Site << M::Cellular << QStringLiteral("mobile");
        QTest::newRow("bluetooth, local only")
            << R::Local << M::Bluetooth << QStringLiteral("bluetooth");
        QTest::newRow("unknown medium") << R::Online << M::Unknown << QStringLiteral("other");
        QTest::newRow("nothing known") << R::Unknown << M::Unknown << QStringLiteral("other");
    }

    void kindsFromNetworkInformation()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(QString, kind);
        QCOMPARE(::kindsFromNetworkInformation(reachability, medium), QStringList{kind});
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
        QVERIFY(connectivity.start(&error)); // a second start changes nothing
        QVERIFY(spy.wait());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        const QStringList kinds = spy.at(0).at(0).toStringList();
        QVERIFY(!kinds.isEmpty());
        const QStringList known{QStringLiteral("ethernet"), QStringLiteral("wifi"),
                                QStringLiteral("mobile"),   QStringLiteral("bluetooth"),
                                QStringLiteral("other"),    QStringLiteral("none")};
        for (const QString &kind : kinds)
            QVERIFY2(known.contains(kind), qPrintable(kind));
    }
};

QTEST_GUILESS_MAIN(TestNetworkConnectivity)
#include "tst_network_connectivity.moc"
