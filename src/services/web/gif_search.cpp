/*
 * Turns a typed query into a request to the relay and the relay's JSON into pairs of preview and
 * original addresses. search() drives it: a blank query ends at once, otherwise requestUrl()
 * builds the address, the awaited GET brings the body, and parse() reads it only on status 200.
 * parse() is all or nothing, so one malformed element discards those already read. Both static
 * steps depend on their arguments alone and can be used without a network.
 */
#include "services/web/gif_search.h"

#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <optional>

namespace {

// The text member `key` of the object, none when missing or not text.
std::optional<QString> textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// images.<size>.url, none when any step is missing or of another type.
std::optional<QString> imageUrl(const QJsonObject &images, QLatin1String size)
{
    const QJsonValue v = images.value(size);
    if (!v.isObject())
        return std::nullopt;
    return textOf(v.toObject(), QLatin1String("url"));
}

} // namespace

GifSearch::GifSearch(QNetworkAccessManager &network, QString webApiBase, int timeoutMs)
    : m_network(network)
    , m_base(std::move(webApiBase))
    , m_timeoutMs(timeoutMs)
{}

QUrl GifSearch::requestUrl(const QString &webApiBase, const QString &query)
{
    // A URI component: letters, digits and -_.!~*'() stay, everything else is %XX of UTF-8.
    const QByteArray q = QUrl::toPercentEncoding(query, "!*'()");
    // The query is encoded before it is joined, so a&b travels as q=a%26b and cannot start a
    // second parameter. StrictMode takes the text as built instead of repairing it.
    return QUrl(webAddress(webApiBase, u"/api/giphy_search.php?q=") + QString::fromLatin1(q) +
                    QStringLiteral("&limit=") + QString::number(kLimit),
                QUrl::StrictMode);
}

QList<GifResult> GifSearch::parse(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray())
        return {};
    QList<GifResult> out;
    for (const QJsonValue &item : data.toArray()) {
        if (!item.isObject())
            return {};
        const QJsonObject o = item.toObject();
        const QJsonValue images = o.value(QLatin1String("images"));
        // The id must be there and be text although no result carries it.
        if (!textOf(o, QLatin1String("id")) || !images.isObject())
            return {};
        const std::optional<QString> preview =
            imageUrl(images.toObject(), QLatin1String("fixed_height"));
        const std::optional<QString> original =
            imageUrl(images.toObject(), QLatin1String("original"));
        if (!preview || !original)
            return {};
        out.append(GifResult{*preview, *original});
    }
    return out;
}

QCoro::Task<QList<GifResult>> GifSearch::search(QString query) const
{
    if (query.trimmed().isEmpty())
        co_return QList<GifResult>{};
    QNetworkRequest request(requestUrl(m_base, query));
    // Members are read only up to this point; after the wait only the local response and the
    // static parse() are used, which is what lets this object go meanwhile.
    const WebResponse response = co_await webGet(m_network, std::move(request), m_timeoutMs);
    if (response.status != 200)
        co_return QList<GifResult>{};
    co_return parse(response.body);
}
