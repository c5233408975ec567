#include "services/web/web_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

QCoro::Task<WebResponse> webGet(QNetworkAccessManager &network, QNetworkRequest request,
                                int timeoutMs)
{
    QPointer<QNetworkReply> reply = network.get(request);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    deadline.stop();

    WebResponse response;
    if (!reply) {
        response.error = QStringLiteral("Petición cancelada");
        co_return response;
    }
    reply->deleteLater();
    response.timedOut = timedOut;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        response.error = QStringLiteral("Tiempo de espera agotado");
    } else if (status.isValid()) {
        response.status = status.toInt();
        response.body = reply->readAll();
    } else {
        response.error = reply->errorString();
    }
    co_return response;
}
