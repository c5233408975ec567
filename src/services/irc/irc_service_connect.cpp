#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_socket.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

IRCSocket *IRCService::freshSocket()
{
    auto *socket = new IRCSocket(this);
    socket->setTrustedCaFile(m_network.trustedCaFile);
    socket->setConnectTimeoutMs(m_timings.connectTimeoutMs);
    m_socket = socket;
    return socket;
}

void IRCService::closeSocket()
{
    if (!m_socket)
        return;
    IRCSocket *old = m_socket;
    m_socket = nullptr;
    old->close();
    old->deleteLater();
}

void IRCService::subscribe(IRCSocket *socket)
{
    QObject::connect(socket, &IRCSocket::lineReceived, this, &IRCService::onSocketData);
    QObject::connect(socket, &IRCSocket::streamError, this, [this](const QString &error) {
        TLOG(QStringLiteral("❌ [IRCService] Stream error: %1").arg(error));
        handleDisconnect(QStringLiteral("stream_error"));
    });
    QObject::connect(socket, &IRCSocket::streamDone, this,
                     [this] { handleDisconnect(QStringLiteral("stream_done")); });
}

void IRCService::unsubscribe()
{
    if (m_socket)
        QObject::disconnect(m_socket, nullptr, this, nullptr);
}

bool IRCService::holdsSecret() const
{
    return m_saslPassword.has_value() || m_zncPassword.has_value() ||
           m_nickServPassword.has_value();
}

QCoro::Task<> IRCService::connect(QString host, QString nick, int port, bool ssl,
                                  QString zncPassword)
{
    if (m_connectInProgress && !m_connectInProgress->isFinished()) {
        TLOG(QStringLiteral("⏳ [IRCService.connect] Ya hay una conexión en curso; esperando..."));
        co_await m_connectInProgress->wait();
        co_return;
    }
    auto *running = new Completion(this);
    m_connectInProgress = running;
    m_manualDisconnect = false;
    m_reconnectTimer.stop();
    try {
        co_await runConnect(host, nick, port, ssl, zncPassword);
    } catch (const AppError &e) {
        m_isConnected = false;
        running->fail(e.message());
        running->deleteLater();
        throw;
    }
    running->complete();
    running->deleteLater();
}

QCoro::Task<> IRCService::runConnect(QString host, QString nick, int port, bool ssl,
                                     QString zncPassword)
{
    if (m_socket) {
        TLOG(QStringLiteral("🔌 [IRCService.connect] Cerrando la conexión anterior"));
        unsubscribe();
        m_isConnected = false;
        m_isRegistered = false;
        resetCapState();
        m_currentHost.clear();
        closeSocket();
    }

    const QString cleanNick = nick.trimmed();
    // A nick is one token on the wire; anything else would add parameters to NICK.
    if (cleanNick.isEmpty() || cleanNick.contains(u' ') || IrcCodec::hasLineBreakOrNul(cleanNick))
        throw AppError(QStringLiteral("Nick no válido: \"%1\"").arg(cleanNick));

    m_savedHost = host;
    m_savedPort = port;
    m_savedSsl = ssl;
    m_currentHost = host;
    TLOG(QStringLiteral("📡 [IRCService.connect] Connecting to %1:%2 as %3 (SSL: %4)")
             .arg(host)
             .arg(port)
             .arg(cleanNick, boolText(ssl)));
    TLOG(QStringLiteral("📡 [IRCService.connect] Platform: Native"));
    TLOG(QStringLiteral("📡 [IRCService.connect] Nick original: \"%1\" -> Limpio: \"%2\"")
             .arg(nick, cleanNick));

    m_nick = cleanNick;
    m_savedNick = cleanNick;
    m_requestedNick = cleanNick;
    m_altNickCounter = 0;
    m_zncUsername.reset();
    m_zncNickTried = false;
    m_zncPassword = zncPassword.isEmpty() ? std::nullopt : std::optional<QString>(zncPassword);
    m_isRegistered = false;
    resetCapState();
    if (m_registrationCompleter)
        m_registrationCompleter->deleteLater();
    m_registrationCompleter = new Completion(this);
    m_lastActivityAt = m_clock();

    IRCSocket *socket = freshSocket();
    TLOG(QStringLiteral("📡 [IRCService] Connection type: %1").arg(socket->kind()));
    TLOG(QStringLiteral("📡 [IRCService] PlatformUtils.canUseNativeSockets: true"));
    TLOG(QStringLiteral("📡 [IRCService] PlatformUtils.mustUseWebSocket: false"));

    m_certificateFailureSeen = false;
    // co_await is not allowed inside a handler, so each failure is carried out of its catch.
    std::optional<QString> firstError;
    try {
        co_await connectWithRetry(host, port, ssl);
    } catch (const AppError &e) {
        firstError = e.message();
    }
    if (firstError) {
        TLOG(QStringLiteral("❌ [IRCService] Connection failed to %1:%2: %3")
                 .arg(host)
                 .arg(port)
                 .arg(*firstError));
        const QString fallback =
            host == m_network.primaryServer ? m_network.secondServer : m_network.primaryServer;
        const int tlsPort = m_network.tlsPort;
        TLOG(QStringLiteral("🔄 [IRCService] Failover → %1:%2...").arg(fallback).arg(tlsPort));
        closeSocket();
        freshSocket();
        m_currentHost = fallback;
        std::optional<QString> secondError;
        try {
            co_await connectWithRetry(fallback, tlsPort, true);
            TLOG(QStringLiteral("✅ [IRCService] Failover exitoso a %1:%2")
                     .arg(fallback)
                     .arg(tlsPort));
        } catch (const AppError &e) {
            secondError = e.message();
        }
        if (secondError) {
            // Plain text only where it cannot cost a secret or hide an attack: never after a
            // certificate failure, never with a password to send, unless the user chose plain.
            const bool plainAllowed = !ssl || (!m_certificateFailureSeen && !holdsSecret());
            if (!plainAllowed) {
                TLOG(QStringLiteral("⛔ [IRCService] Failover also failed: %1; sin alternativa "
                                    "sin cifrar (%2)")
                         .arg(*secondError, m_certificateFailureSeen
                                                ? QStringLiteral("certificado no válido")
                                                : QStringLiteral("hay credenciales")));
                closeSocket();
                m_currentHost.clear();
                throw AppError(*secondError);
            }
            const QString mainHost = m_network.mainHost;
            TLOG(QStringLiteral("❌ [IRCService] Failover also failed: %1, trying %2...")
                     .arg(*secondError, mainHost));
            closeSocket();
            freshSocket();
            m_currentHost = mainHost;
            std::optional<QString> lastError;
            try {
                co_await connectWithRetry(mainHost, m_network.plainPort, false);
            } catch (const AppError &e) {
                lastError = e.message();
            }
            if (lastError) {
                closeSocket();
                m_currentHost.clear();
                throw AppError(*lastError);
            }
        }
    }

    subscribe(m_socket);
    co_await startRegistration(zncPassword);

    m_isConnected = true;
    startPingTimer();
    startHeartbeatWatchdog();
    startTempMessageSweep();
    startMaintenanceTimer();
    startAvatarCheckTimer();
    connectedListeners.notify();
}

QCoro::Task<> IRCService::connectWithRetry(QString host, int port, bool ssl)
{
    QString lastError;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        IRCSocket *socket = m_socket ? m_socket.data() : freshSocket();
        try {
            co_await socket->connect(host, quint16(port), ssl);
            TLOG(QStringLiteral("✅ [IRCService] Connection established to %1:%2 (intento %3/2) "
                                "using %4")
                     .arg(host)
                     .arg(port)
                     .arg(attempt)
                     .arg(socket->kind()));
            co_return;
        } catch (const AppError &e) {
            lastError = e.message();
            if (socket->lastErrorWasCertificate())
                m_certificateFailureSeen = true;
            TLOG(QStringLiteral("❌ [IRCService] Connection failed to %1:%2 (intento %3/2): %4")
                     .arg(host)
                     .arg(port)
                     .arg(attempt)
                     .arg(lastError));
        }
        closeSocket();
        if (attempt == 1) {
            co_await delayOwnedBy(this, m_timings.retryDelayMs * attempt);
            freshSocket();
        }
    }
    if (lastError.isEmpty())
        lastError = QStringLiteral("No se pudo conectar a %1:%2").arg(host).arg(port);
    throw AppError(lastError);
}

QString IRCService::identFor(const QString &nick)
{
    QString ident;
    for (const QChar c : nick.toLower()) {
        if (c >= u'a' && c <= u'z')
            ident.append(c);
    }
    if (ident.size() < 3)
        return QStringLiteral("tertulix");
    return ident.left(8);
}

QCoro::Task<> IRCService::startRegistration(QString zncPassword)
{
    m_capNegotiating = true;
    m_capLsSeen = false;
    m_serverCaps.clear();
    m_enabledCaps.clear();
    sendRaw(QStringLiteral("CAP LS 302"));
    m_capLsTimer.start(m_timings.capLsCheckMs);

    if (!zncPassword.isEmpty()) {
        const qsizetype colon = zncPassword.indexOf(u':');
        if (colon >= 0) {
            // "user/network:password": the user name alone is a nick.
            QString user = zncPassword.left(colon);
            const qsizetype slash = user.indexOf(u'/');
            if (slash >= 0)
                user = user.left(slash);
            m_zncUsername = user;
            TLOG(QStringLiteral("📡 [IRCService] ZNC Username extraído: %1").arg(user));
        }
        TLOG(QStringLiteral("📡 [IRCService] Enviando PASS (ZNC) antes de NICK: ***"));
        sendRaw(QStringLiteral("PASS ") + zncPassword);
        co_await delayOwnedBy(this, m_timings.zncPassDelayMs);
    }

    const bool hasZncUser = m_zncUsername && !m_zncUsername->isEmpty();
    if (hasZncUser) {
        m_nick = *m_zncUsername;
        m_savedNick = m_nick;
    }
    TLOG(QStringLiteral("📡 [IRCService] Enviando NICK: \"%1\" (ZNC: %2)")
             .arg(m_nick, boolText(hasZncUser)));
    sendRaw(QStringLiteral("NICK ") + m_nick);

    const QString ident = identFor(m_nick);
    const QString realName = m_nick + QStringLiteral(" - Tertulix");
    const QString userLine = QStringLiteral("USER %1 0 * :%2").arg(ident, realName);
    sendRaw(userLine);
    TLOG(QStringLiteral("✅ [IRCService] Commands sent: NICK %1, %2").arg(m_nick, userLine));
}

QCoro::Task<> IRCService::waitForRegistration(std::optional<int> timeoutMs)
{
    if (m_isRegistered)
        co_return;
    QPointer<Completion> completer = m_registrationCompleter;
    if (!completer)
        co_return;
    co_await completer->wait(
        std::chrono::milliseconds(timeoutMs.value_or(m_timings.registrationTimeoutMs)),
        QStringLiteral("El servidor no confirmó el registro IRC (001) a tiempo"));
}

void IRCService::setSaslPassword(const QString &password)
{
    const QString p = password.trimmed();
    m_saslPassword = p.isEmpty() ? std::nullopt : std::optional<QString>(p);
}

void IRCService::setIdentifyPassword(const QString &password)
{
    const QString p = password.trimmed();
    m_nickServPassword = p.isEmpty() ? std::nullopt : std::optional<QString>(p);
}

void IRCService::identifyNick(const QString &password)
{
    const QString p = password.trimmed();
    if (m_nick.isEmpty() || p.isEmpty())
        return;
    m_nickServPassword = p;
    sendRaw(QStringLiteral("PRIVMSG %1 :identify %2").arg(m_network.nickServNick, p));
}

const QStringList &IRCService::wantedCapabilities()
{
    static const QStringList caps = {
        QStringLiteral("server-time"),
        QStringLiteral("echo-message"),
        QStringLiteral("away-notify"),
        QStringLiteral("account-notify"),
        QStringLiteral("extended-join"),
        QStringLiteral("message-tags"),
        QStringLiteral("batch"),
        QStringLiteral("labeled-response"),
        QStringLiteral("setname"),
        QStringLiteral("chghost"),
        QStringLiteral("cap-notify"),
        QStringLiteral("multi-prefix"),
        QStringLiteral("invite-notify"),
        QStringLiteral("userhost-in-names"),
        QStringLiteral("draft/chathistory"),
        QStringLiteral("draft/multiline"),
        QStringLiteral("draft/extended-isupport"),
        QStringLiteral("draft/typing"),
        QStringLiteral("draft/message-redaction"),
        QStringLiteral("standard-replies"),
        QStringLiteral("extended-monitor"),
        QStringLiteral("account-tag"),
        QStringLiteral("no-implicit-names"),
        QStringLiteral("draft/metadata-2"),
        QStringLiteral("draft/metadata"),
    };
    return caps;
}

namespace {

// The capability names of a CAP line, as views into it: after the first " :", else the words from the fifth on.
// Read after the tag section: the space before a prefix colon would match there too.
QVarLengthArray<QStringView, 32> capItems(const IrcLine &l)
{
    const QStringView line = l.afterTags();
    const qsizetype colon = line.indexOf(QLatin1String(" :"));
    QStringView words;
    if (colon >= 0) {
        words = line.sliced(colon + 2);
    } else {
        // Past the first four words (prefix, CAP, target, subcommand).
        qsizetype from = 0;
        for (int skipped = 0; skipped < 4 && from >= 0; ++skipped) {
            from = line.indexOf(u' ', from);
            if (from >= 0)
                ++from;
        }
        words = from < 0 ? QStringView() : line.sliced(from);
    }
    QVarLengthArray<QStringView, 32> items;
    for (const QStringView w : words.tokenize(u' ')) {
        const QStringView t = w.trimmed();
        if (!t.isEmpty() && t != u"*")
            items.append(t);
    }
    return items;
}

QString joined(const QVarLengthArray<QStringView, 32> &items, const QString &separator)
{
    QString out;
    for (const QStringView item : items) {
        if (!out.isEmpty())
            out += separator;
        out += item;
    }
    return out;
}

} // namespace

void IRCService::handleCap(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString sub = l.param(1).toUpper();
    if (sub == QLatin1String("LS")) {
        m_capNegotiating = true;
        m_capLsSeen = true;
        m_capLsTimer.stop();
        const bool continued =
            l.afterTags().contains(QStringLiteral(" CAP %1 LS * ").arg(l.paramView(0)));
        const auto items = capItems(l);
        for (const QStringView item : items) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq >= 0)
                m_serverCaps.insert(item.left(eq).toString(), item.sliced(eq + 1).toString());
            else
                m_serverCaps.insert(item.toString(), std::nullopt);
        }
        TLOG(QStringLiteral("📡 [IRC] CAP LS%1: %2 capabilities")
                 .arg(continued ? QStringLiteral(" (continuation)") : QString())
                 .arg(items.size()));
        if (continued)
            return;
        QStringList request;
        for (const QString &cap : wantedCapabilities()) {
            if (m_serverCaps.contains(cap))
                request.append(cap);
        }
        if (m_saslPassword && m_serverCaps.contains(QStringLiteral("sasl"))) {
            const std::optional<QString> mechs = m_serverCaps.value(QStringLiteral("sasl"));
            if (!mechs || mechs->split(u',').contains(QStringLiteral("PLAIN")))
                request.append(QStringLiteral("sasl"));
        }
        if (!request.isEmpty()) {
            TLOG(QStringLiteral("📡 [IRC] Sending CAP REQ :%1 (%2 caps)")
                     .arg(request.join(u' '))
                     .arg(request.size()));
            sendRaw(QStringLiteral("CAP REQ :") + request.join(u' '));
        } else {
            sendRaw(QStringLiteral("CAP END"));
            m_capNegotiating = false;
        }
    } else if (sub == QLatin1String("ACK")) {
        const auto names = capItems(l);
        bool sasl = false;
        for (const QStringView n : names) {
            m_enabledCaps.insert(n.toString());
            sasl = sasl || n == u"sasl";
        }
        TLOG(QStringLiteral("✅ [IRC] CAP ACK: %1 (%2 total)")
                 .arg(joined(names, QStringLiteral(", ")))
                 .arg(m_enabledCaps.size()));
        m_saslSucceeded = false;
        if (sasl && m_saslPassword) {
            m_saslInProgress = true;
            sendRaw(QStringLiteral("AUTHENTICATE PLAIN"));
            m_saslTimer.start(m_timings.saslTimeoutMs);
        } else {
            sendRaw(QStringLiteral("CAP END"));
            m_capNegotiating = false;
        }
    } else if (sub == QLatin1String("NAK")) {
        TLOG(QStringLiteral("⚠️ [IRC] CAP NAK: %1").arg(joined(capItems(l), QStringLiteral(" "))));
        sendRaw(QStringLiteral("CAP END"));
        m_capNegotiating = false;
    } else if (sub == QLatin1String("DEL")) {
        const auto names = capItems(l);
        for (const QStringView n : names) {
            const QString name = n.toString();
            m_enabledCaps.remove(name);
            m_serverCaps.remove(name);
        }
        TLOG(QStringLiteral("📡 [IRC] CAP DEL: %1").arg(joined(names, QStringLiteral(" "))));
    } else if (sub == QLatin1String("END")) {
        m_capNegotiating = false;
        m_capLsTimer.stop();
        TLOG(QStringLiteral("📡 [IRC] CAP END from server. Negotiated: %1")
                 .arg(QStringList(m_enabledCaps.begin(), m_enabledCaps.end()).join(u' ')));
    } else if (sub == QLatin1String("REQ")) {
        sendRaw(QStringLiteral("CAP ACK :") + l.params(2).join(u' '));
    }
}

void IRCService::sendSaslPlain(const QStringList &params)
{
    // "AUTHENTICATE +" and "AUTHENTICATE :+" are the same line; InspIRCd sends the second.
    if (!m_saslInProgress || joinTrailing(params) != QLatin1String("+"))
        return;
    QByteArray payload = m_nick.toUtf8();
    payload.append('\0');
    payload.append(m_nick.toUtf8());
    payload.append('\0');
    payload.append(m_saslPassword.value_or(QString()).toUtf8());
    const QByteArray b64 = payload.toBase64();
    for (qsizetype i = 0; i < b64.size(); i += 400)
        sendRaw(QStringLiteral("AUTHENTICATE ") + QString::fromLatin1(b64.mid(i, 400)));
    if (b64.size() % 400 == 0)
        sendRaw(QStringLiteral("AUTHENTICATE +"));
}

void IRCService::endCapNegotiation(bool success)
{
    if (!m_saslInProgress)
        return;
    m_saslInProgress = false;
    m_saslSucceeded = success;
    m_saslTimer.stop();
    sendRaw(QStringLiteral("CAP END"));
    m_capNegotiating = false;
}

QCoro::Task<> IRCService::disconnect(QString message)
{
    bool wasUp = false;
    m_manualDisconnect = true;
    m_reconnectTimer.stop();
    m_reconnecting = false;
    if (m_socket) {
        if (isConnectedNow()) {
            QString quit = message;
            quit.replace(u'\r', u' ').replace(u'\n', u' ').remove(QChar(0));
            sendRaw(QStringLiteral("QUIT :") + quit);
        }
        unsubscribe();
        m_privateActivity.clear();
        IRCSocket *old = m_socket;
        m_socket = nullptr;
        old->closeGracefully();
        m_isConnected = false;
        m_isRegistered = false;
        m_isOperator = false;
        m_operPending = false;
        m_currentHost.clear();
        wasUp = true;
    }
    // Lines still waiting their turn end with the session too: none may reach the next one
    // before it is registered.
    m_sendThrottle.clear();
    stopThrottleTimer();
    // Delayed sends end with the session; their pending copies go with the chats.
    for (QTimer *timer : std::as_const(m_pendingSendTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_pendingSendTimers.clear();
    m_channels.clear();
    m_rejoinAwaited.clear();
    m_currentChannel.reset();
    m_restoreChannels.clear();
    m_restoreKeys.clear();
    m_joinedChannels.clear();
    m_pendingJoins.clear();
    m_defaultChannelJoinScheduled = false;
    m_defaultJoinTimer.stop();
    m_closedChannels.clear();
    m_nick.clear();
    m_requestedNick.clear();
    m_altNickCounter = 0;
    m_lastActivityAt.reset();
    m_users.clear();
    m_whoisInProgress.clear();
    m_automaticPending.clear();
    stopPingTimer();
    stopTempMessageSweep();
    stopMaintenanceTimer();
    stopAvatarCheckTimer();
    m_metadataSyncTimer.stop();
    const QHash<QString, QHash<QString, QString>> stored = std::exchange(m_metadata, {});
    for (auto t = stored.constBegin(); t != stored.constEnd(); ++t) {
        for (auto k = t->constBegin(); k != t->constEnd(); ++k)
            metadataKeyListeners.notify(t.key(), k.key(), std::nullopt);
    }
    // The connection state follows a logout too; manualDisconnect keeps it from reconnecting.
    if (wasUp)
        disconnectedListeners.notify();
    co_return;
}
