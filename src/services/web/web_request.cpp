/*
 * Turns a network reply into a WebResponse that a coroutine can await. webGet and webPost start
 * the request and pass the reply to awaitReply, which suspends until it finishes, is aborted by
 * the deadline or is deleted. Failures are reported in the response's fields.
 */
#include "services/web/web_request.h"

#include "base/owned_wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

QCoro::Task<WebResponse> awaitReply(QPointer<QNetworkReply> reply, int timeoutMs)
{
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        // Set before abort(), which emits finished and can resume the wait below.
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs);
    if (!reply->isFinished()) {
        // The manager deletes its replies when it goes; the wait ends then too.
        auto finished = untilSignal(reply.data(), &QNetworkReply::finished);
        co_await finished;
    }
    // From here a late deadline can no longer abort the reply or change timedOut.
    deadline.stop();

    WebResponse response;
    if (!reply) {
        response.error = QStringLiteral("Petición cancelada");
        co_return response;
    }
    reply->deleteLater();
    response.timedOut = timedOut;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the status: headers may have arrived in time while the body did not.
    if (timedOut) {
        response.error = QStringLiteral("Tiempo de espera agotado");
    } else if (status.isValid()) {
        // An HTTP error such as 404 is still an answer: status and body are filled, error stays
        // empty.
        response.status = status.toInt();
        response.body = reply->readAll();
    } else {
        response.error = reply->errorString();
    }
    co_return response;
}

} // namespace

QCoro::Task<WebResponse> webGet(QNetworkAccessManager &network, QNetworkRequest request,
                                int timeoutMs)
{
    return awaitReply(network.get(request), timeoutMs);
}

QCoro::Task<WebResponse> webPost(QNetworkAccessManager &network, QNetworkRequest request,
                                 QByteArray body, int timeoutMs)
{
    return awaitReply(network.post(request, body), timeoutMs);
}
