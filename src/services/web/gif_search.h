#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One picture of a GIF search: the small one shown in the grid and the original, which is
// what gets sent.
struct GifResult
{
    QString previewUrl;
    QString originalUrl;
    bool operator==(const GifResult &) const = default;
};

// The network's GIF search relay: GET <webApiBase>/api/giphy_search.php?q=<query>&limit=24,
// answered with GIPHY's own JSON ({"data": [{"id", "images": {"fixed_height": {"url"},
// "original": {"url"}}}]}). Every failure (time-out, transport, a status other than 200, a body
// or an element of the wrong shape) is the empty list: there is nothing to tell the user but
// "no results".
class GifSearch
{
public:
    static constexpr int kLimit = 24;
    static constexpr int kTimeoutMs = 8000;

    GifSearch(QNetworkAccessManager &network, QString webApiBase, int timeoutMs = kTimeoutMs);

    // The request for the query as typed (not trimmed), percent-encoded as a URI component.
    static QUrl requestUrl(const QString &webApiBase, const QString &query);
    // The results of an answer's body, in its order; empty when any part is malformed.
    static QList<GifResult> parse(const QByteArray &body);

    // Empty, without a request, when the trimmed query is empty. This object may go while
    // the answer is awaited; the network may not.
    QCoro::Task<QList<GifResult>> search(QString query) const;

private:
    QNetworkAccessManager &m_network;
    QString m_base;
    int m_timeoutMs;
};
