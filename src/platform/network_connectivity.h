#pragma once

#include "base/platform_sources.h"

#include <QList>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

struct ConnectivityTimings
{
    // How often the interface list is read when no backend reports the transport medium.
    int interfacePollMs = 10000;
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

// Network kinds on Linux. Prefers a QNetworkInformation backend that knows the transport medium
// (NetworkManager); without one it reads the interface list on a timer, and a backend that
// knows only reachability (GLib) still triggers an immediate read and reports "none".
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

    explicit NetworkConnectivity(const ConnectivityTimings &timings = {},
                                 Mode mode = Mode::Automatic, InterfaceLister lister = {},
                                 QObject *parent = nullptr);

    bool start(QString *error) override;

    // Whether the kinds come from a backend that knows the medium (false: the interface list).
    bool usesBackend() const { return m_useBackendMedium; }
    // The list last reported, empty before the first report.
    QStringList currentKinds() const { return m_lastReported.value_or(QStringList{}); }

    // Reads the kinds now and reports them when they differ from the last report; the poll timer
    // and the backend's signals run it, tests call it directly.
    void refresh();

private:
    bool watch(QString *error);
    QStringList kindsNow() const;
    void report(const QStringList &kinds);

    ConnectivityTimings m_timings;
    Mode m_mode;
    InterfaceLister m_lister;
    QTimer m_pollTimer;
    bool m_started = false;
    bool m_useBackendMedium = false;
    QPointer<QNetworkInformation> m_info;
    std::optional<QStringList> m_lastReported;
};
