#pragma once

#include "services/web/guarded_fetcher.h"
#include "services/web/link_preview_page.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

class VideoPreviewClient;

// The previews of links in messages: fetched once through the guarded fetcher (pages and
// their og:image), YouTube links through the oEmbed client, kept for the last 300 links.
// A page that failed or timed out is not cached; its card shows nothing this session.
class LinkPreviewStore : public QObject
{
    Q_OBJECT
public:
    enum class Status { loading, ready, none };
    struct Entry
    {
        Status status = Status::loading;
        LinkPagePreview preview;
        QImage image; // the og:image, scaled to the card's width at most; null while none
    };

    LinkPreviewStore(GuardedFetcher &fetcher, VideoPreviewClient *videos = nullptr,
                     QObject *parent = nullptr);

    // The entry of a link, starting its fetch the first time it is asked for.
    Entry entry(const QString &link);
    // Whether a preview of the link is cached (tests: a time-out is not).
    bool isCached(const QString &link) const;
    static constexpr int kCacheSize = 300;
    static constexpr int kPictureWidth = 400;

    // A picture a message shows inline: a picture link fetched through the guarded fetcher,
    // or a "data:image/" source; decoded off the event loop, at most kMediaWidth wide.
    struct Picture
    {
        Status status = Status::loading; // none: it failed to load or decode
        QImage image;
    };
    Picture picture(const QString &source);
    // Whether a page or picture is still on its way.
    bool isLoading() const;
    static constexpr int kMediaWidth = 600;

Q_SIGNALS:
    void changed(const QString &link);
    // A page or picture began to load (a row asked for it while being laid out).
    void loadingStarted();

private:
    void start(const QString &url);
    void store(const QString &url, const LinkPagePreview &preview);
    void fetchImage(const QString &url, const QString &imageUrl);
    static QCoro::Task<> previewVideo(QPointer<LinkPreviewStore> self, VideoPreviewClient *videos,
                                      QString url);

    void decodePicture(const QString &source, QByteArray bytes, bool dataUrl);

    GuardedFetcher &m_fetcher;
    VideoPreviewClient *m_videos;
    QHash<QString, Entry> m_cache;
    QStringList m_order; // insertion order of m_cache
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    QHash<QString, Picture> m_pictures;
    QStringList m_pictureOrder;
};
