#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What a link preview shows; all four unset is the empty preview.
struct LinkPreview
{
    std::optional<QString> title;
    std::optional<QString> author; // for a video: the channel
    std::optional<QString> imageUrl;
    std::optional<QString> siteName;

    bool isEmpty() const { return !title && !author && !imageUrl && !siteName; }
    bool operator==(const LinkPreview &) const = default;
};

struct VideoPreviewTimings
{
    int requestTimeoutMs = 5000;
};

// Title, channel and picture of a video link, from the video site's oEmbed endpoint.
class VideoPreviewClient
{
public:
    // The endpoint comes from NetworkConfig ("oembedEndpoint"); the network access manager
    // must outlive the client.
    VideoPreviewClient(QNetworkAccessManager &network, QString endpoint,
                       VideoPreviewTimings timings = {});

    // A non-200 answer gives the empty preview. A time-out, a network error, a body that is not
    // a JSON object or a field that is not text throws AppError; the preview fetcher turns that
    // into an empty preview.
    QCoro::Task<LinkPreview> fetchVideoPreview(QString videoUrl);

    static constexpr const char *kDefaultSiteName = "YouTube";

private:
    QPointer<QNetworkAccessManager> m_network;
    QString m_endpoint;
    VideoPreviewTimings m_timings;
};
