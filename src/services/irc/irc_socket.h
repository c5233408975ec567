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
//
// A peer cannot make it hold more than a bounded amount: a line longer than kMaxLineBytes is
// dropped (logged) as it streams past, the socket's own buffer stops reading ahead at
// kReadBufferBytes, and at most kReadChunkBytes are cut into lines per turn of the event loop,
// so a flood never keeps timers and the window waiting for long.
class IRCSocket : public QObject
{
    Q_OBJECT
public:
    // The IRC limit with message tags: 8191 bytes of tags and 512 for the rest, CR LF included.
    static constexpr qsizetype kMaxLineBytes = 8191 + 512;
    static constexpr qsizetype kReadChunkBytes = 64 * 1024;
    static constexpr qsizetype kReadBufferBytes = 1024 * 1024;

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
    // Bytes held back as the start of a line whose CR LF has not come yet.
    qsizetype pendingLineBytes() const { return m_buffer.size(); }

Q_SIGNALS:
    // A complete line, without its CR LF.
    void lineReceived(const QString &line);
    void streamError(const QString &error);
    // The connection ended (the server closed it or it broke after an error).
    void streamDone();

private:
    void onReadyRead();
    // Cuts one chunk into lines; false when a line's handler closed the connection.
    bool consume(const QByteArray &chunk);
    void resetReceiveState();
    void onSocketError();
    void onDisconnected();
    void endStream();

    QPointer<QSslSocket> m_socket;
    QPointer<Completion> m_pendingConnect;
    QByteArray m_buffer;
    // Where the search for CR LF goes on in m_buffer: what lies before it holds none.
    qsizetype m_scanFrom = 0;
    // The rest of an over-long line is skipped up to its CR LF; m_skippedCr: the last byte
    // skipped was a CR.
    bool m_skippingLine = false;
    bool m_skippedCr = false;
    bool m_readQueued = false;
    QString m_trustedCaFile;
    int m_connectTimeoutMs = 8000;
    bool m_connected = false;
    bool m_ended = false;
    bool m_certificateError = false;
    QString m_sslErrors;
};
