/*
 * Fetches one picture over HTTP, decodes it within fixed limits and paints it centred in a widget.
 * load() sends the request, the readyRead handler gathers bytes in m_body, finish() passes them to
 * decode(), and setShown() moves the widget between its states. m_reply marks the one current
 * request, so a path that ends a request has to clear it together with m_body. m_scaled caches
 * m_picture at the drawn size and is emptied when the picture or the widget's size changes.
 */
#include "screens/radio/station_logo.h"

#include "base/log.h"
#include "screens/radio/radio_icons.h"
#include "ui/motion/spinner.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

namespace {

constexpr int kTimeoutMs = 15000;
constexpr int kFailedIcon = 64;
constexpr int kDecodedMb = 64; // what a small file may claim to unpack to

} // namespace

StationLogo::StationLogo(QNetworkAccessManager &network, QWidget *parent)
    : QWidget(parent)
    , m_network(network)
    , m_spinner(new SpinnerWidget(24, this))
{
    setObjectName(QStringLiteral("stationLogo"));
    setAccessibleName(QStringLiteral("Logo de la emisora"));
    m_spinner->hide();
}

StationLogo::~StationLogo()
{
    dropReply();
}

void StationLogo::dropReply()
{
    // abort() makes a running reply emit finished at once, so the connection is cut first;
    // otherwise finish() would treat the abandoned request as a failed one.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    m_body.clear();
}

QImage StationLogo::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodedMb);
    // 3840 x 2160 is scaled to 1920 x 1080. The product is taken in 64 bits because height times
    // 1920 can pass the int range, and a very flat picture, say 10000 x 2, would come out 0 high
    // without the lower bound of 1.
    const QSize size = reader.size();
    // Wider pictures are decoded straight at the widest size drawn, not at full size.
    if (size.isValid() && size.width() > kMaxWidth)
        reader.setScaledSize(QSize(kMaxWidth, std::max(1, int(qint64(size.height()) * kMaxWidth
                                                             / size.width()))));
    QImage image = reader.read();
    if (!image.isNull() && image.width() > kMaxWidth)
        image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    return image;
}

void StationLogo::load(const QUrl &address)
{
    // A failed address counts as loaded too, so asking for it again sends nothing.
    if (address == m_address && m_shown != Shown::nothing)
        return;
    dropReply();
    m_address = address;
    m_picture = {};
    m_scaled = {};
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != u"https" && scheme != u"http")) {
        TLOG(QStringLiteral("⚠️ [StationLogo] Dirección no válida: ") + address.toString());
        setShown(Shown::failed);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Reading up to one byte past the limit is enough to tell a body of exactly kMaxBytes,
        // which is accepted, from a larger one.
        m_body.append(reply->read(kMaxBytes + 1 - m_body.size()));
        if (m_body.size() > kMaxBytes) {
            TLOG(QStringLiteral("⚠️ [StationLogo] Imagen demasiado grande: ")
                 + m_address.toString());
            dropReply();
            setShown(Shown::failed);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    setShown(Shown::loading);
}

void StationLogo::finish(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    // Takes what arrived since the last readyRead; decode() turns down a body that is now too
    // large.
    m_body.append(reply->read(kMaxBytes + 1 - m_body.size()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = reply->error() == QNetworkReply::NoError && status == 200;
    const QByteArray body = m_body;
    // Deletion waits for the event loop, so errorString() can still be read below.
    reply->deleteLater();
    m_reply = nullptr;
    m_body.clear();
    m_picture = answered ? decode(body) : QImage();
    if (m_picture.isNull()) {
        TLOG(QStringLiteral("⚠️ [StationLogo] No se pudo cargar: %1 (%2)")
                 .arg(m_address.toString(), answered ? QStringLiteral("imagen no válida")
                                                     : reply->errorString()));
        setShown(Shown::failed);
        return;
    }
    m_scaled = {};
    setShown(Shown::picture);
}

void StationLogo::setShown(Shown shown)
{
    m_spinner->setVisible(shown == Shown::loading);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // A repeated state only repaints. The signal goes out last, when the new state is already
    // stored.
    if (shown == m_shown) {
        update();
        return;
    }
    m_shown = shown;
    update();
    Q_EMIT shownChanged();
}

QRect StationLogo::pictureRect() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    // A 400 x 200 picture in a 100 x 100 widget becomes 100 x 50 at (0, 25); smaller pictures are
    // enlarged.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                 fitted);
}

void StationLogo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scaled = {};
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void StationLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_shown == Shown::picture) {
        const QRect target = pictureRect();
        const qreal dpr = devicePixelRatioF();
        // The cache is measured in device pixels: a 100 x 50 target at ratio 2 needs 200 x 100, so
        // a change of pixel ratio also rebuilds it.
        if (m_scaled.isNull() || m_scaled.size() != target.size() * dpr) {
            m_scaled = QPixmap::fromImage(m_picture.scaled(target.size() * dpr, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(dpr);
        }
        p.drawPixmap(target.topLeft(), m_scaled);
    } else if (m_shown == Shown::failed) {
        const QIcon icon =
            RadioIcons::icon(RadioIcons::Glyph::brokenImage, QColor(0x9E, 0x9E, 0x9E), kFailedIcon);
        const QRect box((width() - kFailedIcon) / 2, (height() - kFailedIcon) / 2, kFailedIcon,
                        kFailedIcon);
        icon.paint(&p, box);
    }
}
