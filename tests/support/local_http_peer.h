#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QWaitCondition>
#include <memory>

class QThread;

// A web server played by a test on 127.0.0.1: canned answers per path, optionally late, and a
// record of the requests. It runs on a thread of its own, so an answer held back for a while
// never blocks the client under test, which keeps running on the test's event loop.
class LocalHttpPeer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // How long the answer is held back; the client may give up meanwhile.
        int delayMs = 0;
        // Extra response headers (name, value), e.g. {"x-avatar-exists", "true"}.
        QList<QPair<QByteArray, QByteArray>> headers;

        // A body streamed as a live radio sends it: no length, chunkBytes every intervalMs.
        // After sendBytes (the whole body when -1) the peer closes the connection (the
        // stream ends), or with stall keeps it open and sends nothing more.
        struct Stream
        {
            int chunkBytes = 0; // 0: the whole body at once, with its length
            int intervalMs = 50;
            qint64 sendBytes = -1;
            bool stall = false;
        };
        Stream stream;

        // The body with its status, held back delayMs.
        static Response of(QByteArray body, int status = 200, int delayMs = 0)
        {
            Response r;
            r.status = status;
            r.body = std::move(body);
            r.delayMs = delayMs;
            return r;
        }
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        // Header names lower-cased.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;

        // A multipart/form-data body split into its parts.
        struct Part
        {
            QByteArray name;
            QByteArray fileName;
            QByteArray contentType;
            QByteArray data;
        };
        QList<Part> multipartParts() const;
        // The part named so, or an empty one.
        Part part(const QByteArray &name) const;
    };

    LocalHttpPeer();
    ~LocalHttpPeer();
    LocalHttpPeer(const LocalHttpPeer &) = delete;
    LocalHttpPeer &operator=(const LocalHttpPeer &) = delete;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    QUrl url(const QString &path) const;

    // The answer to requests for the path; a path without one gets 404 with an empty body.
    void setResponse(const QString &path, const Response &response);
    // The answer to that method's requests for the path, before the path's own.
    void setResponse(const QByteArray &method, const QString &path, const Response &response)
    {
        setResponse(QString::fromLatin1(method) + u' ' + path, response);
    }
    void clearResponses();

    QList<Request> requests() const;
    void clearRequests();
    // Runs the caller's event loop until that many requests arrived.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

private:
    struct Shared
    {
        mutable QMutex mutex;
        // Signals both the start (listening) and the end (stopped).
        QWaitCondition stopping;
        bool listening = false;
        quint16 port = 0;
        bool stopped = false;
        QHash<QString, Response> responses;
        QList<Request> requests;
    };

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};
