#include "local_http_peer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

} // namespace

LocalHttpPeer::LocalHttpPeer() = default;

LocalHttpPeer::~LocalHttpPeer()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->stopped = true;
        m_shared->stopping.wakeAll(); // ends an answer still held back
    }
    m_thread->quit();
    m_thread->wait();
}

bool LocalHttpPeer::listen()
{
    if (m_thread)
        return m_port != 0;
    std::shared_ptr<Shared> shared = m_shared;
    m_thread.reset(QThread::create([shared] {
        QHttpServer server;
        server.setMissingHandler(
            [shared](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                Request record;
                record.method = methodName(request.method());
                record.path = request.url().path();
                record.query = request.query();
                for (const auto &[name, value] : request.headers())
                    record.headers.insert(name.toLower(), value);

                Response answer;
                answer.status = 404;
                answer.contentType = "text/plain";
                {
                    QMutexLocker lock(&shared->mutex);
                    shared->requests.append(record);
                    answer = shared->responses.value(record.path, answer);
                    if (answer.delayMs > 0) {
                        QDeadlineTimer deadline(answer.delayMs);
                        while (!shared->stopped && !deadline.hasExpired())
                            shared->stopping.wait(&shared->mutex, deadline);
                    }
                    if (shared->stopped)
                        return;
                }
                if (!answer.headers.isEmpty()) {
                    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
                    responder.writeHeader("Content-Type", answer.contentType);
                    responder.writeHeader("Content-Length",
                                          QByteArray::number(answer.body.size()));
                    for (const auto &h : answer.headers)
                        responder.writeHeader(h.first, h.second);
                    responder.writeBody(answer.body);
                    return;
                }
                responder.write(answer.body, answer.contentType,
                                QHttpServerResponder::StatusCode(answer.status));
            });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&shared->mutex);
            shared->port = port;
            shared->listening = true;
            shared->stopping.wakeAll();
        }
        if (port == 0)
            return;
        // QThread::quit() ends every event loop of its thread, this one included.
        QEventLoop loop;
        loop.exec();
    }));
    m_thread->start();
    QMutexLocker lock(&m_shared->mutex);
    while (!m_shared->listening)
        m_shared->stopping.wait(&m_shared->mutex);
    m_port = m_shared->port;
    return m_port != 0;
}

QUrl LocalHttpPeer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl LocalHttpPeer::url(const QString &path) const
{
    QUrl u = baseUrl();
    u.setPath(path);
    return u;
}

void LocalHttpPeer::setResponse(const QString &path, const Response &response)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->responses.insert(path, response);
}

void LocalHttpPeer::clearResponses()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->responses.clear();
}

QList<LocalHttpPeer::Request> LocalHttpPeer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

void LocalHttpPeer::clearRequests()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
}

bool LocalHttpPeer::waitForRequests(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}
