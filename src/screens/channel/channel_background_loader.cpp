/*
 * Turns an image address into a decoded picture, from memory, from a data: address or over the
 * network. image() answers at once when it can; otherwise it starts one request per address,
 * collects the body under a size cap and lets finish() decide. finish() is the single end for
 * every attempt: it stores the picture or marks the address as failed, then emits the matching
 * signal. For data: and refused addresses that signal fires before image() returns.
 */
#include "screens/channel/channel_background_loader.h"

#include "base/log.h"
#include "state/channel/channel_backgrounds.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// ---- ChannelBackgroundLoader ----

ChannelBackgroundLoader::ChannelBackgroundLoader(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

ChannelBackgroundLoader::~ChannelBackgroundLoader()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_loading)) {
        if (reply) {
            // Disconnected first: abort() emits finished(), whose handler would change m_loading
            // during this loop.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

std::optional<QImage> ChannelBackgroundLoader::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the buffer itself.
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kMaxDecodedMb); // a small file may claim a huge picture
    QImage image = reader.read();
    // Also the result when the limit is exceeded: 8000x8000 at 4 bytes a pixel needs about 244 MB
    // and is refused.
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> ChannelBackgroundLoader::image(const QString &address)
{
    if (const auto it = m_images.constFind(address); it != m_images.cend())
        return *it;
    if (m_failed.contains(address) || m_loading.contains(address))
        return std::nullopt;
    if (!isAllowedBackgroundAddress(address)) {
        finish(address, {}, false);
        return std::nullopt;
    }
    if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = address.indexOf(u',');
        const QString meta = address.left(comma);
        const bool base64 = meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
        // base64 takes 4 characters for 3 bytes: the cap holds on the decoded size.
        if (comma < 0 || (address.size() - comma) / 4 * 3 > kMaxBytes) {
            finish(address, {}, false);
            return std::nullopt;
        }
        const QByteArray payload = address.mid(comma + 1).toLatin1();
        const QByteArray bytes = base64 ? QByteArray::fromBase64(payload)
                                        : QByteArray::fromPercentEncoding(payload);
        finish(address, bytes, true);
        const auto it = m_images.constFind(address);
        return it == m_images.cend() ? std::nullopt : std::optional<QImage>(*it);
    }
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    m_loading.insert(address, reply);
    m_bodies.insert(address, {});
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, address] {
        QByteArray &body = m_bodies[address];
        // Reads up to one byte past the cap, which is enough to tell a body that is too large from
        // one that fits exactly.
        body.append(reply->read(kMaxBytes + 1 - body.size()));
        if (body.size() > kMaxBytes) {
            TLOG(QStringLiteral("⚠️ [ChannelBackground] Imagen demasiado grande: %1").arg(address));
            // Must stay the last step: abort() emits finished(), whose handler takes this entry
            // out of m_bodies and leaves the reference dangling.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        QByteArray body = m_bodies.take(address);
        // Picks up what is left in the reply, unless the cap was already passed.
        if (body.size() <= kMaxBytes)
            body.append(reply->read(kMaxBytes + 1 - body.size()));
        // A reply without an HTTP status reads as 0 and so counts as failed.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 &&
                        status < 300 && body.size() <= kMaxBytes;
        // Removed before finish(), so slots on its signals already see isLoading() as false.
        m_loading.remove(address);
        finish(address, ok ? body : QByteArray(), ok);
        reply->deleteLater();
    });
    return std::nullopt;
}

void ChannelBackgroundLoader::finish(const QString &address, const QByteArray &bytes, bool ok)
{
    const std::optional<QImage> img = ok ? decode(bytes) : std::nullopt;
    if (!img) {
        m_failed.insert(address);
        // Shortened because a data: address can run to millions of characters.
        TLOG(QStringLiteral("⚠️ [ChannelBackground] No se pudo cargar: %1").arg(address.left(120)));
        Q_EMIT failedToLoad(address);
        return;
    }
    m_images.insert(address, *img);
    m_order.append(address);
    // Drops by age of loading, not by last use: the ninth picture pushes out the first, even if
    // that one was just shown. The newest is at the end and stays, which image() relies on for
    // data: addresses.
    while (m_order.size() > kCached)
        m_images.remove(m_order.takeFirst());
    Q_EMIT loaded(address);
}
