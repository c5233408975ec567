#include "network_connectivity.h"

#include "base/first_frame.h"
#include "base/log.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <algorithm>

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

} // namespace

InterfaceInfo InterfaceInfo::from(const QNetworkInterface &iface)
{
    InterfaceInfo info;
    info.type = iface.type();
    info.flags = iface.flags();
    const QList<QNetworkAddressEntry> entries = iface.addressEntries();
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
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

NetworkConnectivity::NetworkConnectivity(const ConnectivityTimings &timings, Mode mode,
                                         InterfaceLister lister, QObject *parent)
    : ConnectivitySource(parent)
    , m_timings(timings)
    , m_mode(mode)
    , m_lister(lister ? std::move(lister) : InterfaceLister(systemInterfaces))
{
    m_pollTimer.setInterval(m_timings.interfacePollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &NetworkConnectivity::refresh);
}

bool NetworkConnectivity::start(QString *error)
{
    if (m_started)
        return true;
    if (m_mode == Mode::AutomaticAfterStart) {
        // A backend is a plugin and a bus connection: the first frame does not wait for them.
        m_started = true;
        FirstFrame::after(this, [this] { watch(nullptr); });
        return true;
    }
    return watch(error);
}

bool NetworkConnectivity::watch(QString *error)
{
    if (m_mode != Mode::InterfacesOnly) {
        using Feature = QNetworkInformation::Feature;
        if (QNetworkInformation::loadBackendByFeatures(Feature::Reachability |
                                                       Feature::TransportMedium)) {
            m_useBackendMedium = true;
        } else if (!QNetworkInformation::loadBackendByFeatures(Feature::Reachability)) {
            TLOG(QStringLiteral("📶 [Connectivity] Ningún módulo de QNetworkInformation carga "
                                "(disponibles: %1).")
                     .arg(QNetworkInformation::availableBackends().join(QStringLiteral(", "))));
        }
        m_info = QNetworkInformation::instance();
    }

    if (!m_useBackendMedium && !m_info && m_lister().isEmpty()) {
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
                 .arg(m_info ? QStringLiteral(" (alcanzabilidad por %1)").arg(m_info->backendName())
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
    if (m_info && m_info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {kNone};
    const QList<InterfaceInfo> interfaces = m_lister();
    if (interfaces.isEmpty() && m_info)
        return kindsFromNetworkInformation(m_info->reachability(),
                                           QNetworkInformation::TransportMedium::Unknown);
    return kindsFromInterfaces(interfaces);
}

void NetworkConnectivity::report(const QStringList &kinds)
{
    if (m_lastReported && *m_lastReported == kinds)
        return;
    m_lastReported = kinds;
    TLOG(QStringLiteral("📶 [Connectivity] Redes disponibles: %1")
             .arg(kinds.join(QStringLiteral(", "))));
    Q_EMIT kindsChanged(kinds);
}
