/*
 * Answers requests for link cards and inline pictures at once from two bounded caches, and starts
 * the loading behind a first request. Callers get a loading state, then hear changed() and ask
 * again for the result. Pages and videos end up in store(), which publishes the text and
 * afterwards fetches the card's image; inline pictures follow their own path through
 * decodePicture(). Decoding runs on worker threads, while the caches are touched in the callbacks
 * that receive the results.
 */
#include "state/messages/link_preview_store.h"

#include "base/app_error.h"
#include "services/web/video_preview_client.h"
#include "state/messages/message_media.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <QPointer>
#include <qcoro/qcorotask.h>

// Static, with a guarded pointer and its own copy of the url, because the store may be destroyed
// while the request is suspended. No member may be used before self is checked after the await.
QCoro::Task<> LinkPreviewStore::previewVideo(QPointer<LinkPreviewStore> self,
                                             VideoPreviewClient *videos, QString url)
{
    LinkPagePreview p;
    bool ok = true;
    try {
        QCoro::Task<LinkPreview> asking = videos->fetchVideoPreview(url);
        const LinkPreview video = co_await std::move(asking);
        p.title = video.title;
        p.description = video.author;
        p.imageUrl = video.imageUrl;
        p.siteName = video.siteName;
    } catch (const AppError &) {
        ok = false;
    }
    if (!self)
        co_return;
    // Taken out before changed() is emitted, so that a slot calling entry() straight away no
    // longer sees the link as loading.
    self->m_loading.remove(url);
    if (!ok) {
        self->m_failed.insert(url);
        Q_EMIT self->changed(url);
        co_return;
    }
    self->store(url, p);
}

LinkPreviewStore::LinkPreviewStore(GuardedFetcher &fetcher, VideoPreviewClient *videos,
                                   QObject *parent)
    : QObject(parent)
    , m_fetcher(fetcher)
    , m_videos(videos)
{}

LinkPreviewStore::Entry LinkPreviewStore::entry(const QString &link)
{
    // Cache, failures and running fetches all use the normalized address, so spellings that
    // normalize alike share one request.
    const QString url = LinkPreviewPage::normalizeUrl(link);
    if (const auto it = m_cache.constFind(url); it != m_cache.constEnd())
        return *it;
    // A failed link stays here for the life of the store, so repeated layouts do not ask the
    // network again.
    if (m_failed.contains(url))
        return {Status::none, {}, {}};
    if (!m_loading.contains(url))
        start(url);
    // Looked up again because start() settles an unacceptable address on the spot, without ever
    // loading it.
    return {m_loading.contains(url) ? Status::loading : Status::none, {}, {}};
}

bool LinkPreviewStore::isCached(const QString &link) const
{
    return m_cache.contains(LinkPreviewPage::normalizeUrl(link));
}

void LinkPreviewStore::start(const QString &url)
{
    const QUrl parsed(url);
    if (!LinkPreviewPage::isValidPreviewUrl(parsed)) {
        // An empty preview is cached with status none, so the address is not examined again until
        // it is evicted.
        store(url, {});
        return;
    }
    m_loading.insert(url);
    Q_EMIT loadingStarted();
    if (m_videos && LinkPreviewPage::isYouTubeUrl(parsed)) {
        // The returned task may be dropped: a QCoro task starts at once and its coroutine goes on
        // without the task object.
        previewVideo(this, m_videos, url);
        return;
    }
    m_fetcher.fetch(parsed, GuardedFetcher::Kind::page, this,
                    [this, url](const GuardedFetchResult &r) {
                        m_loading.remove(url);
                        if (!r.ok) {
                            m_failed.insert(url);
                            Q_EMIT changed(url);
                            return;
                        }
                        store(url, LinkPreviewPage::parseHtml(r.body, r.finalUrl));
                    });
}

void LinkPreviewStore::store(const QString &url, const LinkPagePreview &preview)
{
    // Replacing an entry keeps its place in m_order; a new one first evicts the oldest by
    // insertion, not by last use. Both containers must change together, or the limit would count
    // links that are gone.
    if (!m_cache.contains(url)) {
        while (m_order.size() >= kCacheSize)
            m_cache.remove(m_order.takeFirst());
        m_order.append(url);
    }
    Entry e;
    e.preview = preview;
    e.status = preview.hasContent() ? Status::ready : Status::none;
    m_cache.insert(url, e);
    Q_EMIT changed(url);
    // Fetched after the signal, so the card can show its text first; a second changed() follows
    // once the image is decoded.
    if (e.status == Status::ready && preview.imageUrl)
        fetchImage(url, *preview.imageUrl);
}

void LinkPreviewStore::fetchImage(const QString &url, const QString &imageUrl)
{
    m_fetcher.fetch(QUrl(imageUrl), GuardedFetcher::Kind::picture, this,
                    [this, url](const GuardedFetchResult &r) {
                        // The entry may have been evicted during the download, and a late image
                        // must not bring it back.
                        if (!r.ok || !m_cache.contains(url))
                            return;
                        // Decoded off the event loop, at the card's width.
                        auto *watcher = new QFutureWatcher<QImage>(this);
                        connect(watcher, &QFutureWatcher<QImage>::finished, this,
                                [this, watcher, url] {
                                    watcher->deleteLater();
                                    const QImage image = watcher->result();
                                    // Searched anew because the cache may have changed while the
                                    // worker ran, which would invalidate an earlier iterator.
                                    auto it = m_cache.find(url);
                                    if (image.isNull() || it == m_cache.end())
                                        return;
                                    it->image = image;
                                    Q_EMIT changed(url);
                                });
                        // Read before the worker starts; the task captures values and not this, so
                        // it never touches the store from another thread.
                        const qint64 maxPixels = m_fetcher.limits().picturePixels;
                        watcher->setFuture(QtConcurrent::run([body = r.body, maxPixels] {
                            return MessageMedia::decodePicture(body, kPictureWidth, maxPixels);
                        }));
                    });
}

LinkPreviewStore::Picture LinkPreviewStore::picture(const QString &source)
{
    // Loading and failed pictures are returned from here too, so a failure is not retried while
    // its entry remains.
    if (const auto it = m_pictures.constFind(source); it != m_pictures.constEnd())
        return *it;
    while (m_pictureOrder.size() >= kCacheSize)
        m_pictures.remove(m_pictureOrder.takeFirst());
    m_pictureOrder.append(source);
    // The default Picture has status loading. Inserting it before the fetch keeps further calls
    // for the same source from starting another one.
    m_pictures.insert(source, {});
    Q_EMIT loadingStarted();
    if (source.startsWith(u"data:image/")) {
        decodePicture(source, {}, true);
    } else {
        const QUrl url(source);
        if (!LinkPreviewPage::isValidPreviewUrl(url)) {
            // No changed() here, since the caller gets the final status as the return value.
            m_pictures[source].status = Status::none;
            return m_pictures.value(source);
        }
        m_fetcher.fetch(url, GuardedFetcher::Kind::picture, this,
                        [this, source](const GuardedFetchResult &r) {
                            if (!r.ok) {
                                if (auto it = m_pictures.find(source); it != m_pictures.end())
                                    it->status = Status::none;
                                Q_EMIT changed(source);
                                return;
                            }
                            decodePicture(source, r.body, false);
                        });
    }
    return {};
}

void LinkPreviewStore::decodePicture(const QString &source, QByteArray bytes, bool dataUrl)
{
    // For a data URL the bytes are empty and the worker decodes the source string itself;
    // otherwise it decodes the downloaded bytes.
    const qint64 maxPixels = m_fetcher.limits().picturePixels;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, source] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        // If the entry was evicted meanwhile the image is dropped, though changed() is still
        // emitted. A null image means that decoding failed.
        if (auto it = m_pictures.find(source); it != m_pictures.end()) {
            it->image = image;
            it->status = image.isNull() ? Status::none : Status::ready;
        }
        Q_EMIT changed(source);
    });
    watcher->setFuture(QtConcurrent::run([source, bytes = std::move(bytes), dataUrl, maxPixels] {
        return dataUrl ? MessageMedia::decodeDataUrl(source, kMediaWidth, maxPixels)
                       : MessageMedia::decodePicture(bytes, kMediaWidth, maxPixels);
    }));
}

bool LinkPreviewStore::isLoading() const
{
    if (!m_loading.isEmpty())
        return true;
    // Pictures have no set of running fetches, so their statuses are scanned, at most kCacheSize
    // of them.
    return std::any_of(m_pictures.cbegin(), m_pictures.cend(),
                       [](const Picture &p) { return p.status == Status::loading; });
}
