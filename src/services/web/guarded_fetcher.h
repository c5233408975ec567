#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// Limits of what a message can make the client load.
struct GuardedFetchLimits
{
    qint64 pageBytes = 512 * 1024;
    qint64 pictureBytes = 5 * 1024 * 1024;
    qint64 picturePixels = 16 * 1024 * 1024;
    int maxRedirects = 5;
    int timeoutMs = 10000;
};

struct GuardedFetchResult
{
    bool ok = false; // a 2xx answer within the limits
    int status = 0;
    QUrl finalUrl; // after redirects
    QByteArray body;
    QByteArray contentType;
    QString error;
    bool timedOut = false;
};

// The one way pages and pictures named in messages are loaded: http(s) only; every address
// the host resolves to, at the start and after each of at most five redirects, must be public
// (not loopback, private, link-local, unspecified, shared 100.64/10 or multicast, IPv4-mapped
// forms included); the body is cut off at the kind's limit and a picture larger than 16 Mpx
// is refused before it is decoded.
//
// Tests only: with TERTULIX_TEST_FETCH_LOOPBACK=1 in the environment every host is taken to
// be 127.0.0.1 (no look-up is made) and loopback is allowed.
class GuardedFetcher : public QObject
{
    Q_OBJECT
public:
    enum class Kind { page, picture };

    explicit GuardedFetcher(QNetworkAccessManager &network, GuardedFetchLimits limits = {},
                            QObject *parent = nullptr);

    // Calls done once, on this thread, unless context goes first (then nothing is called and
    // the transfer is stopped). timeoutMs > 0 replaces the limits' time for this fetch.
    void fetch(const QUrl &url, Kind kind, QObject *context,
               std::function<void(const GuardedFetchResult &)> done, int timeoutMs = 0);

    static bool isPublicAddress(const QHostAddress &address);
    static bool loopbackSwitchOn();
    const GuardedFetchLimits &limits() const { return m_limits; }

private:
    QNetworkAccessManager &m_network;
    GuardedFetchLimits m_limits;
};
