/*
 * Turns text from the socket into calls on one handler per IRC command. A chunk is stamped as
 * activity and cut into lines; a line is parsed, has operator passwords masked where a server or
 * service may quote them, and is looked up in a static table of member functions. PING, PONG and
 * lines without a prefix are settled before that lookup. The handlers here cover login, nick
 * collisions, operator status and the replies to information commands, which gather in a buffer
 * until a closing line hands them to the listeners as one list.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"

#include <QDateTime>

void IRCService::onSocketData(const QString &chunk)
{
    try {
        handleData(chunk);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("❌ [IRCService] Error procesando datos: %1\n").arg(errorText(e)));
    }
}

void IRCService::handleData(const QString &data)
{
    try {
        // The debug window may show an operator password the server echoes back: masked.
        rawDataListeners.notify(maskOperatorSecretsInLines(data));
        // Any data counts as a sign of life, even a line that later fails to parse. The resume
        // probe compares this stamp with the one it saved to decide whether the link still
        // answers.
        m_lastActivityAt = m_clock();
        // No remainder is kept between calls: text without CRLF is handled as one complete line,
        // and so is the last piece of a split chunk. The caller therefore has to pass whole lines.
        if (!data.contains(QLatin1String("\r\n"))) {
            if (!data.isEmpty())
                handleLine(data);
            return;
        }
        // A chunk that ends in CRLF yields an empty last piece: "A\r\nB\r\n" splits into "A", "B"
        // and "". The loop skips empty pieces, so blank lines never reach the parser.
        const QStringList pieces = data.split(QStringLiteral("\r\n"));
        for (const QString &piece : pieces) {
            if (!piece.isEmpty())
                handleLine(piece);
        }
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("❌ [IRCService] Error en _handleData: %1\n").arg(errorText(e)));
    }
}

const QHash<QString, IRCService::Handler> &IRCService::dispatchTable()
{
    // Built on the first call and then shared by all instances, which works because the values are
    // member function pointers and hold no object. handleLine supplies the object when it calls
    // one.
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        // insert() replaces an earlier entry, so a command listed twice would go to the handler
        // added last, without a warning. Before adding a numeric, look for it in the other lists.
        auto add = [&t](std::initializer_list<const char *> names, Handler h) {
            for (const char *n : names)
                t.insert(QString::fromLatin1(n), h);
        };
        add({"CAP"}, &IRCService::onCap);
        add({"AUTHENTICATE"}, &IRCService::onAuthenticate);
        add({"900"}, &IRCService::on900);
        add({"901"}, &IRCService::on901);
        add({"ACCOUNT"}, &IRCService::onAccount);
        add({"903"}, &IRCService::on903);
        // All of these end the SASL exchange as failed; the handler looks at the command again to
        // tell a refused password (904) from the rest.
        add({"902", "904", "905", "906", "907", "908"}, &IRCService::onSaslFailed);
        add({"001"}, &IRCService::on001);
        add({"433"}, &IRCService::on433);
        add({"381"}, &IRCService::on381);
        add({"491", "464"}, &IRCService::onOperRefused);
        add({"364", "371", "372", "373", "374", "375", "213", "214", "215", "216", "217", "218",
             "200", "201", "202", "203", "204", "205", "206", "208", "261", "006", "234"},
            &IRCService::onServerInfoLine);
        // The other replies of the information and operator commands, and their refusals
        // (serverInfoLineBelongs and serverInfoLineEnds sort them by the pending command).
        add({"382", "391", "351", "422", "251", "252", "253", "254", "255", "265", "266", "256",
             "257", "258", "259", "423", "207", "209", "210", "211", "212", "220", "221", "222",
             "223", "224", "225", "226", "227", "228", "229", "230", "231", "232", "233", "236",
             "237", "238", "239", "240", "241", "242", "243", "244", "245", "246", "247", "248",
             "249", "250", "015", "018", "270", "402", "421", "461", "481", "723"},
            &IRCService::onServerInfoLine);
        // 017 closes the map of servers that draw it with 015.
        add({"365", "219", "262", "007", "017", "376", "235"}, &IRCService::onServerInfoEnd);
        add({"005"}, &IRCService::on005);
        add({"332"}, &IRCService::on332);
        add({"331"}, &IRCService::on331);
        add({"353"}, &IRCService::on353);
        add({"366"}, &IRCService::on366);
        add({"NICK"}, &IRCService::onNick);
        add({"JOIN"}, &IRCService::onJoin);
        add({"PART"}, &IRCService::onPart);
        add({"KICK"}, &IRCService::onKick);
        add({"MODE"}, &IRCService::onMode);
        add({"324"}, &IRCService::on324);
        add({"367"}, &IRCService::on367);
        add({"311"}, &IRCService::on311);
        add({"312"}, &IRCService::on312);
        add({"313"}, &IRCService::on313);
        add({"317"}, &IRCService::on317);
        add({"318"}, &IRCService::on318);
        add({"321"}, &IRCService::on321);
        add({"322"}, &IRCService::on322);
        add({"323"}, &IRCService::on323);
        add({"352"}, &IRCService::on352);
        add({"315"}, &IRCService::on315);
        add({"401"}, &IRCService::on401);
        add({"404"}, &IRCService::on404);
        add({"405", "471", "473", "474", "475", "476", "477"}, &IRCService::onJoinError);
        add({"319"}, &IRCService::on319);
        add({"671"}, &IRCService::on671);
        add({"301"}, &IRCService::on301);
        add({"305"}, &IRCService::on305);
        add({"306"}, &IRCService::on306);
        add({"PRIVMSG"}, &IRCService::onPrivmsg);
        add({"METADATA"}, &IRCService::onMetadataLine);
        add({"760", "761"}, &IRCService::on760);
        add({"766"}, &IRCService::on766);
        add({"770", "771", "762"}, &IRCService::onMetadataLog);
        add({"774"}, &IRCService::on774);
        add({"FAIL"}, &IRCService::onFail);
        add({"BATCH"}, &IRCService::onBatch);
        add({"TAGMSG"}, &IRCService::onTagmsg);
        add({"NOTICE"}, &IRCService::onNotice);
        add({"INVITE"}, &IRCService::onInvite);
        add({"QUIT"}, &IRCService::onQuit);
        add({"TOPIC"}, &IRCService::onTopic);
        // Refusals of commands the user may type; join refusals have their own path above.
        add({"403", "406", "407", "411", "412", "413", "414", "416", "432", "437",
             "441", "442", "443", "444", "462", "467", "472", "478", "479", "482",
             "483", "484", "485", "486", "489", "492", "499", "501", "502", "525", "696"},
            &IRCService::onCommandRefusal);
        // Known and deliberately without effect.
        add({"368"}, &IRCService::on368);
        // Has the same effect as leaving the numeric out, since handleLine drops unknown commands;
        // the entry records that it is known.
        add({"772"}, &IRCService::onIgnored);
        return t;
    }();
    return table;
}

void IRCService::handleLine(const QString &line)
{
    std::optional<IrcLine> parsed = IrcLine::parse(line);
    if (!parsed)
        return;
    // A service or the server may quote back a password just sent ("Unknown command ...
    // <password>"): masked before any handler shows or stores it.
    if (!m_operatorSecrets.isEmpty() && parsed->hasPrefix() &&
        (!parsed->prefix().contains(u'!') || isServiceOrBotNick(parsed->senderNick().toString()))) {
        // The line is parsed again only if masking changed it. An ordinary user's message, with a
        // "!" in its prefix and a nick that is not a service or bot, skips this step and keeps its
        // text as sent.
        const QString masked = maskOperatorSecretsInLines(line);
        if (masked != line)
            parsed = IrcLine::parse(masked);
        // The masked text is a new line and may fail to parse, so the result is checked a second
        // time before it is dereferenced.
        if (!parsed)
            return;
    }
    const IrcLine &l = *parsed;
    // A malformed line ends its own handling; the next one is read normally.
    try {
        const QStringView command = l.command();
        // PING and PONG come before the prefix test because a server may send them without one;
        // further down they would be dropped and the server would get no answer.
        if (command == QLatin1String("PING")) {
            onPing(l);
            return;
        }
        if (command == QLatin1String("PONG")) {
            onPong(l);
            return;
        }
        // Without a prefix only AUTHENTICATE is still of interest, here in any letter case. The
        // table lookup below is case-sensitive and expects the command as it is spelled in the
        // table.
        if (!l.hasPrefix()) {
            if (command.compare(QLatin1String("AUTHENTICATE"), Qt::CaseInsensitive) == 0)
                sendSaslPlain(l.params());
            return;
        }
        // Wraps the characters of the parsed line without copying them. The key is valid only as
        // long as that line is, which is enough for the lookup; it must not be stored.
        const QString key = QString::fromRawData(command.data(), command.size());
        const auto &table = dispatchTable();
        const auto it = table.constFind(key);
        if (it != table.constEnd())
            (this->*(it.value()))(l);
    } catch (...) {
    }
}

void IRCService::onIgnored(const IrcLine &) {}

void IRCService::onPing(const IrcLine &l)
{
    // Sends back what followed the command, so "PING 12345" is answered with "PONG 12345".
    sendRaw(QStringLiteral("PONG ") + l.afterCommand().toString());
}

void IRCService::onPong(const IrcLine &l)
{
    // The token is the last parameter, since a server may put its own name before it. The colon of
    // a trailing parameter is still attached and has to go before the comparison.
    QString token = l.paramCount() > 0 ? l.param(l.paramCount() - 1) : QString();
    if (token.startsWith(u':'))
        token.remove(0, 1);
    token = token.trimmed();
    // Only the answer to the latest PING counts. The periodic ping and the resume probe share this
    // token and time, so a newer PING makes the PONG of an older one go unmeasured.
    if (!m_lastPingSentAt || !m_lastPingToken || *m_lastPingToken != token)
        return;
    const Timestamp now = m_clock();
    // The round trip in milliseconds: sent at 1000 and answered at 1085 gives 85. Token and time
    // are then cleared, so a repeated PONG is not measured again.
    latencyListeners.notify(int(m_lastPingSentAt->millisTo(now)));
    m_lastActivityAt = now;
    m_lastPingSentAt.reset();
    m_lastPingToken.reset();
}

void IRCService::onCap(const IrcLine &l)
{
    handleCap(l);
}

void IRCService::onAuthenticate(const IrcLine &l)
{
    sendSaslPlain(l.params());
}

void IRCService::on900(const IrcLine &l)
{
    // The parameters are our nick, our full mask and then the account, hence index 2. A shorter
    // line leaves the known account as it was.
    if (l.paramCount() >= 3)
        setIdentifiedAccount(l.param(2));
}

void IRCService::on901(const IrcLine &)
{
    setIdentifiedAccount(std::nullopt);
}

void IRCService::onAccount(const IrcLine &l)
{
    // The account may come as a trailing parameter (":name").
    if (l.paramCount() >= 1 && l.senderNick().compare(m_nick, Qt::CaseInsensitive) == 0)
        setIdentifiedAccount(joinTrailing(l.params()));
}

void IRCService::on903(const IrcLine &)
{
    endCapNegotiation(true);
}

void IRCService::onSaslFailed(const IrcLine &l)
{
    // 904 is the account's answer to the password; the others are about the exchange itself.
    if (m_saslInProgress && l.command() == QLatin1String("904"))
        m_saslRefused = true;
    endCapNegotiation(false);
}

void IRCService::notifyOwnNick(const QString &nick)
{
    // Each listener on its own: one failing does not keep the others from hearing.
    ownNickListeners.notify(nick);
}

void IRCService::on001(const IrcLine &l)
{
    // The server has the last word on the nick: it may have shortened or changed the one
    // requested. An empty parameter falls back to the nick we already hold.
    QString confirmed = l.param(0);
    if (confirmed.startsWith(u':'))
        confirmed.remove(0, 1);
    confirmed = confirmed.trimmed();
    if (confirmed.isEmpty())
        confirmed = m_nick;
    TLOG(QStringLiteral("✅ [IRC] Welcome message received (001) - connected as %1 to %2")
             .arg(confirmed, m_currentHost));
    // Has to be set before subscribeMetadata below, which returns at once while the session is not
    // registered.
    m_isRegistered = true;
    // A session the user started again gets the whole reconnect schedule back; without this, one
    // long outage would leave every later loss without an automatic reconnect.
    if (!m_reconnecting)
        m_reconnectAttempts = 0;
    if (!confirmed.isEmpty() && confirmed != m_nick) {
        m_nick = confirmed;
        notifyOwnNick(confirmed);
    }
    // Ends the wait for registration. The isFinished test keeps a second welcome, or one that
    // comes after a failure, from completing it twice.
    if (m_registrationCompleter && !m_registrationCompleter->isFinished())
        m_registrationCompleter->complete();
    subscribeMetadata();
    scheduleDefaultChannelJoin();
}

void IRCService::subscribeMetadata()
{
    if (!supportsMetadata() || !m_isRegistered)
        return;
    sendRaw(QStringLiteral("METADATA * SUB avatar display-name color viriri.gender viriri.age "
                           "viriri.city viriri.country viriri.profile viriri.about viriri.url "
                           "viriri.status parlanet.theme parlanet.welcome"),
            Priority::Background, QStringLiteral("METADATA SUB"));
}

void IRCService::scheduleDefaultChannelJoin()
{
    const QString channel = normalizeChannel(m_network.defaultChannel);
    if (!autoJoinDefaultChannel || m_defaultChannelJoinScheduled ||
        m_closedChannels.contains(channel) || m_nick.isEmpty())
        return;
    // Set before the membership test, so one connection decides about the default channel once,
    // whether or not a join is needed. handleDisconnect clears it for the next welcome.
    m_defaultChannelJoinScheduled = true;
    if (isSelfInChannel(channel))
        return;
    m_defaultJoinTimer.start(m_timings.defaultJoinDelayMs);
}

void IRCService::on433(const IrcLine &l)
{
    // A new nick is tried only if the text of the reply holds one of these phrases, compared in
    // lower case; with any other wording the nick stays as it is.
    const QString lower = l.raw().toLower();
    if (!lower.contains(QLatin1String("nickname is already in use")) &&
        !lower.contains(QLatin1String("nick already in use")) &&
        !lower.contains(QLatin1String("nickname already in use")))
        return;
    if (m_nick.isEmpty())
        return;
    QString next;
    if (m_zncUsername && !m_zncUsername->isEmpty() && !m_zncNickTried) {
        // The bouncer's user name, once; after that the usual alternatives.
        m_zncNickTried = true;
        next = *m_zncUsername;
        TLOG(QStringLiteral("⚠️ [IRCService] Nick en uso (ZNC), usando username de ZNC: %1")
                 .arg(next));
    } else {
        // Suffixes are added to the nick first requested, not to the last one tried, or they would
        // pile up ("ana1", then "ana12"). For "ana" the sequence is "ana1" to "ana10", then
        // "ana_", then no further attempt.
        const QString base = m_requestedNick.isEmpty() ? m_nick : m_requestedNick;
        if (m_altNickCounter < 10) {
            ++m_altNickCounter;
            next = base + QString::number(m_altNickCounter);
        } else if (m_altNickCounter == 10) {
            ++m_altNickCounter;
            next = base + u'_';
        } else {
            TLOG(QStringLiteral("⚠️ [IRCService] Nick en uso: no quedan alternativas para %1")
                     .arg(base));
            return;
        }
    }
    // Taken over before the server agrees: another 433 leads to the next candidate, and the
    // welcome corrects the nick if the server settles on a different one.
    m_nick = next;
    sendRaw(QStringLiteral("NICK ") + next);
    notifyOwnNick(next);
}

void IRCService::on381(const IrcLine &)
{
    m_isOperator = true;
    m_operPending = false;
    operUpListeners.notify();
}

void IRCService::onOperRefused(const IrcLine &l)
{
    // 464 also refuses a connection password; only an OPER on its way makes it ours.
    if (l.command() == u"464" && !m_operPending)
        return;
    m_operPending = false;
    // Parameter 0 is our own nick, so the reason starts at 1. An empty reason gets a fixed text,
    // so listeners are never handed a blank one.
    QString reason = joinTrailing(l.params(1)).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("Credenciales de operador no válidas");
    TLOG(QStringLiteral("⚠️ [IRCService] OPER rechazado: %1").arg(reason));
    operRefusedListeners.notify(reason);
}

void IRCService::onServerInfoLine(const IrcLine &l)
{
    if (!m_serverInfoRequest || !serverInfoLineBelongs(l)) {
        // 402, 421, 461, 481 and the like also answer commands outside the information ones.
        showCommandRefusal(l);
        return;
    }
    // The words after our nick, the trailing parameter's colon dropped ("server hub :0 Hub"
    // reads "server hub 0 Hub").
    QStringList words = l.params(1);
    // Only the first word with a colon loses it, because that one opens the trailing parameter.
    // Later colons belong to the text: "a :b :c" becomes "a b :c".
    for (QString &w : words) {
        if (w.startsWith(u':')) {
            w.remove(0, 1);
            break;
        }
    }
    const QString text = words.join(u' ').trimmed();
    // Lines beyond the limit are dropped, but the test for the closing line below still runs, so
    // an overlong reply ends normally.
    if (!text.isEmpty() && m_serverReplyBuffer.size() < kMaxServerReplyLines)
        m_serverReplyBuffer.append(text);
    if (serverInfoLineEnds(l))
        onServerInfoEnd(l);
}

void IRCService::onServerInfoEnd(const IrcLine &)
{
    // Closing numerics also arrive unasked, such as the 376 that ends the message of the day at
    // login; without a pending request they do nothing.
    if (!m_serverInfoRequest)
        return;
    // The reply is copied and the request cleared before the listeners run, so a listener that
    // starts the next request from its callback does not have it wiped afterwards.
    const QStringList buffer = m_serverReplyBuffer;
    m_serverReplyBuffer.clear();
    m_serverInfoRequest.reset();
    m_serverReplyTimer.stop();
    notifyServerReplyListeners(buffer);
}
