#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class Completion;
class QSslSocket;

// One TCP or TLS connection, cut into lines at CR LF. Bytes are cut first and each line is
// decoded alone, so a UTF-8 sequence split across reads is decoded whole and malformed bytes
// become replacement characters instead of ending the connection.
class IRCSocket : public QObject
{
    Q_OBJECT
public:
    explicit IRCSocket(QObject *parent = nullptr);
    ~IRCSocket() override;

    // A CA certificate file (PEM) trusted besides the system's, for TLS connections.
    void setTrustedCaFile(const QString &path) { m_trustedCaFile = path; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

    // Throws AppError with a text naming the kind of failure ("SocketException: ...",
    // "TimeoutException: ...", "TlsException: ...").
    QCoro::Task<> connect(QString host, quint16 port, bool ssl);

    // Writes the line with exactly one CR LF after it (a line that already ends so gets no
    // second one). Throws AppError("No conectado al servidor") when not connected.
    void write(const QString &line);

    // Drops the connection without signals; a pending connect fails.
    void dispose();
    void close() { dispose(); }
    // Lets written lines (a QUIT) reach the server, then closes; the wrapper deletes itself.
    void closeGracefully();

    bool isConnected() const;
    // The last failed attempt failed on certificate verification.
    bool lastErrorWasCertificate() const { return m_certificateError; }
    QString kind() const { return QStringLiteral("IRCSocket (QSslSocket nativo)"); }

Q_SIGNALS:
    // A complete line, without its CR LF.
    void lineReceived(const QString &line);
    void streamError(const QString &error);
    // The connection ended (the server closed it or it broke after an error).
    void streamDone();

private:
    void onReadyRead();
    void onSocketError();
    void onDisconnected();
    void endStream();

    QPointer<QSslSocket> m_socket;
    QPointer<Completion> m_pendingConnect;
    QByteArray m_buffer;
    QString m_trustedCaFile;
    int m_connectTimeoutMs = 8000;
    bool m_connected = false;
    bool m_ended = false;
    bool m_certificateError = false;
    QString m_sslErrors;
};
