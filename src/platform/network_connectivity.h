#pragma once

#include "base/platform_sources.h"

#include <QList>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QSocketNotifier;

struct ConnectivityTimings
{
    // How often the interface list is read when no backend reports the transport medium.
    int interfacePollMs = 10000;
    // How long the kernel's change messages must go quiet before the interfaces are read again
    // (a cable pulled sends a burst: link, addresses, routes).
    int kernelSettleMs = 200;
};

// What the interface scan needs to know of one network interface.
struct InterfaceInfo
{
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QNetworkInterface::InterfaceFlags flags;
    // Has an address other than loopback or link-local, i.e. one that can reach a server.
    bool hasRoutableAddress = false;

    static InterfaceInfo from(const QNetworkInterface &iface);
};

// Kinds from a backend's view: ["none"] when disconnected, else the medium's kind.
QStringList kindsFromNetworkInformation(QNetworkInformation::Reachability reachability,
                                        QNetworkInformation::TransportMedium medium);

// Kinds from the interfaces that are up, running, not loopback and addressed; sorted,
// without duplicates, ["none"] when there is none.
QStringList kindsFromInterfaces(const QList<InterfaceInfo> &interfaces);

// Whether the kernel's routing tables (the text of /proc/net/route and /proc/net/ipv6_route)
// hold a usable default route, IPv4 or IPv6.
bool hasDefaultRoute(QByteArrayView ipv4Table, QByteArrayView ipv6Table);

// Network kinds on Linux. Prefers a QNetworkInformation backend that knows the transport medium
// (NetworkManager); without one it reads the interface list on a timer and whenever the kernel
// announces a link, address or route change, and reports "none" while no default route exists.
// (Qt's reachability-only backend would do the same through GIO, several megabytes of it.)
class NetworkConnectivity : public ConnectivitySource
{
    Q_OBJECT
public:
    enum class Mode {
        Automatic,           // backends first, then the interface list
        AutomaticAfterStart, // the same, chosen after the first frame (start returns at once)
        InterfacesOnly       // never loads a backend
    };
    using InterfaceLister = std::function<QList<InterfaceInfo>()>;
    // Whether a default route exists; nullopt when the routing tables cannot be read.
    using RouteReader = std::function<std::optional<bool>()>;

    explicit NetworkConnectivity(const ConnectivityTimings &timings = {},
                                 Mode mode = Mode::Automatic, InterfaceLister lister = {},
                                 RouteReader routes = {}, QObject *parent = nullptr);
    ~NetworkConnectivity() override;

    bool start(QString *error) override;

    // Whether the kinds come from a backend that knows the medium (false: the interface list).
    bool usesBackend() const { return m_useBackendMedium; }
    // Whether the kernel's change messages are watched (no backend knows the medium).
    bool watchesKernel() const { return m_kernel != nullptr; }
    // The list last reported, empty before the first report.
    QStringList currentKinds() const { return m_lastReported.value_or(QStringList{}); }

    // Reads the kinds now and reports them when they differ from the last report; the poll timer
    // and the backend's signals run it, tests call it directly.
    void refresh();

private:
    bool watch(QString *error);
    void watchKernel();
    void drainKernel();
    QStringList kindsNow() const;
    void report(const QStringList &kinds);

    ConnectivityTimings m_timings;
    Mode m_mode;
    InterfaceLister m_lister;
    RouteReader m_routes;
    QTimer m_pollTimer;
    QTimer m_settle;
    int m_kernelFd = -1;
    QSocketNotifier *m_kernel = nullptr;
    bool m_started = false;
    bool m_useBackendMedium = false;
    QPointer<QNetworkInformation> m_info;
    std::optional<QStringList> m_lastReported;
};
