#include "services/irc/irc_service.h"

#include "base/log.h"
#include "services/irc/irc_socket.h"

namespace {

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// One parameter of a command: no separator, no line break, and not read as the trailing one.
bool isParamToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !t.startsWith(u':') &&
           !IrcCodec::hasLineBreakOrNul(t);
}

// Nicks, masks and channels cannot hold a comma either: it would name a second target.
bool isTargetToken(const QString &t)
{
    return isParamToken(t) && !t.contains(u',');
}

bool isChannelToken(const QString &ch)
{
    return ch.size() > 1 && ch.startsWith(u'#') && isTargetToken(ch);
}

// A free text kept to one line: its line breaks become spaces, NUL goes, and it is trimmed.
QString oneLine(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    t.remove(QChar(0));
    return t.trimmed();
}

// Several parameters typed in one field: single spaces between them, nothing that could end
// the line. None when the field held a line break.
std::optional<QString> paramList(const QString &text)
{
    if (IrcCodec::hasLineBreakOrNul(text))
        return std::nullopt;
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

QString optionalText(const std::optional<QString> &text)
{
    return text ? oneLine(*text) : QString();
}

QString logged(const QString &shown)
{
    return IrcCodec::maskSecrets(shown);
}

} // namespace

// ---- Sending a user's command ----

bool IRCService::sendUserCommand(const QString &line, const QString &chat, const QString &shown)
{
    if (sendRaw(line))
        return true;
    const QString display = shown.isEmpty() ? logged(line) : shown;
    TLOG(QStringLiteral("⚠️ [IRCService] Comando no enviado: %1").arg(display));
    if (!chat.isEmpty() && this->chat(chat))
        addSystemMessage(chat,
                         QStringLiteral("⚠️ No se pudo enviar el comando: %1").arg(display));
    return false;
}

// ---- Away and nick ----

bool IRCService::setAway(const std::optional<QString> &text)
{
    std::optional<QString> message;
    if (text) {
        const QString given = oneLine(*text);
        if (!given.isEmpty()) {
            message = given;
        } else if (defaultAwayMessage) {
            const QString fallback = oneLine(*defaultAwayMessage);
            if (!fallback.isEmpty())
                message = fallback;
        }
    }
    const QString line = message ? QStringLiteral("AWAY :") + *message : QStringLiteral("AWAY");
    // The server never heard of an away that was not written: nothing local changes.
    if (!sendUserCommand(line))
        return false;
    const bool away = message.has_value();
    ownAwayListeners.notify(away, message);
    if (m_nick.isEmpty())
        return true;
    const QString lower = m_nick.toLower();
    IRCUser user = m_users.value(lower, IRCUser(m_nick));
    user.isAway = away;
    user.awayMessage = message;
    m_users.insert(lower, user);
    userInfoListeners.notify(user);
    return true;
}

bool IRCService::clearAway()
{
    return sendUserCommand(QStringLiteral("AWAY"));
}

bool IRCService::changeNick(const QString &nick)
{
    const QString next = nick.trimmed();
    if (!m_isConnected || !isConnectedNow() || next.isEmpty() || next == m_nick)
        return false;
    if (!isTargetToken(next)) {
        TLOG(QStringLiteral("⚠️ [IRCService] Nick no válido: \"%1\"").arg(oneLine(next)));
        return false;
    }
    TLOG(QStringLiteral("🔄 [IRCService] Cambiando nick de \"%1\" a \"%2\"").arg(m_nick, next));
    if (!sendUserCommand(QStringLiteral("NICK ") + next))
        return false;
    // Alternatives after a "nick in use" are built from this nick from now on.
    m_requestedNick = next;
    m_altNickCounter = 0;
    return true;
}

IRCService::NickDialogOutcome IRCService::submitNickDialog(const QString &text)
{
    constexpr int noticeMs = 2000;
    const QString next = text.trimmed();
    if (next.isEmpty() || !isTargetToken(next))
        return {false, false, QStringLiteral("Por favor ingresa un nick válido"), noticeMs};
    if (next == m_nick)
        return {true, false, QString(), 0};
    if (!changeNick(next))
        return {true, false, QStringLiteral("No estás conectado al servidor"), noticeMs};
    return {true, true, QStringLiteral("Cambiando nick a %1...").arg(next), noticeMs};
}

// ---- Channels ----

bool IRCService::partChannel(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!isChannelToken(ch)) {
        TLOG(QStringLiteral("⚠️ [IRC] partChannel: canal no válido \"%1\"").arg(oneLine(ch)));
        return false;
    }
    const bool existed = chat(ch) != nullptr;
    // Closed by hand before anything else happens, so that no join timer brings it back.
    if (ch == normalizeChannel(m_network.defaultChannel))
        m_closedChannels.insert(ch);
    stopJoinAutoConfirm(ch);
    // Also notifies the channel listeners and clears the current channel when it was this one.
    leaveChannelLocally(ch);
    TLOG(QStringLiteral("🚪 [IRC] partChannel(%1): canal local eliminado=%2")
             .arg(ch, boolText(existed)));
    return sendUserCommand(QStringLiteral("PART ") + ch);
}

bool IRCService::kick(const QString &channel, const QString &nick,
                      const std::optional<QString> &reason)
{
    const QString ch = normalizeChannel(channel);
    const QString victim = nick.trimmed();
    if (!isChannelToken(ch) || !isTargetToken(victim))
        return false;
    const QString why = optionalText(reason);
    QString line = QStringLiteral("KICK %1 %2").arg(ch, victim);
    if (!why.isEmpty())
        line += QStringLiteral(" :") + why;
    // From a dialog as much as typed: the server's refusal must reach the channel.
    noteUserCommand(ch, line);
    if (!sendUserCommand(line, ch))
        return false;
    if (ChatChannel *c = chat(ch)) {
        if (const std::optional<QString> listed = c->listedNick(victim)) {
            forgetPendingKicks(ch, *listed);
            m_pendingKicks.append({ch, *listed,
                                   c->userHosts.contains(*listed)
                                       ? std::optional<QString>(c->userHosts.value(*listed))
                                       : std::nullopt,
                                   c->userPrefixes.contains(*listed)
                                       ? std::optional<QString>(c->userPrefixes.value(*listed))
                                       : std::nullopt,
                                   m_clock()});
            while (m_pendingKicks.size() > kMaxPendingKicks)
                m_pendingKicks.removeFirst();
        }
        c->removeUser(victim);
        channelListeners.notify(ch);
    }
    return true;
}

bool IRCService::sendChanServCommand(const QString &channel, const QString &command,
                                     const QString &params)
{
    const QString ch = normalizeChannel(channel);
    const QString c = command.trimmed();
    const QString p = params.trimmed();
    if (!isChannelToken(ch) || !isTargetToken(c) || p.contains(u'\r') || p.contains(u'\n') ||
        p.contains(QChar(0)))
        return false;
    QString text = c + u' ' + ch;
    if (!p.isEmpty())
        text += u' ' + p;
    return sendPrivateMessage(m_network.chanServNick, text);
}

bool IRCService::requestBanList(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!isChannelToken(ch))
        return false;
    // The 367 replies fill it again from empty.
    if (ChatChannel *c = chat(ch))
        c->bans.clear();
    channelListeners.notify(ch);
    noteUserCommand(ch, QStringLiteral("MODE %1 +b").arg(ch));
    return sendAutomatic(QStringLiteral("MODE %1 +b").arg(ch), QStringLiteral("bans:") + ch);
}

bool IRCService::requestNames(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!isChannelToken(ch))
        return false;
    TLOG(QStringLiteral("👥 [IRCService] Solicitando lista de usuarios de %1").arg(ch));
    const bool sent = sendUserCommand(QStringLiteral("NAMES ") + ch, ch);
    if (sent)
        m_userNamesAsked.insert(ch);
    return sent;
}

// ---- Ignoring ----

bool IRCService::ignoreUser(const QString &nick)
{
    const QString n = nick.trimmed();
    if (!isTargetToken(n))
        return false;
    m_ignoredNicks.insert(n.toLower());
    const QString key = n.toLower();
    const bool mode = sendUserCommand(QStringLiteral("MODE %1 +b").arg(n), key);
    const bool ignore = sendUserCommand(QStringLiteral("IGNORE ") + n, key);
    return mode && ignore;
}

bool IRCService::unignoreUser(const QString &nick)
{
    const QString n = nick.trimmed();
    if (!isTargetToken(n))
        return false;
    m_ignoredNicks.remove(n.toLower());
    const QString key = n.toLower();
    const bool mode = sendUserCommand(QStringLiteral("MODE %1 -b").arg(n), key);
    const bool unignore = sendUserCommand(QStringLiteral("UNIGNORE ") + n, key);
    return mode && unignore;
}

void IRCService::setIgnoreAllPrivates(bool on)
{
    ignoreAllPrivateMessages = on;
    TLOG(QStringLiteral("🚫 [IRCService] Ignorar todos los privados: %1").arg(boolText(on)));
}

// ---- METADATA ----

bool IRCService::setMetadata(const QString &target, const QString &key,
                             const std::optional<QString> &value)
{
    if (!supportsMetadata() || !m_isRegistered)
        return false;
    const QString t = target.trimmed();
    const QString k = key.trimmed();
    if (!isTargetToken(t) || !isParamToken(k))
        return false;
    const QString v = optionalText(value);
    QString line = QStringLiteral("METADATA %1 SET %2").arg(t, k);
    if (!v.isEmpty())
        line += QStringLiteral(" :") + v;
    return sendUserCommand(line, chatKeyFor(t, t.startsWith(u'#')));
}

bool IRCService::listMetadata(const QString &target)
{
    if (!supportsMetadata() || !m_isRegistered)
        return false;
    const QString t = target.trimmed();
    if (!isTargetToken(t))
        return false;
    // A query: one per target at a time, behind the user's lines; 762 ends it.
    return sendAutomatic(QStringLiteral("METADATA %1 LIST").arg(t),
                         QStringLiteral("metadata:") + t.toLower());
}

// ---- Server information ----

bool IRCService::startServerInfo(const QString &command, const QString &line, int replyMs,
                                 const QString &shown)
{
    QObject::connect(&m_serverReplyTimer, &QTimer::timeout, this, &IRCService::onServerReplyTimeout,
                     Qt::UniqueConnection);
    m_serverReplyBuffer.clear();
    m_serverInfoRequest = command;
    // Every request ends: at its own time-out, or at the limit for one whose end reply
    // never comes (an unknown command, a server that answers otherwise).
    m_serverReplyTimerCommand = command;
    m_serverReplyTimer.start(replyMs > 0 ? replyMs : m_timings.serverReplyLimitMs);
    if (sendUserCommand(line, QString(), shown.isEmpty() ? command : shown))
        return true;
    // Nothing will answer: the listeners get the empty reply on the next turn, once the
    // caller has registered its own.
    m_serverReplyTimer.start(0);
    return false;
}

void IRCService::onServerReplyTimeout()
{
    if (!m_serverInfoRequest || *m_serverInfoRequest != m_serverReplyTimerCommand)
        return;
    const QStringList buffer = std::exchange(m_serverReplyBuffer, {});
    m_serverInfoRequest.reset();
    notifyServerReplyListeners(buffer);
}

void IRCService::notifyServerReplyListeners(const QStringList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(maskOperatorSecrets(line));
    serverReplyListeners.notify(shown);
}

bool IRCService::serverInfoLineBelongs(const IrcLine &l) const
{
    if (!m_serverInfoRequest)
        return false;
    const QStringView numeric = l.command();
    // "Unknown command" and "not enough parameters" name the command they answer.
    if (numeric == u"421" || numeric == u"461")
        return l.paramView(1).compare(*m_serverInfoRequest, Qt::CaseInsensitive) == 0;
    return true;
}

bool IRCService::serverInfoLineEnds(const IrcLine &l) const
{
    if (!m_serverInfoRequest)
        return false;
    const QStringView numeric = l.command();
    // Refusals end whatever is pending: no further reply comes.
    if (numeric == u"421" || numeric == u"461" || numeric == u"481" || numeric == u"723" ||
        numeric == u"402")
        return true;
    const QString &request = *m_serverInfoRequest;
    if (request == QLatin1String("TIME"))
        return numeric == u"391";
    if (request == QLatin1String("LUSERS"))
        return numeric == u"266";
    if (request == QLatin1String("ADMIN"))
        return numeric == u"259" || numeric == u"423";
    if (request == QLatin1String("VERSION"))
        return numeric == u"351";
    if (request == QLatin1String("MOTD"))
        return numeric == u"422";
    return false;
}

bool IRCService::sendRehash()
{
    return startServerInfo(QStringLiteral("REHASH"), QStringLiteral("REHASH"),
                           m_timings.serverReplyMs);
}

bool IRCService::requestTime()
{
    return startServerInfo(QStringLiteral("TIME"), QStringLiteral("TIME"), m_timings.serverReplyMs);
}

bool IRCService::requestLusers()
{
    return startServerInfo(QStringLiteral("LUSERS"), QStringLiteral("LUSERS"),
                           m_timings.serverReplyMs);
}

bool IRCService::requestAdmin()
{
    return startServerInfo(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"),
                           m_timings.serverReplyMs);
}

bool IRCService::requestVersion()
{
    return startServerInfo(QStringLiteral("VERSION"), QStringLiteral("VERSION"),
                           m_timings.serverReplyMs);
}

bool IRCService::requestMotd()
{
    return startServerInfo(QStringLiteral("MOTD"), QStringLiteral("MOTD"), 0);
}

bool IRCService::requestMap()
{
    return startServerInfo(QStringLiteral("MAP"), QStringLiteral("MAP"), 0);
}

bool IRCService::requestLinks()
{
    return startServerInfo(QStringLiteral("LINKS"), QStringLiteral("LINKS"), 0);
}

bool IRCService::requestTrace(const QString &target)
{
    const QString t = target.trimmed();
    if (!isTargetToken(t))
        return false;
    return startServerInfo(QStringLiteral("TRACE"), QStringLiteral("TRACE ") + t, 0);
}

bool IRCService::requestStats(const QString &query)
{
    const std::optional<QString> q = paramList(query);
    if (!q || q->startsWith(u':'))
        return false;
    return startServerInfo(QStringLiteral("STATS"), QStringLiteral("STATS ") + *q, 0);
}

// ---- Operator commands ----

void IRCService::rememberOperatorSecret(const QString &secret)
{
    if (secret.isEmpty() || m_operatorSecrets.contains(secret))
        return;
    m_operatorSecrets.append(secret);
    // Only as long as a reply that echoes it may still be shown.
    QTimer::singleShot(m_timings.serverResultTimeoutMs, this,
                       [this, secret] { m_operatorSecrets.removeAll(secret); });
}

QString IRCService::maskOperatorSecrets(const QString &text) const
{
    QString out = text;
    // Longest first, so that a secret holding another is masked whole.
    QStringList secrets = m_operatorSecrets;
    std::sort(secrets.begin(), secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const QString mask = QStringLiteral("***");
    for (const QString &s : std::as_const(secrets)) {
        // Only where it stands as a word of its own: an echo is set off by spaces or
        // punctuation, while the same letters inside a hash or a longer word are not it.
        qsizetype from = 0;
        while ((from = out.indexOf(s, from)) >= 0) {
            const qsizetype end = from + s.size();
            const bool wordBefore = from > 0 && out[from - 1].isLetterOrNumber();
            const bool wordAfter = end < out.size() && out[end].isLetterOrNumber();
            if (wordBefore || wordAfter) {
                from = end;
                continue;
            }
            out.replace(from, s.size(), mask);
            from += mask.size();
        }
    }
    return out;
}

QString IRCService::maskOperatorSecretsInLines(const QString &data) const
{
    if (m_operatorSecrets.isEmpty())
        return data;
    // Only in each line's own text: its sender, command and target stay as they are, so a
    // password that holds a nick never renames who spoke or to whom.
    QStringList lines = data.split(u'\n');
    for (QString &line : lines) {
        const qsizetype at = IrcCodec::textStart(line);
        line = line.left(at) + maskOperatorSecrets(line.mid(at));
    }
    return lines.join(u'\n');
}

bool IRCService::sendOperatorLine(const QString &line, const QString &shown)
{
    // From a dialog as much as typed: the server's refusal (481 and the like) must reach the
    // conversation that is open, in the shown form, so no password is kept for matching.
    noteUserCommand(m_currentChannel.value_or(QString()), shown);
    if (!sendUserCommand(line, QString(), shown))
        return false;
    TLOG(QStringLiteral("🛠️ [IRCService] Comando de operador enviado: %1").arg(shown));
    return true;
}

bool IRCService::relayToOperatorService(const QString &line)
{
    const QString service = m_network.ircopNick.trimmed();
    if (!isTargetToken(service) || line.isEmpty() || IrcCodec::hasLineBreakOrNul(line))
        return false;
    TLOG(QStringLiteral("🛠️ [IRCService] Comando de operador para %1: %2")
             .arg(service, logged(line)));
    return sendPrivateMessage(service, line);
}

bool IRCService::sendOper(const QString &name, const QString &password)
{
    const QString n = name.trimmed();
    const QString p = password.trimmed();
    if (!isParamToken(n) || !isParamToken(p))
        return false;
    rememberOperatorSecret(p);
    if (!sendOperatorLine(QStringLiteral("OPER %1 %2").arg(n, p),
                          QStringLiteral("OPER %1 ***").arg(n)))
        return false;
    m_operPending = true;
    return true;
}

bool IRCService::sendMkpasswd(const QString &args)
{
    const std::optional<QString> a = paramList(args);
    if (!a)
        return false;
    // The password is the last word (after a hash name when one is given); servers repeat it
    // in their answer.
    rememberOperatorSecret(*a);
    rememberOperatorSecret(a->section(u' ', -1));
    return sendOperatorLine(QStringLiteral("MKPASSWD ") + *a, QStringLiteral("MKPASSWD ***"));
}

bool IRCService::sendTsctl(const QString &args)
{
    const std::optional<QString> a = paramList(args);
    if (!a)
        return false;
    return sendOperatorLine(QStringLiteral("TSCTL ") + *a, QStringLiteral("TSCTL ") + *a);
}

bool IRCService::sendDccDeny(const QString &args)
{
    const std::optional<QString> a = paramList(args);
    if (!a)
        return false;
    return sendOperatorLine(QStringLiteral("DCCDENY ") + *a, QStringLiteral("DCCDENY ") + *a);
}

bool IRCService::sendUndccDeny(const QString &args)
{
    const std::optional<QString> a = paramList(args);
    if (!a)
        return false;
    return sendOperatorLine(QStringLiteral("UNDCCDENY ") + *a, QStringLiteral("UNDCCDENY ") + *a);
}

namespace {

std::optional<QString> broadcastLine(const QString &command, const QString &text)
{
    const QString t = oneLine(text);
    if (t.isEmpty())
        return std::nullopt;
    return command + QStringLiteral(" :") + t;
}

} // namespace

bool IRCService::sendLocops(const QString &text)
{
    const std::optional<QString> line = broadcastLine(QStringLiteral("LOCOPS"), text);
    return line && relayToOperatorService(*line);
}

bool IRCService::sendAdminNotice(const QString &text)
{
    const std::optional<QString> line = broadcastLine(QStringLiteral("ADMIND"), text);
    return line && relayToOperatorService(*line);
}

bool IRCService::sendGlobops(const QString &text)
{
    const std::optional<QString> line = broadcastLine(QStringLiteral("GLOBOPS"), text);
    return line && relayToOperatorService(*line);
}

bool IRCService::sendWallops(const QString &text)
{
    const std::optional<QString> line = broadcastLine(QStringLiteral("WALLOPS"), text);
    return line && relayToOperatorService(*line);
}

bool IRCService::serverConnect(const QString &server, int port,
                               const std::optional<QString> &remote)
{
    const QString s = server.trimmed();
    const QString r = remote ? remote->trimmed() : QString();
    if (!isTargetToken(s) || port <= 0 || port > 65535 || (!r.isEmpty() && !isTargetToken(r)))
        return false;
    QString line = QStringLiteral("CONNECT %1 %2").arg(s).arg(port);
    if (!r.isEmpty()) {
        // The third word is the link's password on the servers that take one.
        rememberOperatorSecret(r);
        line += u' ' + r;
    }
    return startServerInfo(QStringLiteral("CONNECT"), line, m_timings.serverConnectReplyMs,
                           QStringLiteral("CONNECT"));
}

namespace {

// DIE and RESTART: the reason is what some servers check as their password.
QString shutdownLine(const QString &command, const QString &reason)
{
    return reason.isEmpty() ? command : command + QStringLiteral(" :") + reason;
}

} // namespace

bool IRCService::serverDie(const std::optional<QString> &reason)
{
    const QString r = optionalText(reason);
    rememberOperatorSecret(r);
    return startServerInfo(QStringLiteral("DIE"), shutdownLine(QStringLiteral("DIE"), r),
                           m_timings.serverReplyMs, QStringLiteral("DIE"));
}

bool IRCService::serverRestart(const std::optional<QString> &reason)
{
    const QString r = optionalText(reason);
    rememberOperatorSecret(r);
    return startServerInfo(QStringLiteral("RESTART"), shutdownLine(QStringLiteral("RESTART"), r),
                           m_timings.serverReplyMs, QStringLiteral("RESTART"));
}

bool IRCService::serverSquit(const QString &server, const std::optional<QString> &reason)
{
    const QString s = server.trimmed();
    if (!isTargetToken(s))
        return false;
    const QString r = optionalText(reason);
    QString line = QStringLiteral("SQUIT ") + s;
    if (!r.isEmpty())
        line += QStringLiteral(" :") + r;
    return startServerInfo(QStringLiteral("SQUIT"), line, m_timings.serverReplyMs,
                           QStringLiteral("SQUIT ") + s);
}

bool IRCService::sapMessage(const QString &nick, const QString &text)
{
    const QString n = nick.trimmed();
    const QString t = oneLine(text);
    if (!isTargetToken(n) || t.isEmpty())
        return false;
    return relayToOperatorService(QStringLiteral("SAPRIVMSG %1 :%2").arg(n, t));
}

bool IRCService::svsNick(const QString &nick, const QString &newNick)
{
    const QString from = nick.trimmed();
    const QString to = newNick.trimmed();
    if (!isTargetToken(from) || !isTargetToken(to))
        return false;
    return relayToOperatorService(QStringLiteral("SVSNICK %1 %2").arg(from, to));
}

bool IRCService::saMode(const QString &target, const QString &modes,
                        const std::optional<QString> &args)
{
    const QString ch = normalizeChannel(target);
    const QString m = modes.trimmed();
    if (!isChannelToken(ch) || !isParamToken(m))
        return false;
    QString line = QStringLiteral("SAMODE %1 %2").arg(ch, m);
    if (args && !args->trimmed().isEmpty()) {
        const std::optional<QString> a = paramList(*args);
        if (!a || a->startsWith(u':'))
            return false;
        line += u' ' + *a;
    }
    return relayToOperatorService(line);
}

bool IRCService::saPart(const QString &nick, const QString &channel)
{
    const QString n = nick.trimmed();
    const QString ch = normalizeChannel(channel);
    if (!isTargetToken(n) || !isChannelToken(ch))
        return false;
    return relayToOperatorService(QStringLiteral("SAPART %1 %2").arg(n, ch));
}

bool IRCService::saJoin(const QString &nick, const QString &channel)
{
    const QString n = nick.trimmed();
    const QString ch = normalizeChannel(channel);
    if (!isTargetToken(n) || !isChannelToken(ch))
        return false;
    const QString line = QStringLiteral("SAJOIN %1 %2").arg(n, ch);
    return sendOperatorLine(line, line);
}

bool IRCService::killUser(const QString &nick, const std::optional<QString> &reason)
{
    const QString n = nick.trimmed();
    if (!isTargetToken(n))
        return false;
    QString line = QStringLiteral("KILL ") + n;
    if (const QString r = optionalText(reason); !r.isEmpty())
        line += QStringLiteral(" :") + r;
    return sendOperatorLine(line, line);
}

bool IRCService::sendServerBan(const QString &command, const QString &mask,
                               const std::optional<QString> &duration,
                               const std::optional<QString> &reason)
{
    static const QStringList kinds{QStringLiteral("GLINE"), QStringLiteral("KLINE"),
                                   QStringLiteral("ZLINE"), QStringLiteral("SHUN")};
    const QString kind = command.trimmed().toUpper();
    const QString m = mask.trimmed();
    const QString d = duration ? duration->trimmed() : QString();
    if (!kinds.contains(kind) || !isTargetToken(m) || (!d.isEmpty() && !isParamToken(d)))
        return false;
    QString line = kind + u' ' + m;
    if (!d.isEmpty())
        line += u' ' + d;
    if (const QString r = optionalText(reason); !r.isEmpty())
        line += QStringLiteral(" :") + r;
    return sendOperatorLine(line, line);
}
