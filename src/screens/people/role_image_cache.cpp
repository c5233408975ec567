/*
 * Answers from memory at once; the first miss starts a download, whose end moves the address from
 * m_loading to m_images or m_failed and emits updated(), the cue to ask again.
 */
#include "role_image_cache.h"

#include "services/web/web_request.h"
#include "state/people/role_icons.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <qcoro/qcorotask.h>

RoleImageCache::RoleImageCache(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{}

std::optional<QPixmap> RoleImageCache::image(const QString &url)
{
    if (const auto it = m_images.constFind(url); it != m_images.constEnd())
        return *it;
    if (m_failed.contains(url) || m_loading.contains(url) || !RoleIcons::isImageAddress(url))
        return std::nullopt;
    // Marked before the load starts, so repeated calls during the wait send no second request.
    m_loading.insert(url);
    auto load = [](QPointer<RoleImageCache> self, QNetworkAccessManager *network,
                   QString url) -> QCoro::Task<> {
        QCoro::Task<WebResponse> getting = webGet(*network, QNetworkRequest(QUrl(url)), 6000);
        const WebResponse response = co_await std::move(getting);
        if (!self)
            co_return;
        self->m_loading.remove(url);
        QPixmap pixmap;
        if (response.status == 200 && response.body.size() <= 1 << 20)
            pixmap.loadFromData(response.body);
        // Failures are remembered too, and updated() follows either way, so a row can swap its
        // waiting state for a fallback.
        if (pixmap.isNull())
            self->m_failed.insert(url);
        else
            self->m_images.insert(url, pixmap);
        Q_EMIT self->updated();
    };
    QCoro::connect(load(this, m_network, url), this, [] {});
    return std::nullopt;
}
