/*
 * Plays a web server on a thread of its own: the handler records a request, looks up its canned
 * answer and sends it at once, late or in pieces. The test's thread and the server's meet in one
 * Shared block, whose mutex guards the answers, the request log and the start and stop flags.
 * listen() has to come first, since it starts the thread and blocks until the port is known.
 */
#include "local_http_peer.h"
#include "loopback_owner.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMutexLocker>
#include <QTest>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

// The name becomes the first half of an answer's key, as in "GET /path". A method not listed here
// turns into OTHER, so an answer set for PATCH would not be found.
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

// Writes the answer's head and then its body piece by piece on the peer's own thread; the
// socket, and with it the timer, goes when the connection closes or the peer stops.
template<typename Shared>
void streamBody(QTcpSocket *socket, const LocalHttpPeer::Response &answer,
                const std::shared_ptr<Shared> &shared)
{
    // With no Content-Length the client takes the closing of the connection as the end of the
    // body. The answer's extra headers are not written on this path.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + answer.contentType +
                  "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
    // On its way at once: a client that sees the close before the head sends its request again.
    socket->flush();
    const qint64 limit = answer.stream.sendBytes < 0
                             ? answer.body.size()
                             : std::min<qint64>(answer.stream.sendBytes, answer.body.size());
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qint64>(0);
    // The capture copies the answer, so its body outlives the handler that called this. With a
    // body of 1000 bytes, chunkBytes 400 and no sendBytes, the ticks write 400, 400 and 200; the
    // fourth finds the limit reached and closes or stalls.
    QObject::connect(timer, &QTimer::timeout, socket, [=] {
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->stopped)
                return;
        }
        if (*sent >= limit) {
            timer->stop();
            if (!answer.stream.stall)
                socket->disconnectFromHost();
            return;
        }
        const qint64 n = std::min<qint64>(answer.stream.chunkBytes, limit - *sent);
        socket->write(answer.body.constData() + *sent, n);
        *sent += n;
    });
    timer->start(answer.stream.intervalMs);
}

} // namespace

// Walks from delimiter to delimiter by byte offset, so binary data passes untouched. A body that
// breaks off early yields the parts completed before the break, and a request without a boundary
// yields none.
QList<LocalHttpPeer::Request::Part> LocalHttpPeer::Request::multipartParts() const
{
    QList<Part> parts;
    const QByteArray type = headers.value("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CR LF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headEnd < 0 || next < 0)
            break;
        Part part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            // The leading space keeps a search for name from matching inside filename=. The 3
            // added to the key's length counts that space, the equals sign and the opening quote.
            auto field = [&](const QByteArray &key) {
                const qsizetype k = l.indexOf(" " + key + "=\"");
                if (k < 0)
                    return QByteArray();
                const qsizetype start = k + key.size() + 3;
                return l.mid(start, l.indexOf('"', start) - start);
            };
            if (l.toLower().startsWith("content-disposition:")) {
                part.name = field("name");
                part.fileName = field("filename");
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skips the CR LF and lands on the next delimiter, where the loop expects to start.
        pos = next + 2;
    }
    return parts;
}

LocalHttpPeer::Request::Part LocalHttpPeer::Request::part(const QByteArray &name) const
{
    for (const Part &p : multipartParts()) {
        if (p.name == name)
            return p;
    }
    return {};
}

LocalHttpPeer::LocalHttpPeer() = default;

// The stop flag and the wake-up come before quit(): a handler waiting out its delay does not
// return to the event loop until it is woken, and wait() would last as long as that delay.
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
    // The thread holds its own reference to the shared block and never touches this object.
    std::shared_ptr<Shared> shared = m_shared;
    m_thread.reset(QThread::create([shared] {
        QHttpServer server;
        server.setMissingHandler(
            [shared](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                // Only the test's own clients are recorded and answered.
                if (responder.socket() && fromOtherProcess(*responder.socket())) {
                    responder.socket()->abort();
                    return;
                }
                Request record;
                record.method = methodName(request.method());
                record.path = request.url().path();
                record.query = request.query();
                for (const auto &[name, value] : request.headers())
                    record.headers.insert(name.toLower(), value);
                record.body = request.body();

                Response answer;
                answer.status = 404;
                answer.contentType = "text/plain";
                {
                    QMutexLocker lock(&shared->mutex);
                    // Logged before the delay, so waitForRequests() can return while the answer is
                    // still held back.
                    shared->requests.append(record);
                    // The method's own answer comes first, then the path's, then the 404 made
                    // above. The copy is taken before the wait, so a setResponse() during the
                    // delay does not change it.
                    answer = shared->responses.value(
                        QString::fromLatin1(record.method) + u' ' + record.path,
                        shared->responses.value(record.path, answer));
                    if (answer.delayMs > 0) {
                        QDeadlineTimer deadline(answer.delayMs);
                        // Waiting releases the mutex, so the test can go on setting answers and
                        // reading requests. The loop checks again because a wake-up may come
                        // before the deadline. The peer's thread is blocked meanwhile, and further
                        // requests wait their turn.
                        while (!shared->stopped && !deadline.hasExpired())
                            shared->stopping.wait(&shared->mutex, deadline);
                    }
                    if (shared->stopped)
                        return;
                }
                if (answer.stream.chunkBytes > 0 && answer.status == 200) {
                    streamBody(responder.socket(), answer, shared);
                    return;
                }
                const bool head = record.method == "HEAD";
                responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
                responder.writeHeader("Content-Type", answer.contentType);
                for (const auto &[name, value] : answer.headers)
                    responder.writeHeader(name, value);
                // A HEAD answer carries the length of the body it would have had, and no body.
                responder.writeHeader("Content-Length",
                                      QByteArray::number(head ? 0 : answer.body.size()));
                responder.writeBody(head ? QByteArray() : answer.body);
            });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&shared->mutex);
            shared->port = port;
            // Set after a failed listen too, with port 0; otherwise the caller of listen() would
            // wait for ever.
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

// The path should begin with a slash and hold no query: setPath() encodes a question mark as part
// of the path.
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

// Returns a copy, because the peer's thread may append while the caller reads.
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

// Counts from the last clearRequests(); more requests than asked for also satisfy it.
bool LocalHttpPeer::waitForRequests(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}
