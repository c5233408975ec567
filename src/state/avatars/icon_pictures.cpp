/*
 * Loads icon pictures on demand and keeps them in memory. An icon moves from m_loading to either
 * m_images or m_failed, and settle makes that move for resource and web icons alike. Views call
 * picture while painting, get null at first and ask again after pictureChanged.
 */
#include "state/avatars/icon_pictures.h"

#include "services/web/web_request.h"
#include "state/avatars/avatar_image_decoder.h"
#include "state/people/role_icons.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

IconPictureStore::IconPictureStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

bool IconPictureStore::isPictureIcon(const QString &icon)
{
    return icon.startsWith(QLatin1String("asset:")) || RoleIcons::isImageAddress(icon);
}

const QImage *IconPictureStore::picture(const QString &icon)
{
    // The pointer leads into the hash, and a later insert or clear invalidates it, so callers
    // should use it at once and not keep it.
    if (const auto it = m_images.constFind(icon); it != m_images.constEnd())
        return &*it;
    if (m_failed.contains(icon) || m_loading.contains(icon) || !isPictureIcon(icon))
        return nullptr;
    // Loads under way count too: 250 pictures and 6 loading reach the limit of 256. Clearing
    // m_failed lets failed icons be tried again, while m_loading stays because those loads will
    // still settle.
    if (m_images.size() + m_loading.size() >= kMaxIcons) {
        m_images.clear(); // bounded; views ask again as they paint
        m_failed.clear();
    }
    AvatarImages::Limits limits;
    limits.maxBytes = kMaxBytes;
    // Marked before the load starts, so repaints in the meantime do not start a second one.
    m_loading.insert(icon);
    if (icon.startsWith(QLatin1String("asset:"))) {
        // The app's own resources: small, read at once, decoded off the event loop all the same.
        const std::optional<QString> path = CustomIconNotifier::assetPath(icon);
        QFile file(path.value_or(QString()));
        if (!path || !file.open(QIODevice::ReadOnly)) {
            // This emits pictureChanged before picture has returned, so a slot can be called from
            // inside the caller's own request.
            settle(icon, std::nullopt);
            return nullptr;
        }
        // The extra byte makes an oversized file exceed limits.maxBytes rather than arrive cut to
        // a length that seems to fit.
        AvatarImages::decodeFittedAsync(
            file.read(kMaxBytes + 1), kSide, this,
            [this, icon](std::optional<QImage> image) { settle(icon, image); }, limits);
        return nullptr;
    }
    // The lambda captures nothing because its closure is gone once the coroutine suspends;
    // parameters are kept in the coroutine's own frame.
    auto load = [](QPointer<IconPictureStore> self, QNetworkAccessManager &network, QString icon,
                   AvatarImages::Limits limits) -> QCoro::Task<> {
        const WebResponse response =
            co_await webGet(network, QNetworkRequest(QUrl(icon)), kTimeoutMs);
        // The store may have been destroyed during the request, so self is tested before any
        // member is touched.
        if (!self)
            co_return;
        if (response.status != 200 || response.body.isEmpty() ||
            response.body.size() > kMaxBytes) {
            self->settle(icon, std::nullopt);
            co_return;
        }
        AvatarImages::decodeFittedAsync(
            response.body, kSide, self.data(),
            [self, icon](std::optional<QImage> image) {
                if (self)
                    self->settle(icon, image);
            },
            limits);
    };
    QCoro::connect(load(this, m_network, icon, limits), this, [] {});
    return nullptr;
}

void IconPictureStore::settle(const QString &icon, const std::optional<QImage> &image)
{
    // The sets are updated before the signal, so a slot that calls picture gets the image at once.
    // A null image counts as a failure.
    m_loading.remove(icon);
    if (image && !image->isNull())
        m_images.insert(icon, *image);
    else
        m_failed.insert(icon);
    Q_EMIT pictureChanged(icon);
}
