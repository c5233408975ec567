/*
 * Answers WebSocket opening requests over plain TCP: a connection's bytes are gathered up to the
 * blank line, parsed into a recorded request, and then refused, or accepted and soon closed.
 * Nothing here starts a thread, so the peer is served by the event loop of the thread it lives in,
 * and a test that blocks that loop gets no answer. port() and url() are of use after listen(),
 * which picks a free port.
 */
#include "support/local_websocket_peer.h"
#include "support/loopback_owner.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

LocalWebSocketPeer::LocalWebSocketPeer(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

LocalWebSocketPeer::~LocalWebSocketPeer() = default;

bool LocalWebSocketPeer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LocalWebSocketPeer::port() const
{
    return m_server->serverPort();
}

QString LocalWebSocketPeer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port());
}

// Counts refused openings too, since a request is recorded before it is answered.
int LocalWebSocketPeer::upgrades() const
{
    int n = 0;
    for (const Request &r : m_requests)
        n += r.upgrade ? 1 : 0;
    return n;
}

bool LocalWebSocketPeer::waitForUpgrades(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return upgrades() >= count; }, timeoutMs);
}

void LocalWebSocketPeer::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    // Only the test's own clients are recorded and answered.
    if (fromOtherProcess(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Shared with the read handler below, so the gathered bytes last from one read to the next
    // when the head arrives in pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        if (buffer->contains("\r\n\r\n"))
            return; // answered already; a frame after the opening is not read
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > 64 * 1024)
                socket->abort();
            return;
        }
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = first.value(0);
        const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(first.value(1)));
        request.path = target.path();
        request.query = QUrlQuery(target);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        request.upgrade = request.headers.value("upgrade").toLower() == "websocket";
        m_requests.append(request);
        answer(socket, request, request.headers.value("sec-websocket-key"));
    });
}

void LocalWebSocketPeer::answer(QTcpSocket *socket, const Request &request, const QByteArray &key)
{
    // A plain HTTP request is refused whatever the mode.
    if (!request.upgrade || m_mode == Mode::refuse) {
        const QByteArray body = "refused";
        socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return;
    }
    // The client checks this value against the key it sent: SHA-1 over the key's text and the
    // protocol's fixed GUID, with the raw digest in base64.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC11B65",
                                 QCryptographicHash::Sha1)
            .toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                  accept + "\r\n\r\n");
    // A close frame (1011, the server gave up), then the connection goes.
    static const char closeFrame[] = {char(0x88), 0x02, 0x03, char(0xF3)};
    // 0x88 is a final frame with opcode 8, 0x02 an unmasked payload of two bytes, and 0x03 0xF3
    // the code in network order: 3 * 256 + 243 = 1011.
    socket->write(closeFrame, sizeof(closeFrame));
    socket->flush();
    // The socket is the timer's context, so nothing runs if it is gone before the 200 ms pass.
    QTimer::singleShot(200, socket, [socket] { socket->disconnectFromHost(); });
}
