/*
 * Turns the bytes a client sends into recorded lines and answers each by the first matching rule
 * or, failing that, by a small built-in registration. Data runs from acceptPending() through
 * readFrom() and handleLine() to runRules() and builtIn(), and replies leave through sendRaw().
 * The waits run the event loop until the shared record or the connection state satisfies them.
 * Signals and replies run in the middle of this path and may close the peer or drop the client, so
 * later steps check the server or client again.
 */
#include "scripted_irc_peer.h"

#include "loopback_owner.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

struct ParsedLine
{
    QString command;
    QStringList params;
};

// Enough of the message grammar for the built-in replies: tags and a source are skipped, the
// command is upper-cased, a trailing parameter loses its colon.
ParsedLine parseLine(const QString &line)
{
    ParsedLine parsed;
    QStringView rest(line);
    auto skipSpaces = [&rest] {
        while (rest.startsWith(u' '))
            rest = rest.mid(1);
    };
    auto takeToken = [&rest] {
        const qsizetype space = rest.indexOf(u' ');
        const QStringView token = space < 0 ? rest : rest.left(space);
        rest = space < 0 ? QStringView() : rest.mid(space);
        return token.toString();
    };
    if (rest.startsWith(u'@'))
        takeToken();
    skipSpaces();
    if (rest.startsWith(u':'))
        takeToken();
    skipSpaces();
    parsed.command = takeToken().toUpper();
    for (;;) {
        skipSpaces();
        if (rest.isEmpty())
            break;
        if (rest.startsWith(u':')) {
            parsed.params.append(rest.mid(1).toString());
            break;
        }
        parsed.params.append(takeToken());
    }
    return parsed;
}

QString capName(const QString &cap)
{
    // "sasl=PLAIN" gives "sasl"; a cap without a value comes back whole.
    return cap.section(u'=', 0, 0);
}

QString expandTemplate(const QString &text, const QRegularExpressionMatch &match,
                       const QString &nick)
{
    static const QString nickField = QStringLiteral("{nick}");
    QString out;
    // One pass from left to right, so text put in from a capture or the nick is not expanded
    // again. A backslash before anything but a digit or another backslash is kept as it stands.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next.isDigit()) {
                out += match.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        if (c == u'{' && QStringView(text).mid(i).startsWith(nickField)) {
            out += nick;
            // The loop's own ++i steps over the last character: "{nick}" has six, so five are
            // added here.
            i += nickField.size() - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

ScriptedIrcPeer::ScriptedIrcPeer(QObject *parent)
    : QObject(parent)
    , m_isupport{QStringLiteral("CASEMAPPING=rfc1459"),
                 QStringLiteral("CHANTYPES=#"),
                 QStringLiteral("CHANMODES=b,k,l,imnst"),
                 QStringLiteral("NETWORK=PeerTest"),
                 QStringLiteral("NICKLEN=30"),
                 QStringLiteral("PREFIX=(ov)@+")}
{}

ScriptedIrcPeer::~ScriptedIrcPeer()
{
    // Done while the members still exist, as closing the socket can call onClientDisconnected() at
    // once.
    close();
}

bool ScriptedIrcPeer::listen(quint16 port)
{
    return startListening(new QTcpServer(this), port);
}

bool ScriptedIrcPeer::listenTls(const QString &certificateFile, const QString &keyFile,
                                quint16 port)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
    QFile keyIn(keyFile);
    if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly)) {
        qWarning() << "ScriptedIrcPeer: cannot read" << certificateFile << "or" << keyFile;
        return false;
    }
    const QByteArray pem = keyIn.readAll();
    // QSslKey is null when the PEM does not hold the named algorithm, so RSA is tried first and
    // then EC.
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        qWarning() << "ScriptedIrcPeer: no RSA or EC key in" << keyFile;
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    auto *server = new QSslServer(this);
    server->setSslConfiguration(config);
    return startListening(server, port);
}

bool ScriptedIrcPeer::startListening(QTcpServer *server, quint16 port)
{
    // The previous server goes first, which lets the same port be listened on again.
    close();
    m_server = server;
    // Not newConnection: a TLS server queues a connection only once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &ScriptedIrcPeer::acceptPending);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        // The error text has to be read before the server is deleted.
        qWarning() << "ScriptedIrcPeer: cannot listen on port" << port << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

quint16 ScriptedIrcPeer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void ScriptedIrcPeer::close()
{
    disconnectClient();
    if (m_server) {
        m_server->close();
        // Deletion is deferred because a reply that calls close() may be running inside this
        // server's own signal.
        m_server->deleteLater();
        m_server = nullptr;
    }
}

bool ScriptedIrcPeer::hasClient() const
{
    // A socket that is still closing stays in m_client but no longer counts as a client.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void ScriptedIrcPeer::acceptPending()
{
    // m_server is checked each turn: a reply run from here may close the peer.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // Ours, not the server's, so that close() can let it finish writing.
        socket->setParent(this);
        // A stranger would otherwise take the client's place, and the client would lose
        // what was sent meanwhile when it connects again.
        if (fromOtherProcess(*socket)) {
            qWarning() << "ScriptedIrcPeer: closed a connection from another process, port"
                       << socket->peerPort();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_client) {
            // Our slots come off before abort(), which emits disconnected():
            // onClientDisconnected() would null m_client before the deleteLater() below uses it. A
            // replaced client therefore causes no clientDisconnected() signal.
            m_client->disconnect(this);
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        ++m_connectionCount;
        // Cleared before any signal is connected or byte read, so the new client's first line
        // lands in an empty record.
        resetConnection();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onClientDisconnected(socket); });
        Q_EMIT clientConnected();
        // Bytes may have come with the handshake.
        readFrom(socket);
    }
}

void ScriptedIrcPeer::resetConnection()
{
    // The rules, the silent flag and the connection count are left alone, so one script serves
    // successive connections.
    m_lines.clear();
    m_lineBytes.clear();
    m_bytes.clear();
    m_partial.clear();
    m_cursor = 0;
    m_lastNick.clear();
    m_gotNick = false;
    m_gotUser = false;
    m_capNegotiating = false;
    m_registered = false;
    m_enabledCaps.clear();
}

void ScriptedIrcPeer::readFrom(QTcpSocket *socket)
{
    if (socket != m_client)
        return;
    const QByteArray chunk = socket->readAll();
    m_bytes += chunk;
    m_partial += chunk;
    qsizetype end;
    // "NICK a\r\nUS" yields the line "NICK a" and leaves "US" for the next read. The client is
    // compared each turn because a reply may have dropped or replaced it.
    while (socket == m_client && (end = m_partial.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_partial.left(end);
        // The line is taken out before it is handled: a reply that runs the event loop can
        // re-enter this method and would otherwise handle it twice.
        m_partial.remove(0, end + 2);
        handleLine(line);
    }
}

void ScriptedIrcPeer::onClientDisconnected(QTcpSocket *socket)
{
    // Picks up bytes that arrived just before the close. Their lines are recorded and signalled
    // but not answered, since hasClient() is already false.
    readFrom(socket);
    if (socket != m_client)
        return;
    socket->deleteLater();
    // Nulled before the signal, so its receivers already find no client.
    m_client = nullptr;
    Q_EMIT clientDisconnected();
}

void ScriptedIrcPeer::handleLine(const QByteArray &bytes)
{
    const QString line = QString::fromUtf8(bytes);
    // Both lists grow together, so an index names the same line in each.
    m_lineBytes.append(bytes);
    m_lines.append(line);
    const ParsedLine parsed = parseLine(line);
    // Noted before the signal and the rules, so lastNick() is up to date inside them, and in
    // silent mode too.
    if (parsed.command == u"NICK" && !parsed.params.isEmpty())
        m_lastNick = parsed.params.first();
    Q_EMIT lineReceived(line);

    if (m_silent || !hasClient())
        return;
    // A rule that takes a NICK or USER line also hides it from builtIn(), so that line does not
    // count towards the built-in 001.
    if (runRules(line))
        return;
    if (m_autoRegister)
        builtIn(parsed.command, parsed.params);
}

bool ScriptedIrcPeer::runRules(const QString &line)
{
    // A copy, as a reply may add rules.
    const QList<Rule> rules = m_rules;
    for (const Rule &rule : rules) {
        // Rules see the raw line and prefixes are case-sensitive: "NICK" does not match "nick a",
        // though builtIn() accepts it. An empty prefix matches every line.
        const bool matches =
            rule.isRegex ? rule.re.match(line).hasMatch() : line.startsWith(rule.prefix);
        if (matches) {
            rule.reply(*this, line);
            return true;
        }
    }
    return false;
}

void ScriptedIrcPeer::builtIn(const QString &command, const QStringList &params)
{
    if (command == u"CAP") {
        if (m_supportCap)
            handleCap(params);
    } else if (command == u"NICK") {
        // A NICK without a parameter counts only if an earlier one gave a nick.
        m_gotNick = !m_lastNick.isEmpty();
        maybeRegister();
    } else if (command == u"USER") {
        m_gotUser = true;
        maybeRegister();
    } else if (command == u"PING") {
        if (params.isEmpty())
            send(QStringLiteral(":%1 409 %2 :No origin specified").arg(m_serverName, target()));
        else
            send(QStringLiteral(":%1 PONG %1 :%2").arg(m_serverName, params.first()));
    } else if (command == u"QUIT") {
        send(QStringLiteral("ERROR :Closing link (Quit)"));
        disconnectClient();
    }
}

void ScriptedIrcPeer::handleCap(const QStringList &params)
{
    // A bare "CAP" has an empty subcommand and ends in the 410 reply.
    const QString sub = params.value(0).toUpper();
    const QString reply = QStringLiteral(":%1 CAP %2 %3 :%4");
    if (sub == u"LS") {
        // Holds back 001 until END arrives. Once registered, a further LS or REQ opens no
        // negotiation.
        if (!m_registered)
            m_capNegotiating = true;
        send(reply.arg(m_serverName, target(), sub, m_caps.join(u' ')));
    } else if (sub == u"LIST") {
        send(reply.arg(m_serverName, target(), sub, m_enabledCaps.join(u' ')));
    } else if (sub == u"REQ") {
        if (!m_registered)
            m_capNegotiating = true;
        QStringList known;
        for (const QString &cap : m_caps)
            known.append(capName(cap));
        // The names must come as one parameter, "CAP REQ :a b"; without the colon only the first
        // would be seen.
        const QStringList requested = params.value(1).split(u' ', Qt::SkipEmptyParts);
        bool acceptable = !requested.isEmpty();
        for (const QString &name : requested) {
            const QString bare = name.startsWith(u'-') ? name.mid(1) : name;
            acceptable = acceptable && known.contains(bare);
        }
        // Nothing is changed until every name has been checked. With caps "sasl=PLAIN", a request
        // for "sasl foo" gets NAK and enables nothing, while "-sasl" gets ACK and removes it.
        if (acceptable) {
            for (const QString &name : requested) {
                if (name.startsWith(u'-'))
                    m_enabledCaps.removeAll(name.mid(1));
                else if (!m_enabledCaps.contains(name))
                    m_enabledCaps.append(name);
            }
        }
        send(reply.arg(m_serverName, target(),
                       acceptable ? QStringLiteral("ACK") : QStringLiteral("NAK"),
                       requested.join(u' ')));
    } else if (sub == u"END") {
        m_capNegotiating = false;
        maybeRegister();
    } else {
        send(QStringLiteral(":%1 410 %2 %3 :Invalid CAP command")
                 .arg(m_serverName, target(), params.value(0)));
    }
}

void ScriptedIrcPeer::maybeRegister()
{
    // NICK, USER and CAP END each call this, as their order varies; the last one needed gets
    // through. For CAP LS, NICK, USER, END that is END. m_registered keeps the welcome to once per
    // connection.
    if (m_registered || !m_gotNick || !m_gotUser || m_capNegotiating)
        return;
    m_registered = true;
    send(QStringLiteral(":%1 001 %2 :Welcome").arg(m_serverName, m_lastNick));
    send(QStringLiteral(":%1 005 %2 %3 :are supported by this server")
             .arg(m_serverName, m_lastNick, m_isupport.join(u' ')));
}

QString ScriptedIrcPeer::target() const
{
    // Stays "*" until 001 is sent, even after NICK, whereas replyTo() uses the nick as soon as it
    // is known.
    return m_registered ? m_lastNick : QStringLiteral("*");
}

void ScriptedIrcPeer::clearReceived()
{
    m_lines.clear();
    m_lineBytes.clear();
    m_bytes.clear();
    // The cursor is an index into m_lines, so it must restart with the list.
    m_cursor = 0;
}

QStringList ScriptedIrcPeer::takeNewLines()
{
    const QStringList lines = m_lines.mid(m_cursor);
    m_cursor = m_lines.size();
    return lines;
}

bool ScriptedIrcPeer::waitForClient(int timeoutMs)
{
    return QTest::qWaitFor([this] { return hasClient(); }, timeoutMs);
}

bool ScriptedIrcPeer::waitForConnectionCount(int count, int timeoutMs)
{
    // At least, not exactly: several connections may be accepted between two checks.
    return QTest::qWaitFor([this, count] { return m_connectionCount >= count; }, timeoutMs);
}

std::optional<QString>
ScriptedIrcPeer::waitForNext(const std::function<bool(const QString &)> &matches, int timeoutMs,
                             const QString &what)
{
    qsizetype found = -1;
    const bool ok = QTest::qWaitFor(
        [&] {
            // Rescans from the cursor at each check. If the client reconnects during the wait,
            // resetConnection() empties the lines and zeroes the cursor, so the search goes on in
            // the new record.
            for (qsizetype i = m_cursor; i < m_lines.size(); ++i) {
                if (matches(m_lines.at(i))) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!ok) {
        // The connection count tells a lost line from a client that connected again.
        qWarning().noquote() << "ScriptedIrcPeer: no line" << what << "after"
                             << m_lines.mid(0, m_cursor) << "in" << m_lines.mid(m_cursor)
                             << "on connection" << m_connectionCount;
        return std::nullopt;
    }
    // Moved only on success: with the cursor at 1 and a match at 3 it becomes 4. After a time-out
    // it stays, so another wait can search the same lines.
    m_cursor = found + 1;
    return m_lines.at(found);
}

std::optional<QString> ScriptedIrcPeer::waitForLine(const QString &prefix, int timeoutMs)
{
    return waitForNext([&prefix](const QString &line) { return line.startsWith(prefix); },
                       timeoutMs, QStringLiteral("starting with \"%1\"").arg(prefix));
}

std::optional<QString> ScriptedIrcPeer::waitForLine(const QRegularExpression &re, int timeoutMs)
{
    return waitForNext([&re](const QString &line) { return re.match(line).hasMatch(); }, timeoutMs,
                       QStringLiteral("matching /%1/").arg(re.pattern()));
}

std::optional<QRegularExpressionMatch> ScriptedIrcPeer::waitForMatch(const QRegularExpression &re,
                                                                     int timeoutMs)
{
    const std::optional<QString> line = waitForLine(re, timeoutMs);
    if (!line)
        return std::nullopt;
    // waitForLine() returns only the text, so the captures come from matching it again.
    return re.match(*line);
}

bool ScriptedIrcPeer::waitForLineCount(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return m_lines.size() >= count; }, timeoutMs);
}

bool ScriptedIrcPeer::waitForDisconnect(int timeoutMs)
{
    // Also true at once when no client has connected yet, so wait for the client first.
    return QTest::qWaitFor([this] { return !hasClient(); }, timeoutMs);
}

void ScriptedIrcPeer::send(const QString &line)
{
    sendRaw(line.toUtf8() + "\r\n");
}

void ScriptedIrcPeer::sendRaw(const QByteArray &bytes)
{
    if (!hasClient()) {
        qWarning() << "ScriptedIrcPeer: no client to send" << bytes;
        return;
    }
    m_client->write(bytes);
    // Hands the bytes to the system now instead of when the event loop next runs.
    m_client->flush();
}

void ScriptedIrcPeer::sendRawInPieces(const QList<QByteArray> &pieces, int pauseMs)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        sendRaw(pieces.at(i));
        if (i + 1 == pieces.size())
            break;
        // hasClient() is tested first because m_client can become null during the wait.
        if (!QTest::qWaitFor([this] { return !hasClient() || m_client->bytesToWrite() == 0; }))
            qWarning() << "ScriptedIrcPeer: a piece is still unwritten";
        QTest::qWait(pauseMs);
    }
}

void ScriptedIrcPeer::disconnectClient()
{
    // m_client is not cleared here; onClientDisconnected() does that once the socket has closed.
    if (m_client)
        m_client->disconnectFromHost();
}

void ScriptedIrcPeer::onLine(const QString &prefix, Reply reply)
{
    m_rules.append(Rule{prefix, {}, false, std::move(reply)});
}

void ScriptedIrcPeer::onLine(const QRegularExpression &re, Reply reply)
{
    if (!re.isValid())
        qWarning() << "ScriptedIrcPeer: invalid pattern" << re.pattern() << re.errorString();
    // An invalid pattern is still added but matches nothing, so later rules keep working.
    m_rules.append(Rule{{}, re, true, std::move(reply)});
}

void ScriptedIrcPeer::replyTo(const QRegularExpression &re, QStringList lines)
{
    // The lambda owns copies of the pattern and the lines, while the nick is read anew for each
    // reply.
    onLine(re, [re, lines = std::move(lines)](ScriptedIrcPeer &peer, const QString &line) {
        const QRegularExpressionMatch match = re.match(line);
        const QString nick = peer.lastNick().isEmpty() ? QStringLiteral("*") : peer.lastNick();
        for (const QString &text : lines)
            peer.send(expandTemplate(text, match, nick));
    });
}

void ScriptedIrcPeer::clearRules()
{
    m_rules.clear();
}

void ScriptedIrcPeer::autoRegister(const QString &serverName, bool supportCap, QStringList caps)
{
    // Takes effect from the next line handled; the state of a live connection is not reset.
    m_autoRegister = true;
    m_serverName = serverName;
    m_supportCap = supportCap;
    m_caps = std::move(caps);
}
