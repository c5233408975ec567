#include "services/web/assistant_proxy.h"

#include "base/owned_wait.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

AssistantProxy::AssistantProxy(QNetworkAccessManager &network, QString webApiBase,
                               AssistantProxyTimings timings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_base(webBase(webApiBase))
    , m_timings(timings)
{}

QCoro::Task<bool> AssistantProxy::isAvailable()
{
    if (m_probed)
        co_return m_available;
    const QPointer<AssistantProxy> self(this);
    if (m_probing) {
        auto known = untilSignal(this, &AssistantProxy::availabilityKnownNow);
        co_await known;
        co_return self &&m_available;
    }
    m_probing = true;
    QCoro::Task<WebResponse> probing = webGet(
        m_network, QNetworkRequest(QUrl(m_base + QLatin1String(kPath))), m_timings.probeTimeoutMs);
    const WebResponse response = co_await std::move(probing);
    if (!self)
        co_return false;
    if (!response.status) {
        m_available = false;
    } else if (*response.status == 200) {
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        m_available = doc.isObject() && doc.object().value(u"available") == QJsonValue(true);
    }
    m_probing = false;
    m_probed = true;
    Q_EMIT availabilityKnownNow();
    co_return m_available;
}

QCoro::Task<AssistantProxy::Answer> AssistantProxy::ask(QString question)
{
    QNetworkRequest request(QUrl(m_base + QLatin1String(kPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("question"), question}})
                                .toJson(QJsonDocument::Compact);
    QCoro::Task<WebResponse> asking = webPost(m_network, request, body, m_timings.askTimeoutMs);
    const WebResponse response = co_await std::move(asking);
    Answer answer;
    answer.status = response.status;
    if (!response.status) {
        answer.error = response.error;
        co_return answer;
    }
    if (*response.status != 200)
        co_return answer;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parse);
    if (!doc.isObject()) {
        answer.error = parse.error != QJsonParseError::NoError
                           ? parse.errorString()
                           : QStringLiteral("la respuesta no es un objeto JSON");
        co_return answer;
    }
    const QJsonValue text = doc.object().value(u"answer");
    if (text.isString() && !text.toString().trimmed().isEmpty())
        answer.text = text.toString().trimmed();
    co_return answer;
}
