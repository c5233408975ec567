#include "services/web/message_translator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

MessageTranslator::MessageTranslator(QNetworkAccessManager &network, QString base,
                                     MessageTranslatorTimings timings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_base(std::move(base))
    , m_timings(timings)
{}

std::optional<std::optional<QString>> MessageTranslator::cached(const QString &text) const
{
    const auto it = m_cache.constFind(text.trimmed());
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void MessageTranslator::put(const QString &text, const std::optional<QString> &value)
{
    if (!m_cache.contains(text)) {
        while (m_order.size() >= kCacheSize)
            m_cache.remove(m_order.takeFirst());
        m_order.append(text);
    }
    m_cache.insert(text, value);
}

void MessageTranslator::translateToSpanish(const QString &input, QObject *context,
                                           std::function<void(std::optional<QString>, bool)> done)
{
    const QString text = input.trimmed();
    QPointer<QObject> guard(context);
    auto answer = [guard, context, done](std::optional<QString> v, bool failed = false) {
        if (!context || guard)
            done(std::move(v), failed);
    };
    if (text.size() < 3)
        return answer(std::nullopt);
    if (const auto hit = cached(text))
        return answer(*hit);

    // Starts are kept 500 ms apart.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 start =
        m_lastStartMs < 0 ? now : std::max(now, m_lastStartMs + m_timings.spacingMs);
    m_lastStartMs = start;
    QPointer<MessageTranslator> self(this);
    QTimer::singleShot(int(start - now), this, [self, text, answer] {
        if (!self)
            return;
        QUrl url(self->m_base);
        url.setPath(url.path() + QStringLiteral("/get"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
        query.addQueryItem(QStringLiteral("langpair"), QStringLiteral("en|es"));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        QNetworkRequest request(url);
        request.setTransferTimeout(self->m_timings.requestTimeoutMs);
        QNetworkReply *reply = self->m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, self, [self, reply, text, answer] {
            reply->deleteLater();
            std::optional<QString> result;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 200) {
                const QByteArray body = reply->read(1024 * 1024).trimmed();
                if (body.startsWith('{')) {
                    const QJsonObject data =
                        QJsonDocument::fromJson(body).object().value(u"responseData").toObject();
                    const QString translated = data.value(u"translatedText").toString().trimmed();
                    if (!translated.isEmpty() && translated.compare(text, Qt::CaseInsensitive) != 0)
                        result = translated;
                }
            }
            self->put(text, result);
            answer(result, status == 0);
        });
    });
}
