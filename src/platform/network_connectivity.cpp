/*
 * Works out which kinds of network are available, such as "wifi" or "ethernet", and emits the list
 * when it changes. A single source is chosen when watching begins: a QNetworkInformation backend
 * if NetworkManager is on the system bus, otherwise the interface list, read on a timer and, where
 * a netlink socket could be opened, after each burst of kernel messages. Backend signals, poll
 * timer and settle timer all lead to refresh(), which computes the list in kindsNow() and hands it
 * to report(), where repeats are dropped. The parsing and classifying functions are free functions
 * that work only on their arguments, so they can be run on made-up tables and interfaces.
 */
#include "network_connectivity.h"

#include "base/first_frame.h"
#include "base/log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QSocketNotifier>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const QString kNone = QStringLiteral("none");

QString kindOfMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return QStringLiteral("other");
}

// Anything that is neither Ethernet nor Wi-Fi, virtual interfaces included, becomes "other". The
// interface scan therefore never yields "mobile" or "bluetooth"; those come only from a backend's
// medium.
QString kindOfInterface(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInterface::Wifi:
        return QStringLiteral("wifi");
    default:
        return QStringLiteral("other");
    }
}

QList<InterfaceInfo> systemInterfaces()
{
    QList<InterfaceInfo> out;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    out.reserve(all.size());
    for (const QNetworkInterface &iface : all)
        out.append(InterfaceInfo::from(iface));
    return out;
}

// One unreadable table counts as empty, so the other still decides. Only when neither opens is the
// answer unknown (nullopt), which kindsNow() must not take for "no route".
std::optional<bool> systemDefaultRoute()
{
    QFile v4(QStringLiteral("/proc/net/route"));
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    const bool readV4 = v4.open(QIODevice::ReadOnly);
    const bool readV6 = v6.open(QIODevice::ReadOnly);
    if (!readV4 && !readV6)
        return std::nullopt;
    return hasDefaultRoute(readV4 ? v4.readAll() : QByteArray(),
                           readV6 ? v6.readAll() : QByteArray());
}

// Without a system bus this is false, which sends watch() to the kernel messages and the interface
// list.
bool networkManagerRuns()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager"));
}

// Route flags as the kernel writes them in its tables.
constexpr uint kRouteUp = 0x0001;
constexpr uint kRouteReject = 0x0200;

// Flags are hexadecimal text: "0003" has the up bit and not the reject bit, so it passes, while
// "0201" is up but rejecting, so it fails. Text that does not parse fails too.
bool usableFlags(QByteArrayView hex)
{
    bool ok = false;
    const uint flags = hex.toUInt(&ok, 16);
    return ok && (flags & kRouteUp) && !(flags & kRouteReject);
}

// The empty check matters because all_of is true for an empty range, so a missing field would
// otherwise pass as zero.
bool allZero(QByteArrayView hex)
{
    return !hex.isEmpty() && std::all_of(hex.begin(), hex.end(), [](char c) { return c == '0'; });
}

} // namespace

bool hasDefaultRoute(QByteArrayView ipv4Table, QByteArrayView ipv6Table)
{
    // IPv4: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", a header line first.
    const QList<QByteArray> v4 = ipv4Table.toByteArray().split('\n');
    // Starts at 1 to skip the header. An empty table splits into one empty element, so the loop
    // does not run at all.
    for (qsizetype i = 1; i < v4.size(); ++i) {
        const QList<QByteArray> f = v4.at(i).simplified().split(' ');
        // Destination and mask must both be zero, since a zero destination with a longer mask is
        // not a default route. The size test comes first because it guards the indexing up to
        // field 7.
        if (f.size() >= 8 && allZero(f.at(1)) && allZero(f.at(7)) && usableFlags(f.at(3)))
            return true;
    }
    // IPv6: "destination prefix-length source prefix-length next-hop metric refs use flags
    // iface", no header; the kernel lists its "unreachable" defaults with the reject flag.
    const QList<QByteArray> v6 = ipv6Table.toByteArray().split('\n');
    for (const QByteArray &line : v6) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Field 1 is the prefix length, which plays the part of the IPv4 mask: only "00" next to
        // an all-zero destination means default. Blank lines split into a single field and drop
        // out on the size test.
        if (f.size() >= 10 && allZero(f.at(0)) && allZero(f.at(1)) && usableFlags(f.at(8)))
            return true;
    }
    return false;
}

InterfaceInfo InterfaceInfo::from(const QNetworkInterface &iface)
{
    InterfaceInfo info;
    info.type = iface.type();
    info.flags = iface.flags();
    const QList<QNetworkAddressEntry> entries = iface.addressEntries();
    // One qualifying address is enough. A link-local address is assigned without any router or
    // DHCP server, so it says nothing about reaching beyond the local link.
    info.hasRoutableAddress = std::any_of(entries.begin(), entries.end(), [](const auto &e) {
        const QHostAddress ip = e.ip();
        return !ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal();
    });
    return info;
}

QStringList kindsFromNetworkInformation(QNetworkInformation::Reachability reachability,
                                        QNetworkInformation::TransportMedium medium)
{
    if (reachability == QNetworkInformation::Reachability::Disconnected)
        return {kNone};
    return {kindOfMedium(medium)};
}

QStringList kindsFromInterfaces(const QList<InterfaceInfo> &interfaces)
{
    QStringList kinds;
    for (const InterfaceInfo &info : interfaces) {
        const bool usable = info.flags.testFlag(QNetworkInterface::IsUp) &&
                            info.flags.testFlag(QNetworkInterface::IsRunning) &&
                            !info.flags.testFlag(QNetworkInterface::IsLoopBack) &&
                            info.type != QNetworkInterface::Loopback && info.hasRoutableAddress;
        if (usable)
            kinds.append(kindOfInterface(info.type));
    }
    if (kinds.isEmpty())
        return {kNone};
    kinds.sort();
    // std::unique only removes neighbours, so the sort has to come first: wifi, ethernet, wifi
    // becomes ethernet, wifi. The fixed order also keeps report() from seeing a change when the
    // system merely lists its interfaces differently.
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

NetworkConnectivity::NetworkConnectivity(const ConnectivityTimings &timings, Mode mode,
                                         InterfaceLister lister, RouteReader routes,
                                         QObject *parent)
    : ConnectivitySource(parent)
    , m_timings(timings)
    , m_mode(mode)
    , m_lister(lister ? std::move(lister) : InterfaceLister(systemInterfaces))
    , m_routes(routes ? std::move(routes) : RouteReader(systemDefaultRoute))
{
    m_pollTimer.setInterval(m_timings.interfacePollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &NetworkConnectivity::refresh);
    // Single shot, and started again by each batch of kernel messages, so refresh() runs once
    // after the last of them. The poll timer is only configured here; watch() starts it if no
    // backend is used.
    m_settle.setSingleShot(true);
    m_settle.setInterval(m_timings.kernelSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &NetworkConnectivity::refresh);
}

NetworkConnectivity::~NetworkConnectivity()
{
    // The notifier has no parent, so it is deleted here, and before the descriptor is closed,
    // because it must not go on watching a closed descriptor.
    delete m_kernel;
#ifdef Q_OS_LINUX
    if (m_kernelFd >= 0)
        ::close(m_kernelFd);
#endif
}

bool NetworkConnectivity::start(QString *error)
{
    if (m_started)
        return true;
    if (m_mode == Mode::AutomaticAfterStart) {
        // A backend is a plugin and a bus connection: the first frame does not wait for them.
        m_started = true;
        // start() has already returned true by the time this runs, so there is no error string to
        // fill and a failure shows only in the log.
        FirstFrame::after(this, [this] { watch(nullptr); });
        return true;
    }
    return watch(error);
}

bool NetworkConnectivity::watch(QString *error)
{
    if (m_mode != Mode::InterfacesOnly) {
        // Whatever backend is asked for, Qt first loads every backend plugin (GLib's, with
        // GIO, among them); only NetworkManager's knows the medium, so without it running
        // none is loaded.
        using Feature = QNetworkInformation::Feature;
        if (networkManagerRuns() &&
            QNetworkInformation::loadBackendByFeatures(Feature::Reachability |
                                                       Feature::TransportMedium)) {
            m_useBackendMedium = true;
            m_info = QNetworkInformation::instance();
        } else {
            watchKernel();
        }
    }

    // Fails only when all three sources are missing. An interface list holding just the loopback
    // is not empty, so it passes here and is later reported as "none".
    if (!m_useBackendMedium && !m_kernel && m_lister().isEmpty()) {
        if (error)
            *error = QStringLiteral("No se pueden vigilar los cambios de red: no carga ningún "
                                    "módulo de QNetworkInformation y no se puede leer la lista "
                                    "de interfaces.");
        TLOG(QStringLiteral("📶 [Connectivity] Sin forma de vigilar la red."));
        return false;
    }

    if (m_info) {
        connect(m_info, &QNetworkInformation::reachabilityChanged, this,
                &NetworkConnectivity::refresh);
        if (m_useBackendMedium)
            connect(m_info, &QNetworkInformation::transportMediumChanged, this,
                    &NetworkConnectivity::refresh);
    }
    if (m_useBackendMedium) {
        TLOG(QStringLiteral("📶 [Connectivity] Vigilando la red con QNetworkInformation (%1).")
                 .arg(m_info->backendName()));
    } else {
        // No backend here tells Wi-Fi from wired, so the interface list is read on a timer; a
        // reachability-only backend makes the change show up at once.
        m_pollTimer.start();
        TLOG(QStringLiteral("📶 [Connectivity] Leyendo las interfaces de red cada %1 ms%2.")
                 .arg(m_timings.interfacePollMs)
                 .arg(m_kernel ? QStringLiteral(" y con cada cambio que avisa el núcleo")
                               : QString()));
    }

    m_started = true;
    // Queued so that a caller connecting after start() still gets the first report.
    QMetaObject::invokeMethod(this, &NetworkConnectivity::refresh, Qt::QueuedConnection);
    return true;
}

void NetworkConnectivity::refresh()
{
    report(kindsNow());
}

QStringList NetworkConnectivity::kindsNow() const
{
    if (m_useBackendMedium)
        return kindsFromNetworkInformation(m_info->reachability(), m_info->transportMedium());
    // Comparing the optional with false matches only a definite "no default route"; nullopt is not
    // equal to false and falls through to the interfaces. The check needs the kernel watch, so
    // InterfacesOnly mode never consults the routes.
    if (m_kernel && m_routes() == false)
        return {kNone};
    const QList<InterfaceInfo> interfaces = m_lister();
    // Even the loopback normally appears in the list, so an empty one means it could not be read
    // rather than that there is no network. With no definite lack of a route either, the answer is
    // "other" instead of "none".
    if (interfaces.isEmpty() && m_kernel)
        return {kindOfMedium(QNetworkInformation::TransportMedium::Unknown)};
    return kindsFromInterfaces(interfaces);
}

// On failure m_kernel stays null, which watch() and kindsNow() read as "no kernel messages",
// leaving the poll timer as the only trigger.
void NetworkConnectivity::watchKernel()
{
#ifdef Q_OS_LINUX
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        TLOG(QStringLiteral("📶 [Connectivity] El núcleo no avisa de los cambios de red: %1")
                 .arg(QString::fromLocal8Bit(strerror(errno))));
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR |
                        RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        TLOG(QStringLiteral("📶 [Connectivity] El núcleo no avisa de los cambios de red: %1")
                 .arg(QString::fromLocal8Bit(strerror(errno))));
        ::close(fd);
        return;
    }
    m_kernelFd = fd;
    m_kernel = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_kernel, &QSocketNotifier::activated, this, &NetworkConnectivity::drainKernel);
#endif
}

void NetworkConnectivity::drainKernel()
{
#ifdef Q_OS_LINUX
    // What changed does not matter, only that something did: the tables are read once the
    // burst is over. An overflowed queue (ENOBUFS) is a change too.
    char buffer[8192];
    // The socket is emptied completely, otherwise the notifier would fire again at once for what
    // is left. Once nothing remains, recv fails with another errno and the loop ends.
    while (::recv(m_kernelFd, buffer, sizeof buffer, MSG_DONTWAIT) > 0 || errno == ENOBUFS) {
    }
    // Restarts the countdown: with the default 200 ms, batches at 0, 50 and 120 ms lead to one
    // refresh at about 320 ms.
    m_settle.start();
#endif
}

void NetworkConnectivity::report(const QStringList &kinds)
{
    // Before the first report the optional is empty, so the first list always goes out, even if it
    // is "none".
    if (m_lastReported && *m_lastReported == kinds)
        return;
    // Stored before the signal, so a slot calling currentKinds() already sees the new list.
    m_lastReported = kinds;
    TLOG(QStringLiteral("📶 [Connectivity] Redes disponibles: %1")
             .arg(kinds.join(QStringLiteral(", "))));
    Q_EMIT kindsChanged(kinds);
}
