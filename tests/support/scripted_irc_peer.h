#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// An IRC server played by a test on 127.0.0.1, for what the local network cannot be made to do:
// a server without CAP, a malformed or non-UTF-8 line, a line cut across reads, a server that
// accepts the connection and then never answers.
//
// It records what the client sends, split at CR LF only (a lone LF stays inside its line, a
// doubled CR LF shows up as an empty line), and answers by script. It talks to one client at a
// time: a new connection closes the previous one and starts a fresh record. Every wait runs the
// event loop, so the client under test keeps working while the test waits.
class ScriptedIrcPeer : public QObject
{
    Q_OBJECT
public:
    using Reply = std::function<void(ScriptedIrcPeer &peer, const QString &line)>;

    explicit ScriptedIrcPeer(QObject *parent = nullptr);
    ~ScriptedIrcPeer() override;

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool listen(quint16 port = 0);
    // The same over TLS, with a PEM certificate (its chain may follow it in the file) and an
    // unencrypted PEM key (RSA or EC).
    bool listenTls(const QString &certificateFile, const QString &keyFile, quint16 port = 0);
    quint16 port() const;
    // Stops listening and drops the client.
    void close();

    // Connections accepted since construction (after the TLS handshake for listenTls).
    int connectionCount() const { return m_connectionCount; }
    bool hasClient() const;

    // What the current (latest) client sent. received() holds the complete lines decoded as
    // UTF-8 (malformed bytes become U+FFFD); receivedLineBytes() the same lines undecoded;
    // receivedBytes() every byte exactly as it arrived; pendingBytes() what follows the last
    // CR LF.
    QStringList received() const { return m_lines; }
    QList<QByteArray> receivedLineBytes() const { return m_lineBytes; }
    QByteArray receivedBytes() const { return m_bytes; }
    QByteArray pendingBytes() const { return m_partial; }
    // Forgets the lines and bytes received so far (not a line still incomplete).
    void clearReceived();
    // The lines after the read cursor; moves the cursor to the end.
    QStringList takeNewLines();
    // The nick of the client's last NICK line on this connection.
    QString lastNick() const { return m_lastNick; }

    // The waits return the first line after the read cursor that matches and move the cursor
    // past it, so successive waits find successive lines (lines skipped over are passed too).
    // An empty prefix matches the next line. The time-outs are generous: a loaded machine
    // running the sanitized build can take seconds to answer.
    bool waitForClient(int timeoutMs = 15000);
    bool waitForConnectionCount(int count, int timeoutMs = 15000);
    std::optional<QString> waitForLine(const QString &prefix, int timeoutMs = 15000);
    std::optional<QString> waitForLine(const QRegularExpression &re, int timeoutMs = 15000);
    std::optional<QRegularExpressionMatch> waitForMatch(const QRegularExpression &re,
                                                        int timeoutMs = 15000);
    // Counts every line received on this connection, not only those after the cursor.
    bool waitForLineCount(int count, int timeoutMs = 15000);
    bool waitForDisconnect(int timeoutMs = 15000);

    // Sends the line and one CR LF, encoded as UTF-8.
    void send(const QString &line);
    // Sends exactly these bytes.
    void sendRaw(const QByteArray &bytes);
    // Sends the pieces one by one, running the event loop between them so that the client reads
    // each piece on its own (over loopback a written piece is readable at once).
    void sendRawInPieces(const QList<QByteArray> &pieces, int pauseMs = 20);
    // Closes the connection after what was sent is written.
    void disconnectClient();

    // Rules run for each received line, in the order they were added; the first that matches
    // handles the line and the built-in behaviour of autoRegister() does not see it.
    void onLine(const QString &prefix, Reply reply);
    void onLine(const QRegularExpression &re, Reply reply);
    // Answers a matching line with these lines, where "\1".."\9" are the match's captures,
    // "\0" the whole match, "\\" a backslash and "{nick}" lastNick() ("*" before any NICK).
    void replyTo(const QRegularExpression &re, QStringList lines);
    void clearRules();

    // Behaves as a minimal server: CAP LS / LIST / REQ / END (ACK when every requested name is in
    // caps, NAK otherwise, as a request is all or nothing), 001 and 005 once NICK, USER and a
    // started CAP negotiation's END have arrived, PONG for PING, ERROR and a close for QUIT.
    // Without supportCap every CAP line is ignored, as an old server does. A cap may carry a
    // value ("sasl=PLAIN"); requests name it without.
    void autoRegister(const QString &serverName = QStringLiteral("peer.test"),
                      bool supportCap = true, QStringList caps = {});
    // The tokens of the 005 line.
    void setISupport(const QStringList &tokens) { m_isupport = tokens; }
    QString serverName() const { return m_serverName; }
    // The caps the client has enabled on this connection.
    QStringList enabledCaps() const { return m_enabledCaps; }

    // Accepts connections and records lines but never answers them, like a hung server. What
    // the test itself sends still goes out.
    void setSilent(bool silent) { m_silent = silent; }

Q_SIGNALS:
    void clientConnected();
    void lineReceived(const QString &line);
    void clientDisconnected();

private:
    struct Rule
    {
        QString prefix;
        QRegularExpression re;
        bool isRegex = false;
        Reply reply;
    };

    bool startListening(QTcpServer *server, quint16 port);
    void acceptPending();
    void resetConnection();
    void readFrom(QTcpSocket *socket);
    void onClientDisconnected(QTcpSocket *socket);
    void handleLine(const QByteArray &bytes);
    bool runRules(const QString &line);
    void builtIn(const QString &command, const QStringList &params);
    void handleCap(const QStringList &params);
    void maybeRegister();
    QString target() const;
    std::optional<QString> waitForNext(const std::function<bool(const QString &)> &matches,
                                       int timeoutMs, const QString &what);

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    int m_connectionCount = 0;

    QStringList m_lines;
    QList<QByteArray> m_lineBytes;
    QByteArray m_bytes;
    QByteArray m_partial;
    qsizetype m_cursor = 0;
    QString m_lastNick;

    QList<Rule> m_rules;
    bool m_silent = false;

    bool m_autoRegister = false;
    bool m_supportCap = true;
    QString m_serverName = QStringLiteral("peer.test");
    QStringList m_caps;
    QStringList m_isupport;

    // Registration state of the current connection.
    bool m_gotNick = false;
    bool m_gotUser = false;
    bool m_capNegotiating = false;
    bool m_registered = false;
    QStringList m_enabledCaps;
};
