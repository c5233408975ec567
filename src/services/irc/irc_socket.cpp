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
    QObject::connect(socket, &QIODevice::readyRead, this, &IRCSocket::onReadyRead);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this, &IRCSocket::onSocketError);
    QObject::connect(socket, &QAbstractSocket::disconnected, this, &IRCSocket::onDisconnected);
    m_connected = true;
    TLOG(QStringLiteral("✅ [Socket] Connected to %1 (SSL: %2)")
             .arg(where, ssl ? QStringLiteral("true") : QStringLiteral("false")));
    // Data that arrived together with the handshake.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &IRCSocket::onReadyRead, Qt::QueuedConnection);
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
    QPointer<QSslSocket> socket = m_socket;
    if (!socket)
        return;
    m_buffer.append(socket->readAll());
    qsizetype start = 0;
    while (true) {
        const qsizetype end = m_buffer.indexOf("\r\n", start);
        if (end < 0)
            break;
        const QString line = QString::fromUtf8(m_buffer.constData() + start, end - start);
        start = end + 2;
        Q_EMIT lineReceived(line);
        // A handler may have closed us; what is left belongs to a dead connection.
        if (m_socket != socket)
            return;
    }
    m_buffer.remove(0, start);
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
    m_buffer.clear();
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
    m_buffer.clear();
    m_connected = false;
    m_ended = true;
}
