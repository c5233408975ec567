/*
 * Loads a page or picture in one or more hops, with each hop's addresses checked before its GET is
 * sent. fetch() makes one job per call: hop() checks the URL and finds the host's addresses,
 * request() vets them and sends, read() gathers the body under the byte limit, and finished()
 * either returns to hop() for a redirect or delivers the result. Success, fail() and stop() all
 * leave through end(), which acts only once. One deadline covers all hops of a job.
 */
#include "services/web/guarded_fetcher.h"

#include <QBuffer>
#include <QHostInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

bool inSubnet(const QHostAddress &a, const char *subnet)
{
    return a.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

// One fetch with its redirects; deletes itself when it ends.
class FetchJob : public QObject
{
public:
    FetchJob(QNetworkAccessManager &network, const GuardedFetchLimits &limits,
             GuardedFetcher::Kind kind, QObject *context,
             std::function<void(const GuardedFetchResult &)> done)
        : m_network(network)
        , m_limits(limits)
        , m_kind(kind)
        , m_context(context)
        , m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        // timedOut is set before fail(), because fail() hands the result over before it returns.
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            m_result.timedOut = true;
            fail(QStringLiteral("Tiempo de espera agotado"));
        });
        if (context)
            connect(context, &QObject::destroyed, this, [this] { stop(); });
    }

    // The deadline starts here and not in hop(), so redirects share it: with 10000 ms and a first
    // hop that took 7000, the rest have 3000 left.
    void start(const QUrl &url, int timeoutMs)
    {
        m_deadline.start(timeoutMs > 0 ? timeoutMs : m_limits.timeoutMs);
        hop(url);
    }

private:
    qint64 byteLimit() const
    {
        return m_kind == GuardedFetcher::Kind::page ? m_limits.pageBytes : m_limits.pictureBytes;
    }

    // Runs for the first URL and again for each redirect target, so a redirect to another scheme
    // such as ftp is refused just as a first URL would be.
    void hop(const QUrl &url)
    {
        // Set before the checks, so a refused hop is still the one reported in the result.
        m_result.finalUrl = url;
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
            return fail(QStringLiteral("Solo se cargan direcciones http(s)"));
        if (GuardedFetcher::loopbackSwitchOn())
            return request(url, {QHostAddress(QHostAddress::LocalHost)});
        // A host written as an address needs no look-up but still passes through the check in
        // request().
        QHostAddress literal;
        if (literal.setAddress(url.host()))
            return request(url, {literal});
        // The id is kept so that end() can abort a running look-up; it goes back to -1 as soon as
        // the answer is in, so a finished one is not aborted.
        m_lookup = QHostInfo::lookupHost(url.host(), this, [this, url](const QHostInfo &info) {
            m_lookup = -1;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                return fail(QStringLiteral("No se encontró el servidor"));
            request(url, info.addresses());
        });
    }

    void request(const QUrl &url, const QList<QHostAddress> &addresses)
    {
        const bool testLoopback = GuardedFetcher::loopbackSwitchOn();
        for (const QHostAddress &a : addresses) {
            const bool allowed = GuardedFetcher::isPublicAddress(a) ||
                                 (testLoopback && a == QHostAddress(QHostAddress::LocalHost));
            if (!allowed)
                return fail(QStringLiteral("Dirección no permitida"));
        }
        QUrl target = url;
        QNetworkRequest req;
        if (testLoopback) {
            // Only the host is swapped, the port stays. The Host header keeps the name asked for,
            // so one local server can tell several sites apart.
            target.setHost(QStringLiteral("127.0.0.1"));
            req.setRawHeader("Host", url.authority(QUrl::FullyEncoded).toUtf8());
        }
        req.setUrl(target);
        // Left to follow redirects itself, the access manager would go to the next host without
        // passing through hop() and request().
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        req.setRawHeader("User-Agent", "Mozilla/5.0 (compatible; Tertulix)");
        req.setRawHeader("Accept", m_kind == GuardedFetcher::Kind::page
                                       ? QByteArray("text/html,application/xhtml+xml")
                                       : QByteArray("image/*"));
        m_reply = m_network.get(req);
        // Drops what the previous hop's redirect answer carried, which would otherwise stand in
        // front of this body.
        m_body.clear();
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { read(); });
        // Captures url and not target, so a relative redirect is resolved against the real host
        // even when the test switch has replaced it.
        connect(m_reply, &QNetworkReply::finished, this, [this, url] { finished(url); });
    }

    void read()
    {
        if (!m_reply)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > byteLimit())
            return fail(QStringLiteral("Respuesta demasiado grande"));
        // Asks for one byte more than the limit to tell an exact fit from an overflow: with a page
        // limit of 524288, a body of 524288 bytes passes and the 524289th shows there is more.
        m_body += m_reply->read(byteLimit() + 1 - m_body.size());
        if (m_body.size() > byteLimit()) {
            // A page is used up to the limit; a picture cut short is no picture.
            if (m_kind == GuardedFetcher::Kind::page) {
                m_body.truncate(byteLimit());
                m_truncated = true;
                // finished() lets go of m_reply and may run the caller's done, so a guarded
                // pointer keeps hold of the reply for as long as it exists. The abort then stops
                // the rest of the page from arriving.
                QPointer<QNetworkReply> r = m_reply;
                finished(m_result.finalUrl);
                if (r)
                    r->abort();
                return;
            }
            fail(QStringLiteral("Imagen demasiado grande"));
        }
    }

    void finished(const QUrl &url)
    {
        if (!m_reply)
            return;
        QNetworkReply *reply = m_reply;
        // Cleared first, so a second call, or a late read(), returns at once. From here on the
        // local pointer is used, and end() has no reply left to abort.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
        // Takes what is still buffered in the reply, under the same cap of one byte past the
        // limit.
        if (!m_truncated)
            m_body += reply->read(byteLimit() + 1 - m_body.size());
        if (!m_truncated && m_body.size() > byteLimit()) {
            if (m_kind == GuardedFetcher::Kind::page)
                m_body.truncate(byteLimit());
            else
                return fail(QStringLiteral("Imagen demasiado grande"));
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP answer came, as with a refused connection, so the transport's
        // own text is given. A 404 has a status and is dealt with further down.
        if (!status.isValid())
            return fail(reply->errorString());
        m_result.status = status.toInt();
        if (m_result.status >= 300 && m_result.status < 400) {
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty())
                return fail(QStringLiteral("Redirección sin destino"));
            // Counted before comparing: with a limit of 5 the fifth redirect is followed and the
            // sixth fails.
            if (++m_redirects > m_limits.maxRedirects)
                return fail(QStringLiteral("Demasiadas redirecciones"));
            return hop(url.resolved(QUrl::fromEncoded(location)));
        }
        m_result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (m_result.status < 200 || m_result.status >= 300)
            return fail(QStringLiteral("Respuesta %1").arg(m_result.status));
        if (m_kind == GuardedFetcher::Kind::picture) {
            QBuffer buffer(&m_body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Asks for the dimensions without decoding the pixels; a format that cannot tell them
            // gives an invalid size and is refused. The product is taken in 64 bits because 65536
            // x 65536 does not fit in 32. With the default limit 4096 x 4096 just passes.
            const QSize size = reader.size();
            if (!size.isValid() || qint64(size.width()) * size.height() > m_limits.picturePixels)
                return fail(QStringLiteral("Imagen no válida o demasiado grande"));
        }
        m_result.ok = true;
        m_result.body = std::move(m_body);
        end();
    }

    // Only the body is dropped: status, final address and content type stay as far as they were
    // reached, so a 404 arrives with ok false and status 404.
    void fail(const QString &error)
    {
        m_result.ok = false;
        m_result.error = error;
        m_result.body.clear();
        end();
    }

    void stop()
    {
        // Without a callback end() still cleans up but reports nothing.
        m_done = nullptr;
        end();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_deadline.stop();
        if (m_lookup >= 0)
            QHostInfo::abortHostLookup(m_lookup);
        if (m_reply) {
            QNetworkReply *reply = m_reply;
            m_reply = nullptr;
            // Disconnected before abort(), which emits finished at once and would otherwise lead
            // back into finished().
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        // The callback and result are moved or copied to locals because done may destroy the
        // fetcher and, with it, this job. Nothing after the call touches a member.
        auto done = std::move(m_done);
        const GuardedFetchResult result = m_result;
        const bool alive = !m_context.isNull() || !m_hadContext;
        deleteLater();
        if (done && alive)
            done(result);
    }

    QNetworkAccessManager &m_network;
    GuardedFetchLimits m_limits;
    GuardedFetcher::Kind m_kind;
    QPointer<QObject> m_context;
    // Must stay declared after m_context, from which it is initialised. It tells a caller who gave
    // no context from one whose context has died, since m_context is null in both cases.
    bool m_hadContext = !m_context.isNull();
    std::function<void(const GuardedFetchResult &)> m_done;
    GuardedFetchResult m_result;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_truncated = false;
    bool m_ended = false;
    int m_redirects = 0;
    // -1 while no look-up is running.
    int m_lookup = -1;
};

} // namespace

GuardedFetcher::GuardedFetcher(QNetworkAccessManager &network, GuardedFetchLimits limits,
                               QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_limits(limits)
{}

void GuardedFetcher::fetch(const QUrl &url, Kind kind, QObject *context,
                           std::function<void(const GuardedFetchResult &)> done, int timeoutMs)
{
    auto *job = new FetchJob(m_network, m_limits, kind, context, std::move(done));
    // The fetcher owns its running jobs: when it is destroyed they go too, without calling done.
    job->setParent(this);
    // A URL refused straight away, such as one with another scheme, calls done before fetch()
    // returns, so callers must be ready for it by then.
    job->start(url, timeoutMs);
}

bool GuardedFetcher::loopbackSwitchOn()
{
    // Read from the environment at each call, so a change applies from the next hop. Only the
    // exact text 1 turns it on.
    return qEnvironmentVariable("TERTULIX_TEST_FETCH_LOOPBACK") == u"1";
}

bool GuardedFetcher::isPublicAddress(const QHostAddress &input)
{
    QHostAddress a = input;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (a.protocol() == QAbstractSocket::IPv6Protocol && mapped)
        a = QHostAddress(v4); // ::ffff:127.0.0.1 is 127.0.0.1
    if (a.isNull() || a.isLoopback() || a.isMulticast() || a.isBroadcast() || a.isLinkLocal() ||
        a.isSiteLocal() || a.isUniqueLocalUnicast() || a == QHostAddress(QHostAddress::AnyIPv4) ||
        a == QHostAddress(QHostAddress::AnyIPv6))
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const char *net :
             {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
              "172.16.0.0/12", "192.168.0.0/16", "192.0.0.0/24", "198.18.0.0/15", "240.0.0.0/4"}) {
            if (inSubnet(a, net))
                return false;
        }
        return true;
    }
    // IPv6: only global unicast; the NAT64 and IPv4-compatible forms could reach inside.
    return inSubnet(a, "2000::/3") && !inSubnet(a, "64:ff9b::/96");
}
