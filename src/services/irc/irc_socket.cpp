#include "services/irc/irc_socket.h"

#include "base/completion.h"
#include "base/log.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

IRCSocket::IRCSocket(QObject *parent)
    : QObject(parent)
{}

IRCSocket::~IRCSocket()
{
    // Going away is not a failed attempt: a connect still waiting ends with OwnerGone (its
    // completion goes first) rather than an error its caller would go on to handle.
    delete m_pendingConnect.data();
    dispose();
}

bool IRCSocket::isConnected() const
{
    return m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<> IRCSocket::connect(QString host, quint16 port, bool ssl)
{
    dispose();
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    TLOG(ssl ? QStringLiteral("🔌 [Socket] Connecting (SSL) to %1...").arg(where)
             : QStringLiteral("🔌 [Socket] Connecting to %1...").arg(where));

    m_certificateError = false;
    m_sslErrors.clear();
    m_ended = false;
    auto *socket = new QSslSocket(this);
    // Qt stops reading ahead here: a peer that sends faster than we cut lines meets TCP's own
    // back-pressure instead of growing our memory.
    socket->setReadBufferSize(kReadBufferBytes);
    m_socket = socket;
    auto *done = new Completion(this);
    m_pendingConnect = done;

    QObject::connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        m_certificateError = true;
        QStringList texts;
        for (const QSslError &e : errors)
            texts.append(e.errorString());
        m_sslErrors = texts.join(QStringLiteral("; "));
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, done, [this, socket, done] {
        if (m_sslErrors.isEmpty() && socket->error() == QAbstractSocket::SslHandshakeFailedError)
            m_sslErrors = socket->errorString();
        if (!m_sslErrors.isEmpty())
            done->fail(QStringLiteral("TlsException: %1").arg(m_sslErrors));
        else
            done->fail(QStringLiteral("SocketException: %1").arg(socket->errorString()));
    });
    if (ssl) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        if (!m_trustedCaFile.isEmpty())
            conf.addCaCertificates(m_trustedCaFile, QSsl::Pem);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(conf);
        QObject::connect(socket, &QSslSocket::encrypted, done, [done] { done->complete(); });
        socket->connectToHostEncrypted(host, port);
    } else {
        QObject::connect(socket, &QAbstractSocket::connected, done, [done] { done->complete(); });
        socket->connectToHost(host, port);
    }

    try {
        co_await done->wait(std::chrono::milliseconds(m_connectTimeoutMs),
                            QStringLiteral("TimeoutException: Tiempo de conexión agotado (%1 ms)")
                                .arg(m_connectTimeoutMs));
    } catch (const AppError &e) {
        TLOG(QStringLiteral("❌ [Socket] Connection error to %1: %2").arg(where, e.message()));
        done->deleteLater();
        if (m_socket == socket)
            dispose();
        throw;
    }
    done->deleteLater();
    if (m_socket != socket) // disposed while connecting
        throw AppError(QStringLiteral("SocketException: Conexión cancelada"));

    QObject::disconnect(socket, nullptr, this, nullptr);
    QObject::connect(socket, &QIODevice::readyRead, this, [this] {
        if (!m_readQueued)
            onReadyRead();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this, &IRCSocket::onSocketError);
    QObject::connect(socket, &QAbstractSocket::disconnected, this, &IRCSocket::onDisconnected);
    m_connected = true;
    TLOG(QStringLiteral("✅ [Socket] Connected to %1 (SSL: %2)")
             .arg(where, ssl ? QStringLiteral("true") : QStringLiteral("false")));
    // Data that arrived together with the handshake.
    if (socket->bytesAvailable() > 0) {
        m_readQueued = true;
        QMetaObject::invokeMethod(this, &IRCSocket::onReadyRead, Qt::QueuedConnection);
    }
}

void IRCSocket::write(const QString &line)
{
    if (!isConnected())
        throw AppError(QStringLiteral("No conectado al servidor"));
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith("\r\n"))
        bytes.append("\r\n");
    m_socket->write(bytes);
}

void IRCSocket::onReadyRead()
{
    m_readQueued = false;
    QPointer<QSslSocket> socket = m_socket;
    if (!socket)
        return;
    const QByteArray chunk = socket->read(kReadChunkBytes);
    if (!consume(chunk) || m_socket != socket)
        return;
    // The rest waits for the next turn, so timers and painting run in between.
    if (socket->bytesAvailable() > 0 && !m_readQueued) {
        m_readQueued = true;
        QMetaObject::invokeMethod(this, &IRCSocket::onReadyRead, Qt::QueuedConnection);
    }
}

bool IRCSocket::consume(const QByteArray &chunk)
{
    const QPointer<QSslSocket> socket = m_socket;
    qsizetype from = 0;
    if (m_skippingLine) {
        if (m_skippedCr && chunk.startsWith('\n')) {
            from = 1;
        } else {
            const qsizetype end = chunk.indexOf("\r\n");
            if (end < 0) {
                m_skippedCr = chunk.endsWith('\r') || (chunk.isEmpty() && m_skippedCr);
                return true;
            }
            from = end + 2;
        }
        m_skippingLine = false;
        m_skippedCr = false;
    }
    m_buffer.append(chunk.constData() + from, chunk.size() - from);

    qsizetype start = 0;
    while (true) {
        const qsizetype end = m_buffer.indexOf("\r\n", std::max(start, m_scanFrom));
        if (end < 0)
            break;
        const qsizetype lineStart = start;
        start = end + 2;
        m_scanFrom = start;
        if (end + 2 - lineStart > kMaxLineBytes) {
            TLOG(QStringLiteral("⚠️ [Socket] Línea de %1 bytes descartada (máximo %2)")
                     .arg(end + 2 - lineStart)
                     .arg(kMaxLineBytes));
            continue;
        }
        const QString line = QString::fromUtf8(m_buffer.constData() + lineStart, end - lineStart);
        Q_EMIT lineReceived(line);
        // A handler may have closed us; what is left belongs to a dead connection.
        if (m_socket != socket)
            return false;
    }
    m_buffer.remove(0, start);
    // A CR at the very end may be the first half of the next CR LF.
    m_scanFrom = std::max<qsizetype>(0, m_buffer.size() - 1);
    if (m_buffer.size() > kMaxLineBytes) {
        TLOG(QStringLiteral("⚠️ [Socket] Línea de más de %1 bytes descartada")
                 .arg(kMaxLineBytes));
        m_skippingLine = true;
        m_skippedCr = m_buffer.endsWith('\r');
        m_buffer.clear();
        m_buffer.squeeze();
        m_scanFrom = 0;
    }
    return true;
}

void IRCSocket::onSocketError()
{
    if (!m_socket || m_ended)
        return;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return; // disconnected() follows and ends the stream
    // An error ends the stream: no "done" follows it.
    const QString error = m_socket->errorString();
    m_connected = false;
    m_ended = true;
    Q_EMIT streamError(error);
}

void IRCSocket::onDisconnected()
{
    m_connected = false;
    endStream();
}

void IRCSocket::endStream()
{
    if (m_ended)
        return;
    m_ended = true;
    m_connected = false;
    Q_EMIT streamDone();
}

void IRCSocket::closeGracefully()
{
    if (m_pendingConnect)
        m_pendingConnect->fail(QStringLiteral("SocketException: Conexión cancelada"));
    m_pendingConnect = nullptr;
    if (QSslSocket *socket = m_socket) {
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        // Outlives this wrapper for the last lines, but not our owner: nothing is left open
        // (or allocated) once the service that used it is gone.
        socket->setParent(parent());
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(2000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    }
    resetReceiveState();
    m_connected = false;
    m_ended = true;
    deleteLater();
}

void IRCSocket::dispose()
{
    if (m_pendingConnect)
        m_pendingConnect->fail(QStringLiteral("SocketException: Conexión cancelada"));
    m_pendingConnect = nullptr;
    if (m_socket) {
        QSslSocket *socket = m_socket;
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    resetReceiveState();
    m_connected = false;
    m_ended = true;
}

void IRCSocket::resetReceiveState()
{
    m_buffer.clear();
    m_scanFrom = 0;
    m_skippingLine = false;
    m_skippedCr = false;
}
