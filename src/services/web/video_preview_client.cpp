/*
 * Asks an oEmbed endpoint about one video link and turns the JSON answer into a LinkPreview. One
 * coroutine builds the query, awaits webGet and reads four optional text fields through a helper
 * that throws on a wrong type. Failures reach the caller as AppError when it awaits the task,
 * except a status other than 200, which yields an empty preview.
 */
#include "services/web/video_preview_client.h"

#include "base/app_error.h"
#include "services/web/web_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

namespace {

std::optional<QString> textField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Absent and null both mean unset; an empty string is kept as a value.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw AppError(QStringLiteral("oEmbed: «%1» no es texto").arg(QLatin1String(key)));
    return value.toString();
}

} // namespace

VideoPreviewClient::VideoPreviewClient(QNetworkAccessManager &network, QString endpoint,
                                       VideoPreviewTimings timings)
    : m_network(&network)
    , m_endpoint(std::move(endpoint))
    , m_timings(timings)
{}

QCoro::Task<LinkPreview> VideoPreviewClient::fetchVideoPreview(QString videoUrl)
{
    // The QPointer turns null once the manager is destroyed, so a late call throws here.
    if (!m_network)
        throw AppError(QStringLiteral("oEmbed: sin cliente HTTP"));
    QUrl url(m_endpoint);
    // The link goes in fully percent-encoded, so its own "&", "+" and "#" stay in the value.
    const QString query = QStringLiteral("url=%1&format=json")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(videoUrl)));
    url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");

    const WebResponse response = co_await webGet(*m_network, request, m_timings.requestTimeoutMs);
    if (!response.status)
        throw AppError(QStringLiteral("oEmbed: %1").arg(response.error));
    // The site name stays unset here too, so isEmpty() holds; a 200 answer gets at least the
    // default name below and is never empty.
    if (*response.status != 200)
        co_return LinkPreview{};

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw AppError(QStringLiteral("oEmbed: la respuesta no es un objeto JSON"));
    const QJsonObject object = doc.object();
    LinkPreview preview;
    preview.title = textField(object, "title");
    preview.author = textField(object, "author_name");
    preview.imageUrl = textField(object, "thumbnail_url");
    preview.siteName = textField(object, "provider_name");
    if (!preview.siteName)
        preview.siteName = QString::fromLatin1(kDefaultSiteName);
    co_return preview;
}
