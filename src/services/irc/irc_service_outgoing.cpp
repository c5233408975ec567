/*
 * Sends what the user writes as PRIVMSG lines and message tags, and keeps the local chats in step
 * with it. Channel and private text is split into lines, queued while the connection or the JOIN
 * is missing, and otherwise cut to the byte budget by sendText and echoed in the chat. A pending
 * copy is tied by its pendingId to a timer or to m_awaitingEcho, or by time and text to an entry
 * of m_offlineQueue; editing, removing and early sending must find out which before they act. The
 * confirmed sends are coroutines that wait for our own echo and take the copy back if it does not
 * come. Reactions and edits change the local message first and tell the others afterwards.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc/irc_socket.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

// Stands at both ends of a CTCP request, an action included.
const QChar kCtcp(0x01);
// Invisible frame for gifts and kisses, which so travel as ordinary text and not as CTCP.
const QChar kZeroWidthSpace(0x200B);

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

bool isSingleToken(const QString &t)
{
    // A space or a line break inside a target would end that parameter early and let the rest be
    // read as something else.
    return !t.isEmpty() && !t.contains(u' ') && !IrcCodec::hasLineBreakOrNul(t);
}

qsizetype indexOfId(const ChatChannel &c, const QString &id)
{
    // An empty id matches nothing, so callers can pass one on unchecked.
    return id.isEmpty() ? -1 : c.messages.indexOfId(id);
}

qsizetype indexOfPending(const ChatChannel &c, const QString &pendingId)
{
    for (qsizetype i = 0; i < c.messages.size(); ++i) {
        const ChatMessage &m = c.messages[i];
        // Both conditions count: a message already confirmed is not found, even if it still
        // carries its pendingId.
        if (m.isPending && m.pendingId == pendingId)
            return i;
    }
    return -1;
}

bool hasId(const ChatMessage &m)
{
    return m.messageId && !m.messageId->isEmpty();
}

bool isLink(const QString &text)
{
    // Just the start is looked at, so a sentence with a link in the middle does not count as one.
    const QString t = text.trimmed().toLower();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}

// The messages a server sees as a CTCP request other than an action (a gift among them):
// shown to the listeners, not kept in the chat.
bool isOtherCtcp(const QString &text)
{
    // The size check keeps a single 0x01 from serving as both the opening and the closing mark.
    return text.size() >= 2 && text.startsWith(kCtcp) && text.endsWith(kCtcp) &&
           !text.startsWith(QString(kCtcp) + QStringLiteral("ACTION "));
}

// Splits UTF-8 text into pieces of at most `firstBudget` bytes for the first and `budget` for
// the others, never inside a character, ending a piece at a folded line break or else a space
// in its second half. That separator is dropped: the receiver trims each line, and the cut
// stands for it.
QStringList splitAtWords(const QString &text, int firstBudget, int budget)
{
    // The private-use character that stands for a folded break takes three bytes in UTF-8, and all
    // three are skipped at a cut.
    static const QByteArray lineBreak = QString(QChar(0xE000)).toUtf8();
    QStringList pieces;
    QByteArray rest = text.toUtf8();
    while (!rest.isEmpty()) {
        // The callers subtract a reserve from the budget, which may leave little or even a
        // negative number. The floor of 16 bytes keeps each pass moving forward, so the loop ends.
        const qsizetype limit = std::max(pieces.isEmpty() ? firstBudget : budget, 16);
        if (rest.size() <= limit) {
            pieces.append(QString::fromUtf8(rest));
            break;
        }
        qsizetype end = limit;
        // Bytes of the form 10xxxxxx continue a character. With a limit of 20 and an "é" in bytes
        // 19 and 20, rest[20] is such a byte, so end steps back to 19 and the whole letter opens
        // the next piece.
        while (end > 0 && (static_cast<uchar>(rest[end]) & 0xC0) == 0x80)
            --end;
        // Guards against a run of continuation bytes reaching back to the start: a cut at 0 would
        // remove nothing and loop forever.
        if (end == 0)
            end = limit;
        // The search starts one separator length before end, so the break found lies wholly within
        // the limit.
        qsizetype cut = rest.lastIndexOf(lineBreak, end - lineBreak.size());
        qsizetype skip = lineBreak.size();
        if (cut < end / 2) {
            // A space exactly at end counts too, as it is dropped and not sent. With end at 20 and
            // spaces at 6 and 15, the piece has 15 bytes and the next starts at 16. With just the
            // one at 6, below end / 2, the text is cut at 20 with nothing skipped.
            cut = rest.lastIndexOf(' ', end);
            skip = 1;
        }
        if (cut < end / 2) {
            cut = end;
            skip = 0;
        }
        pieces.append(QString::fromUtf8(rest.left(cut)));
        rest.remove(0, cut + skip);
    }
    return pieces;
}

} // namespace

// ---- Common steps ----

int IRCService::relayPrefixReserve() const
{
    // Our host as the server shows it, when a channel listed us with it; else the longest one.
    int host = 63;
    // The first channel that lists us with a host settles it. When none does, a nick and an ident
    // of 3 bytes each give 1 + 3 + 1 + 3 + 1 + 1 + 63 + 1 = 74 bytes.
    for (const ChatChannel &c : m_channels) {
        const std::optional<QString> listed = c.listedNick(m_nick);
        const auto it = listed ? c.userHosts.constFind(*listed) : c.userHosts.constEnd();
        if (it != c.userHosts.constEnd() && !it->isEmpty()) {
            // Without an "@", indexOf gives -1 and the cut starts at 0, so the whole text is taken
            // as the host.
            const QString h = it->mid(it->indexOf(u'@') + 1);
            host = IrcCodec::utf8Length(h);
            break;
        }
    }
    // ":" nick "!" ident (with a "~" the server may add) "@" host " "
    return 1 + IrcCodec::utf8Length(m_nick) + 1 + int(identFor(m_nick).size()) + 1 + 1 + host + 1;
}

// Writes text to one target and leaves the chat alone; showing the copy is up to the caller.
// Returns true if at least one piece went out and none failed.
bool IRCService::sendText(const QString &target, const QString &text,
                          const std::optional<QString> &replyTo)
{
    const QString t = target.trimmed();
    if (text.trimmed().isEmpty() || !isSingleToken(t))
        return false;
    // An empty reply id counts as no reply, so no room is taken from the first piece for it.
    const bool replying = replyTo && !replyTo->isEmpty();
    // The first line also carries the reply, as the send path writes it.
    QString marker;
    if (replying)
        marker = supportsMessageTags()
                     ? QStringLiteral("@+draft/reply-msgid=") + escapeTagValue(*replyTo)
                     : QStringLiteral(" [reply:%1]").arg(replyTo->trimmed());
    const int reserve = relayPrefixReserve();
    // One message per typed line, as every client shows them; a long line is cut at words.
    QStringList pieces;
    // The server relays each line with our prefix in front, so that reserve comes off the budget,
    // or the tail could be cut on the way to the others. The marker is charged while pieces is
    // still empty, which is the first piece of the first line; later lines get the full budget.
    for (const QString &line : chatLines(text))
        pieces += splitAtWords(line, privmsgBudget(t, pieces.isEmpty() ? marker : QString()) - reserve,
                               privmsgBudget(t, {}) - reserve);
    // All of it waits its turn or none: a text cut in the middle cannot be given back whole.
    if (m_isRegistered) {
        // Counts just what the loop below will send: pieces that are blank take no place in the
        // queue.
        const qsizetype lines = std::count_if(pieces.cbegin(), pieces.cend(), [](const QString &p) {
            return !p.trimmed().isEmpty();
        });
        if (lines > m_sendThrottle.roomForUserLines()) {
            TLOG(QStringLiteral("⚠️ [IRCService] Cola de envío llena; mensaje no enviado a %1")
                     .arg(t));
            return false;
        }
    }
    bool ok = true;
    bool firstLine = true;
    for (const QString &piece : pieces) {
        if (piece.trimmed().isEmpty())
            continue;
        // A failure is remembered but does not stop the pieces after it.
        if (!sendPrivmsg(t, piece, firstLine ? replyTo : std::nullopt))
            ok = false;
        firstLine = false;
    }
    // firstLine is still true if each piece was blank, and then nothing was sent.
    return ok && !firstLine;
}

bool IRCService::isOnlineForSend() const
{
    // An open connection is not enough: registration must be done and no reconnection under way.
    return isConnectedNow() && m_isRegistered && !m_reconnecting;
}

QString IRCService::ownEchoNick() const
{
    // The fallback has to stay the word that isOwnNick accepts, or lines echoed before we have a
    // nick would not be known as ours.
    return m_nick.isEmpty() ? QStringLiteral("You") : m_nick;
}

bool IRCService::isOwnNick(const QString &nick) const
{
    // "You" stands for us in lines written before we had a nick.
    return nick == QLatin1String("You") ||
           (!m_nick.isEmpty() && nick.compare(m_nick, Qt::CaseInsensitive) == 0);
}

void IRCService::reportUnsent(const QString &key, const QString &text)
{
    TLOG(QStringLiteral("⚠️ [IRCService] Mensaje no enviado a %1").arg(key));
    // The notice goes into a chat that already exists; a failed line does not open a new one.
    if (chat(key))
        addSystemMessage(key, QStringLiteral("⚠️ Mensaje no enviado: %1").arg(text));
}

QString IRCService::resolveChatKey(const QString &target) const
{
    return messageChatKey(target);
}

QString IRCService::tagTarget(const QString &target)
{
    const QString t = target.trimmed();
    // Channel names are normalized, while a nick keeps the case it was typed in.
    return t.startsWith(u'#') ? normalizeChannel(t) : t;
}

// ---- Channel and private lines ----

bool IRCService::sendMessage(const QString &target, const QString &text,
                             const std::optional<QString> &replyTo, QStringList *refused)
{
    return sendChannelText(target, text, replyTo, false, nullptr, refused);
}

QStringList IRCService::chatLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines;
    for (const QString &line : text.split(breaks)) {
        // Blank lines vanish, but spaces inside a kept line stay: "a\n\n  b" gives "a" and "  b".
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

// True means the text was taken, whether written now or queued for later. Lines that the queue or
// the send turned down go into refused, so the caller can give them back, or into a system message
// if the caller passed no list. Blank text, an invalid name and a channel closed by hand return
// false without filling refused.
bool IRCService::sendChannelText(const QString &target, const QString &text,
                                 const std::optional<QString> &replyTo, bool awaitEcho,
                                 QStringList *echoIds, QStringList *refused)
{
    if (text.trimmed().isEmpty())
        return false;
    // Every client shows one message per line, and so does our own view: text of several
    // lines goes as one message per line (the reply mark on the first).
    if (const QStringList lines = chatLines(text); lines.size() > 1) {
        bool ok = true;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Once one line is refused the later ones are not tried, so none overtakes it. If
            // "two" is refused out of "one", "two", "three", refused ends up with "two" and
            // "three".
            if (refused && !refused->isEmpty()) {
                refused->append(lines[i]); // kept in order behind the first one refused
                continue;
            }
            // The call stands before "&& ok", so an earlier failure cannot short-circuit it and
            // skip a line.
            ok = sendChannelText(target, lines[i], i == 0 ? replyTo : std::nullopt, awaitEcho,
                                 echoIds, refused) &&
                 ok;
        }
        return ok;
    }
    const QString ch = normalizeChannel(target);
    // The length check refuses a bare "#", which is a prefix without a name.
    if (ch.size() < 2 || !isSingleToken(ch)) {
        TLOG(QStringLiteral("⚠️ [IRCService] Canal no válido: \"%1\"").arg(target.trimmed()));
        return false;
    }
    // A channel closed by hand takes nothing, not even into the queue (which would drop it).
    if (m_closedChannels.contains(ch.toLower()) && !isJoined(ch)) {
        TLOG(QStringLiteral(
                 "⚠️ [IRCService] sendMessage abortado: canal cerrado manualmente: %1")
                 .arg(ch));
        reportUnsent(ch, text);
        return false;
    }
    const auto notQueued = [&] {
        if (refused)
            refused->append(text);
        else
            reportUnsent(ch, text);
        return false;
    };
    if (!isOnlineForSend()) {
        if (!queueOfflineMessage(true, text, ch, false, replyTo))
            return notQueued();
        return true;
    }
    if (!isJoined(ch)) {
        TLOG(QStringLiteral("📨 [IRCService] Sin JOIN confirmado en %1: mensaje encolado").arg(ch));
        if (!queueOfflineMessage(true, text, ch, false, replyTo))
            return notQueued();
        // One JOIN per wait: a burst of lines must not become a burst of JOINs.
        if (!m_pendingJoins.contains(ch)) {
            const ChatChannel *known = chat(ch);
            // A channel with a key refuses a JOIN without it, so the stored one is sent along if
            // there is one.
            sendJoin(ch, known ? known->key : std::nullopt);
        }
        return true;
    }

    QString sent = text;
    // A gift swaps its 0x01 marks for zero-width spaces on the wire: 0x01 "GIFT rosa" 0x01 goes
    // out as the same words between two invisible characters. text itself stays as it was, because
    // the isOtherCtcp checks below and the echo need the original form.
    if (text.startsWith(QString(kCtcp) + QStringLiteral("GIFT ")) && text.endsWith(kCtcp))
        sent = QString(kZeroWidthSpace) + text.mid(1, text.size() - 2) + kZeroWidthSpace;
    if (!sendText(ch, sent, replyTo)) {
        if (refused)
            refused->append(text);
        else
            reportUnsent(ch, text);
        return false;
    }
    if (!isOtherCtcp(text))
        m_unconfirmedChannelLines.insert(ch.toLower(), {text, m_clock()});

    ChatChannel *c = chat(ch);
    // The line is already written, so having no chat to show it in is not a failure.
    if (!c)
        return true;
    ChatMessage echo(ownEchoNick(), ch, text, m_clock());
    // The server's id is not known yet; a local one lets replies, edits and reactions refer to the
    // line meanwhile.
    echo.messageId = generateMessageId();
    if (isOtherCtcp(text)) {
        messageListeners.notify(echo);
        return true;
    }
    if (replyTo && !replyTo->isEmpty())
        echo.replyToMessageId = replyTo;
    // The copy is left pending just when the server echoes our lines; otherwise no echo would come
    // to confirm it.
    if (awaitEcho && hasCapability(QStringLiteral("echo-message"))) {
        echo.isPending = true;
        echo.pendingId = echo.messageId;
        // Marks the copy as already written. editMessage and sendPendingFirst check this set, and
        // without the entry they would take the line for one still waiting and send it a second
        // time.
        m_awaitingEcho.insert(*echo.pendingId);
        if (echoIds)
            echoIds->append(*echo.pendingId);
    }
    c->addMessage(echo);
    messageListeners.notify(echo);
    return true;
}

bool IRCService::sendPrivateMessage(const QString &nick, const QString &text,
                                    QStringList *refused)
{
    return sendPrivateText(nick, text, false, nullptr, refused);
}

// Private counterpart of sendChannelText, with the same handling of refused lines. The chat is
// kept under the lower-case nick, while the wire gets the nick as typed.
bool IRCService::sendPrivateText(const QString &nick, const QString &text, bool awaitEcho,
                                 QStringList *echoIds, QStringList *refused)
{
    const QString n = nick.trimmed();
    if (!isSingleToken(n) || text.trimmed().isEmpty())
        return false;
    if (const QStringList lines = chatLines(text); lines.size() > 1) {
        bool ok = true;
        for (const QString &line : lines) {
            if (refused && !refused->isEmpty()) {
                refused->append(line);
                continue;
            }
            ok = sendPrivateText(n, line, awaitEcho, echoIds, refused) && ok;
        }
        return ok;
    }
    // A private line needs no JOIN, so being offline is the one reason to queue it.
    if (!isOnlineForSend()) {
        if (queueOfflineMessage(false, text, n))
            return true;
        if (refused)
            refused->append(text);
        else
            reportUnsent(n.toLower(), text);
        return false;
    }
    const QString key = n.toLower();
    // The chat is opened before the send because reportUnsent writes its notice only into an
    // existing one.
    if (!chat(key)) {
        ensureChat(key);
        channelListeners.notify(key);
    }
    notePrivateActivity(n);
    if (!sendText(n, text)) {
        if (refused)
            refused->append(text);
        else
            reportUnsent(key, text);
        return false;
    }
    // A password to a service is shown, listened to and stored only masked.
    const QString line = QStringLiteral("PRIVMSG ") + n + QStringLiteral(" :") + text;
    // Masking is given the whole line, target included, and not the text alone.
    const QString masked = IrcCodec::maskSecrets(line);
    // Cuts the command and target off again. For "nickserv" that prefix is 8 + 8 + 2 = 18
    // characters, so the shown text starts at 18. This relies on the masking leaving the prefix
    // unchanged.
    const QString shown = masked == line ? text : masked.mid(line.size() - text.size());
    ChatMessage echo(ownEchoNick(), key, shown, m_clock());
    echo.messageId = generateMessageId();
    // As in a channel, the copy waits for confirmation only when an echo can come, and
    // m_awaitingEcho keeps it from being sent again.
    if (awaitEcho && hasCapability(QStringLiteral("echo-message"))) {
        echo.isPending = true;
        echo.pendingId = echo.messageId;
        m_awaitingEcho.insert(*echo.pendingId);
        if (echoIds)
            echoIds->append(*echo.pendingId);
    }
    if (ChatChannel *c = chat(key))
        c->addMessage(echo);
    messageListeners.notify(echo);
    return true;
}

// ---- Actions and effects ----

bool IRCService::writeAction(const QString &target, const QString &text)
{
    const QString t = target.trimmed();
    if (!isSingleToken(t))
        return false;
    // The frame costs nine bytes in each piece: 0x01, the seven of "ACTION " and the closing 0x01.
    // The budget below leaves room for it.
    const QString open = QString(kCtcp) + QStringLiteral("ACTION ");
    // Each piece is framed on its own, so a long action arrives as several whole actions.
    const int budget = privmsgBudget(t, open + kCtcp) - relayPrefixReserve();
    const QStringList chunks = splitAtWords(foldLineBreaks(text), budget, budget);
    // An empty text gives no chunks and so counts as a failure.
    bool ok = !chunks.isEmpty();
    for (const QString &chunk : chunks) {
        if (!sendRaw(QStringLiteral("PRIVMSG ") + t + QStringLiteral(" :") + open + chunk + kCtcp))
            ok = false;
    }
    return ok;
}

// Shows an action as sent at once, with no pending state, so callers must have written it first.
// Without a chat it does nothing.
void IRCService::echoAction(const QString &key, const QString &text)
{
    ChatChannel *c = chat(key);
    if (!c)
        return;
    ChatMessage echo(ownEchoNick(), key, text, m_clock());
    echo.messageId = generateMessageId();
    echo.isAction = true;
    c->addMessage(echo);
    messageListeners.notify(echo);
}

bool IRCService::sendAction(const QString &target, const QString &text)
{
    // Actions are not queued: without a connection the call fails and the caller keeps the text.
    if (!isConnectedNow() || text.trimmed().isEmpty())
        return false;
    const QString t = target.trimmed();
    if (!t.startsWith(u'#'))
        return sendPrivateAction(t, text);
    const QString ch = normalizeChannel(t);
    TLOG(QStringLiteral("🎭 [IRCService] Enviando acción /me como PRIVMSG en %1: %2").arg(ch, text));
    // Written first: a line that did not go out is never shown as sent.
    if (!writeAction(ch, text)) {
        reportUnsent(ch, text);
        return false;
    }
    echoAction(ch, text);
    return true;
}

bool IRCService::sendPrivateAction(const QString &nick, const QString &text)
{
    const QString n = nick.trimmed();
    if (!isConnectedNow() || n.isEmpty() || text.trimmed().isEmpty())
        return false;
    TLOG(QStringLiteral("🎭 [IRCService] Enviando acción privada a %1: %2").arg(n, text));
    const QString key = n.toLower();
    // Written before the chat is opened, so a failed action to someone new leaves no empty chat
    // behind.
    if (!writeAction(n, text)) {
        reportUnsent(key, text);
        return false;
    }
    if (!chat(key)) {
        ensureChat(key);
        channelListeners.notify(key);
    }
    notePrivateActivity(n);
    echoAction(key, text);
    return true;
}

bool IRCService::sendActionAll(const QString &text)
{
    if (!isConnectedNow() || text.trimmed().isEmpty())
        return false;
    bool any = false;
    bool all = true;
    // A copy of the keys, since listeners called inside the loop may open or close chats while it
    // runs.
    const QStringList keys = m_channels.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(u'#'))
            continue;
        const QString ch = normalizeChannel(key);
        TLOG(QStringLiteral("🎭 [IRCService] Enviando /ame como PRIVMSG a %1: %2").arg(ch, text));
        if (!writeAction(ch, text)) {
            reportUnsent(ch, text);
            all = false;
            continue;
        }
        echoAction(ch, text);
        any = true;
    }
    // False when there was no channel to write to, and also when one of several failed, even
    // though the rest got the action.
    return any && all;
}

bool IRCService::sendWhisper(const QString &channel, const QString &nick, const QString &text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String(" "));
    body.replace(u'\r', u' ').replace(u'\n', u' ');
    body = body.trimmed();
    const QString n = nick.trimmed();
    const QString c = channel.trimmed();
    if (body.isEmpty() || n.isEmpty() || !c.startsWith(u'#') || !isSingleToken(n) ||
        !isSingleToken(c))
        return false;
    // The tag tells the receiver's client which channel the private line belongs to; the line
    // itself is addressed to the nick alone.
    const QString tag = QStringLiteral("@+draft/channel-context=") + escapeTagValue(c) + u' ';
    const int budget = privmsgBudget(n, {}) - relayPrefixReserve();
    const QStringList chunks = splitAtWords(body, budget, budget);
    for (const QString &chunk : chunks) {
        // Stops at the first failure, so neither the activity note nor the local line below is
        // made for a whisper that did not go out in full.
        if (!trySendRaw(tag + QStringLiteral("PRIVMSG ") + n + QStringLiteral(" :") + chunk))
            return false;
    }
    notePrivateActivity(n);
    // With echo-message the server's echo shows it in the channel.
    if (!hasCapability(QStringLiteral("echo-message")))
        addSystemMessage(normalizeChannel(c),
                         QStringLiteral("🤫 (susurro a %1) %2").arg(n, body));
    return true;
}

bool IRCService::sendPoke(const QString &nick, const std::optional<QString> &channel)
{
    const QString n = nick.trimmed();
    if (!isConnectedNow() || n.isEmpty())
        return false;
    // A missing or blank channel falls back to the chat now open.
    std::optional<QString> where = channel;
    if (!where || where->trimmed().isEmpty())
        where = m_currentChannel;
    // In a channel the nick has to be named, as in "👊 ana"; in private the receiver is plain, so
    // the sign goes alone.
    if (where && where->trimmed().startsWith(u'#'))
        return sendAction(*where, QStringLiteral("👊 ") + n);
    return sendAction(n, QStringLiteral("👊"));
}

bool IRCService::sendCustomAction(const QString &target, const QString &actionText,
                                  const QString &nick)
{
    if (!isConnectedNow())
        return false;
    const QString t = target.trimmed();
    // The nick is added just for a channel, where the others need to see whom the action is for.
    const QString text =
        t.startsWith(u'#') ? actionText + u' ' + nick.trimmed() : QString(actionText);
    return sendAction(t, text);
}

bool IRCService::sendKiss(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return false;
    // Goes through the ordinary sends, so unlike the actions above it can be queued while offline.
    const QString text = QString(kZeroWidthSpace) + QStringLiteral("ACCION kiss") + kZeroWidthSpace;
    // A nick gets it privately: a channel line to "#<nick>" would reach nobody.
    return t.startsWith(u'#') ? sendMessage(t, text) : sendPrivateMessage(t, text);
}

bool IRCService::sendChannelKiss(const QString &channel)
{
    const QString c = channel.trimmed();
    // A plain nick is let through: sendAction then delivers it as a private action.
    if (c.isEmpty() || c.startsWith(u'@'))
        return false;
    return sendAction(c, QStringLiteral("💋"));
}

// ---- Confirmed sends ----

QCoro::Task<bool> IRCService::sendMessageConfirmed(QString channel, QString text)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QString ch = normalizeChannel(channel);
    const bool joined = co_await ensureJoinedChannel(ch);
    TLOG(QStringLiteral("[SEND] ensureJoinedChannel %1ms (joined=%2)")
             .arg(QString::number(elapsed.elapsed()), boolText(joined)));
    if (!joined)
        co_return false;
    QStringList echoIds;
    // awaitEcho is set, so the copies stay pending when the server supports echoes, and their ids
    // come back in echoIds.
    const bool sent = sendChannelText(ch, text, std::nullopt, true, &echoIds);
    TLOG(QStringLiteral("[SEND] sendMessage %1ms (sent=%2)")
             .arg(QString::number(elapsed.elapsed()), boolText(sent)));
    if (!sent)
        co_return false;
    const bool ok = co_await waitForOwnEcho(ch, text);
    TLOG(QStringLiteral("[SEND] echo %1ms (ok=%2)")
             .arg(QString::number(elapsed.elapsed()), boolText(ok)));
    // Takes the pending copy back, so a send reported as failed is not also left standing in the
    // chat.
    if (!ok)
        dropUnconfirmedMessage(ch, text);
    // Done whether or not the echo came, as nothing waits for these ids any more.
    for (const QString &id : std::as_const(echoIds))
        m_awaitingEcho.remove(id);
    co_return ok;
}

// The parameters are taken by value because the coroutine goes on after its first co_await, when
// references to the caller's strings could be dangling.
QCoro::Task<bool> IRCService::sendPrivateMessageConfirmed(QString nick, QString text)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QString n = nick.trimmed();
    if (n.isEmpty())
        co_return false;
    // Sent now or not at all: a queued line would go out after this reported failure.
    if (!co_await waitForConnectionReady())
        co_return false;
    QStringList echoIds;
    const bool sent = sendPrivateText(n, text, true, &echoIds);
    TLOG(QStringLiteral("[SEND] sendPrivateMessage %1ms (sent=%2)")
             .arg(QString::number(elapsed.elapsed()), boolText(sent)));
    if (!sent)
        co_return false;
    // Must be the same lower-case key under which sendPrivateText filed the copy, or the drop
    // below would look in another chat.
    const QString key = n.toLower();
    const bool ok = co_await waitForOwnEcho(key, text);
    TLOG(QStringLiteral("[SEND] echo %1ms (ok=%2)")
             .arg(QString::number(elapsed.elapsed()), boolText(ok)));
    if (!ok)
        dropUnconfirmedMessage(key, text);
    for (const QString &id : std::as_const(echoIds))
        m_awaitingEcho.remove(id);
    co_return ok;
}

// ---- Reactions ----

bool IRCService::reactToMessage(const QString &target, const QString &messageId,
                                const QString &emoji)
{
    const QString key = resolveChatKey(target);
    ChatChannel *c = chat(key);
    if (!c || messageId.isEmpty())
        return false;
    qsizetype i = indexOfId(*c, messageId);
    if (i < 0) {
        // If no message has this id, the newest one without an id takes it, so that the reaction
        // has a line to attach to. When all of them have ids, the call fails.
        for (qsizetype j = c->messages.size() - 1; j >= 0; --j) {
            if (!hasId(c->messages[j])) {
                ChatMessage::Changes withId;
                withId.messageId = messageId;
                c->messages.replace(j, c->messages[j].copyWith(withId));
                i = j;
                break;
            }
        }
    }
    if (i < 0)
        return false;
    toggleOwnReaction(key, i, emoji);
    return true;
}

bool IRCService::reactToStoredMessage(const ChatMessage &message, const QString &emoji)
{
    TLOG(QStringLiteral("🎯 [Reacción] elegido %1 para msg %2")
             .arg(emoji, message.messageId.value_or(QString())));
    const QString key = resolveChatKey(message.channel);
    ChatChannel *c = chat(key);
    if (!c)
        return reactToKeptMessage(key, message, emoji);
    qsizetype i = hasId(message) ? indexOfId(*c, *message.messageId) : -1;
    // The live copy may carry another id than the stored one, so nick, text and time decide
    // instead. System lines are left out of this search.
    if (i < 0 && !message.isSystem) {
        for (qsizetype j = 0; j < c->messages.size(); ++j) {
            const ChatMessage &m = c->messages[j];
            // Whole seconds, rounded down: 4,999,999 microseconds give 4 and match, 5,000,000 give
            // 5 and do not.
            const qint64 apart = std::abs(m.timestamp.microsTo(message.timestamp)) / 1'000'000;
            if (m.nick == message.nick && m.message == message.message && apart < 5) {
                i = j;
                break;
            }
        }
    }
    if (i < 0)
        return reactToKeptMessage(key, message, emoji);
    toggleOwnReaction(key, i, emoji);
    return true;
}

bool IRCService::reactToKeptMessage(const QString &key, const ChatMessage &message,
                                    const QString &emoji)
{
    // A line from an earlier run, no longer held here: its stored copies take the change, the
    // shown copy says whether ours is already there, and the others are told as for any line.
    const QString e = normalizeReactionEmoji(emoji);
    if (!hasId(message) || message.isSystem || e.isEmpty() || key.isEmpty())
        return false;
    const QString me = ownEchoNick();
    QString mine;
    // mine keeps the spelling found in the stored list, so that a removal names the entry as it
    // was saved and not as our nick is written now.
    for (const QString &n : message.reactionUsers.value(e)) {
        if (n.compare(me, Qt::CaseInsensitive) == 0)
            mine = n;
    }
    const bool adding = mine.isEmpty();
    const QString id = *message.messageId;
    historyReactionListeners.notify(key, id, e, adding ? me : mine, adding);
    if (isConnectedNow() && !m_nick.isEmpty()) {
        if (adding)
            sendReaction(key, id, e);
        else
            removeReaction(key, id, e);
    }
    return true;
}

// Adds our reaction, or removes it if it is already there. The local message and its listeners
// come first, so the change shows even while offline.
void IRCService::toggleOwnReaction(const QString &chatKey, qsizetype index, const QString &emoji)
{
    const QString e = normalizeReactionEmoji(emoji);
    const QString key = resolveChatKey(chatKey);
    ChatChannel *c = chat(key);
    if (!c || e.isEmpty() || index < 0 || index >= c->messages.size())
        return;
    const QString me = ownEchoNick();
    bool adding = false;
    QString id;
    const bool changed = c->messages.edit(index, [&](ChatMessage &m) {
        // The removal doubles as the test: if it finds nothing to remove, this call is an
        // addition.
        adding = !m.removeReaction(e, me, Qt::CaseInsensitive);
        // A message already full of reactions takes no more, ours included.
        if (adding && !m.addReaction(e, me))
            return false;
        // The tag sent to the others has to name the message, so a line without an id gets one
        // here.
        id = hasId(m) ? *m.messageId : generateMessageId();
        m.messageId = id;
        return true;
    });
    if (!changed)
        return;
    messageListeners.notify(c->messages[index]);
    // Without a connection or a nick the change stays local.
    if (!isConnectedNow() || m_nick.isEmpty())
        return;
    if (adding)
        sendReaction(key, id, e);
    else
        removeReaction(key, id, e);
}

// Tries tags first and falls back to an action that older clients can at least read: "👍" on id abc
// becomes "ACTION +👍 [abc]" between 0x01 marks.
bool IRCService::sendReaction(const QString &target, const QString &messageId, const QString &emoji)
{
    if (!isConnectedNow())
        return false;
    const QString e = normalizeReactionEmoji(emoji);
    const QString t = tagTarget(target);
    if (e.isEmpty() || messageId.trimmed().isEmpty())
        return false;
    if (sendTagMsg(t, {{QStringLiteral("+reaction"), e},
                       {QStringLiteral("+draft/reply-msgid"), messageId}})) {
        TLOG(QStringLiteral("📤 [Reacción] enviada por tag a %1: +%2 → %3").arg(t, e, messageId));
        return true;
    }
    if (!isSingleToken(t))
        return false;
    // %2 appears twice and fills both ends of the frame. One arg() call with all the values
    // replaces them in a single pass, so a "%1" inside an id is not expanded.
    const bool sent = sendRaw(QStringLiteral("PRIVMSG %1 :%2ACTION +%3 [%4]%2")
                                  .arg(t, QString(kCtcp), e, messageId.trimmed()));
    if (sent)
        TLOG(QStringLiteral("📤 [Reacción] enviada (legada) a %1: +%2 [%3]").arg(t, e, messageId));
    return sent;
}

bool IRCService::removeReaction(const QString &target, const QString &messageId,
                                const QString &emoji)
{
    if (!isConnectedNow())
        return false;
    const QString e = normalizeReactionEmoji(emoji);
    const QString t = tagTarget(target);
    // No form without tags: without message-tags the removal stays local.
    if (sendTagMsg(t, {{QStringLiteral("+draft/unreact"), e + u' ' + messageId}}))
        TLOG(QStringLiteral("📤 [Reacción] retirada por tag en %1: -%2 → %3").arg(t, e, messageId));
    return true;
}

// ---- Edits and waiting messages ----

void IRCService::cancelPendingTimer(const QString &pendingId, bool *hadTimer)
{
    // take() also removes the entry, and gives null for an id without a timer.
    QTimer *timer = m_pendingSendTimers.take(pendingId);
    if (hadTimer)
        *hadTimer = timer != nullptr;
    if (timer) {
        timer->stop();
        // deliverDelayed calls this from the timer's own timeout, so a plain delete would destroy
        // the object while it is still emitting.
        timer->deleteLater();
    }
}

qsizetype IRCService::queuedIndexFor(const QString &key, const ChatMessage &pending) const
{
    // The queue made the pending copy with its own time and text.
    for (qsizetype i = 0; i < m_offlineQueue.size(); ++i) {
        const OfflineQueuedMessage &item = m_offlineQueue[i];
        // Time, text and chat must all agree. Changing the text on one side alone breaks the link
        // between the copy and its queue entry.
        if (item.queuedAt == pending.timestamp && item.text == pending.message &&
            chatKeyFor(item.target, item.isChannel) == key)
            return i;
    }
    return -1;
}

bool IRCService::scheduleDelayedSend(const QString &target, const QString &text, int delaySeconds)
{
    const QString t = target.trimmed();
    const bool isChannel = t.startsWith(u'#');
    // Without a delay it is an ordinary send, with its own line splitting and queueing.
    if (delaySeconds <= 0)
        return isChannel ? sendMessage(t, text) : sendPrivateMessage(t, text);
    const QString key = chatKeyFor(t, isChannel);
    if (text.trimmed().isEmpty() || !isSingleToken(key) || key == QLatin1String("#"))
        return false;
    if (isChannel && m_closedChannels.contains(key) && !isJoined(key)) {
        TLOG(QStringLiteral(
                 "⚠️ [IRCService] sendMessage abortado: canal cerrado manualmente: %1")
                 .arg(key));
        return false;
    }
    if (!chat(key)) {
        ensureChat(key);
        channelListeners.notify(key);
    }
    ChatMessage waiting(ownEchoNick(), key, text, m_clock());
    const QString id = generateMessageId();
    waiting.messageId = id;
    waiting.pendingId = id;
    // Pending, and not in m_awaitingEcho, is what marks the line as still unsent for editing and
    // early sending.
    waiting.isPending = true;
    waiting.delaySeconds = delaySeconds;
    chat(key)->addMessage(waiting);
    messageListeners.notify(waiting);
    armDelayedSend(key, id, text, delaySeconds);
    return true;
}

void IRCService::armDelayedSend(const QString &key, const QString &pendingId, const QString &text,
                                int delaySeconds)
{
    // An id has one timer at most; arming again without this would let the old one fire as well
    // and send the line twice.
    cancelPendingTimer(pendingId);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this,
                     [this, key, pendingId, text] { deliverDelayed(key, pendingId, text); });
    m_pendingSendTimers.insert(pendingId, timer);
    // Multiplied in 64 bits and then capped, since QTimer takes an int. With a unit of 1000 ms,
    // 3,000,000 seconds would be 3,000,000,000 ms, above the int maximum of 2,147,483,647, and
    // would wait about 24.8 days instead.
    const qint64 ms = qint64(delaySeconds) * m_timings.delayedSendUnitMs;
    timer->start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void IRCService::deliverDelayed(const QString &key, const QString &pendingId, const QString &text,
                                bool confirmLinks)
{
    cancelPendingTimer(pendingId);
    ChatChannel *c = chat(key);
    const qsizetype i = c ? indexOfPending(*c, pendingId) : -1;
    // The text in the chat wins over the one captured when the timer was armed; that one serves
    // when the copy is gone.
    const QString body = i >= 0 ? c->messages[i].message : text;
    const bool isChannel = key.startsWith(u'#');
    const bool direct = i >= 0 && isOnlineForSend() && (!isChannel || isJoined(key));
    if (!direct) {
        // It cannot go yet (or its chat went with a lost connection): the ordinary send takes
        // it over, queueing it with a pending copy of its own, so nothing typed is lost.
        if (i >= 0) {
            // The old copy leaves before the ordinary send adds its own, or the text would appear
            // twice.
            c->messages.removeAt(i);
            messageRemovedListeners.notify(key, pendingId);
        }
        if (isChannel)
            sendChannelText(key, body, std::nullopt, false);
        else
            sendPrivateText(key, body, false);
        return;
    }
    if (!sendText(key, body)) {
        // Removed before the report, so the line does not stand both as waiting and as failed.
        removePendingMessage(key, pendingId);
        reportUnsent(key, body);
        return;
    }
    if (!isChannel)
        notePrivateActivity(key);
    // A link keeps its pending mark here unless confirmLinks is set, so something else, such as
    // the server's echo, has to confirm it.
    if (confirmLinks || !isLink(body))
        confirmPendingLater(key, pendingId);
}

void IRCService::confirmPendingLater(const QString &key, const QString &pendingId)
{
    // The callback holds the key and the id, not an index or a pointer: until it fires, messages
    // may shift or the chat may go away.
    QTimer::singleShot(m_timings.pendingConfirmDelayMs, this, [this, key, pendingId] {
        // The server's echo may have confirmed it meanwhile, with its msgid.
        const ChatChannel *c = chat(key);
        const qsizetype i = c ? indexOfPending(*c, pendingId) : -1;
        if (i >= 0)
            confirmAt(key, i, std::nullopt);
    });
}

bool IRCService::editMessage(const QString &target, const QString &messageId,
                             const QString &newText)
{
    const QString key = resolveChatKey(target);
    ChatChannel *c = chat(key);
    if (!c || messageId.isEmpty() || newText.trimmed().isEmpty())
        return false;
    qsizetype i = c->messages.indexOfId(messageId);
    // An id can appear on more than one message, so the search moves past system lines and lines
    // of others until it finds one of ours.
    while (i >= 0 && (c->messages[i].isSystem || !isOwnNick(c->messages[i].nick)))
        i = c->messages.indexOfId(messageId, i + 1);
    if (i < 0)
        return false;
    // Copied by value, because the replace() calls below overwrite the stored message while its
    // old text and time are still needed.
    const ChatMessage old = c->messages[i];
    ChatMessage::Changes changes;
    changes.message = newText;
    changes.isEdited = true;
    changes.editedAt = m_clock();
    ChatMessage edited = old.copyWith(changes);

    // A copy of a line already written that waits for its echo is edited as a sent one.
    if (old.isPending && old.pendingId && !old.pendingId->isEmpty() &&
        !m_awaitingEcho.contains(*old.pendingId)) {
        const QString pendingId = *old.pendingId;
        // Tells the two kinds of waiting line apart: one with a timer is a delayed send, one
        // without may sit in the offline queue or be ready to go.
        bool hadTimer = false;
        cancelPendingTimer(pendingId, &hadTimer);
        if (!hadTimer)
            edited.delaySeconds.reset();
        // Looked up with the old copy and before the text changes, since the queue entry is
        // matched by its text.
        const qsizetype queued = hadTimer ? -1 : queuedIndexFor(key, old);
        c->messages.replace(i, edited);
        messageListeners.notify(edited);
        if (queued >= 0) {
            // Still waiting for the connection or the JOIN: it goes with the new text then.
            m_offlineQueue[queued].text = newText;
            return true;
        }
        // The wait starts over in full: a 30-second message edited after 20 seconds goes out 30
        // seconds after the edit.
        if (hadTimer && edited.delaySeconds && *edited.delaySeconds > 0) {
            armDelayedSend(key, pendingId, newText, *edited.delaySeconds);
            return true;
        }
        // Neither queued nor on a timer that can be restarted, so it is sent now. Links are
        // confirmed as well if there was no timer.
        deliverDelayed(key, pendingId, newText, !hadTimer);
        return true;
    }

    // Already written: the local change stands whether or not the tag below can be sent, as its
    // result is not looked at.
    c->messages.replace(i, edited);
    messageListeners.notify(edited);
    // Line breaks travel folded, as in chat lines: a tag value keeps none of its own.
    sendTagMsg(tagTarget(key),
               {{QStringLiteral("+parlanet/edit"), messageId + u' ' + foldLineBreaks(newText)}});
    return true;
}

bool IRCService::editStoredMessage(const ChatMessage &message, const QString &newText)
{
    if (!hasId(message) || message.isSystem || newText.trimmed().isEmpty())
        return false;
    const QString id = *message.messageId;
    // The live message is tried first; the stored path is just for lines no longer held in a chat.
    if (editMessage(message.channel, id, newText))
        return true;
    // Ours, from an earlier run under the same nick, and no longer held here: its stored
    // copies take the new text and the others are told as for a live line.
    const QString key = resolveChatKey(message.channel);
    const ChatChannel *c = chat(key);
    // If the chat still holds this id, editMessage has already turned the edit down, for example
    // because the line is not ours, and the stored path must not get round that.
    if (key.isEmpty() || m_nick.isEmpty() || !isOwnNick(message.nick) ||
        (c && c->messages.indexOfId(id) >= 0))
        return false;
    historyEditListeners.notify(messageChatKey(key), id, message.nick, newText, m_clock());
    sendTagMsg(tagTarget(key),
               {{QStringLiteral("+parlanet/edit"), id + u' ' + foldLineBreaks(newText)}});
    return true;
}

// Sends the oldest waiting line of a chat ahead of its timer or queue turn. confirmHere says
// whether to confirm it at once or leave that to the server's echo.
bool IRCService::sendPendingFirst(const QString &key, bool confirmHere)
{
    ChatChannel *c = chat(key);
    if (!c)
        return false;
    qsizetype first = -1;
    for (qsizetype i = 0; i < c->messages.size(); ++i) {
        const ChatMessage &m = c->messages[i];
        // Lines in m_awaitingEcho are pending too, but they have already been written.
        if (!m.isPending || !m.pendingId || m.pendingId->isEmpty() ||
            m_awaitingEcho.contains(*m.pendingId))
            continue;
        // Oldest first; equal times keep the list order.
        if (first < 0 || m.timestamp < c->messages[first].timestamp)
            first = i;
    }
    if (first < 0)
        return false;
    // Left waiting, timer and all, when it cannot go now.
    if (!isOnlineForSend() || (key.startsWith(u'#') && !isJoined(key)))
        return false;
    const ChatMessage m = c->messages[first];
    // Sent before the timer and the queue entry are touched, so a failure leaves the line waiting
    // as it was.
    if (!sendText(key, m.message)) {
        reportUnsent(key, m.message);
        return false;
    }
    cancelPendingTimer(*m.pendingId);
    // The queue entry has to go as well, or the same line would be sent again once the queue is
    // delivered.
    const qsizetype queued = queuedIndexFor(key, m);
    if (queued >= 0)
        m_offlineQueue.removeAt(queued);
    if (!key.startsWith(u'#'))
        notePrivateActivity(key);
    if (confirmHere)
        confirmAt(key, first, std::nullopt);
    return true;
}

bool IRCService::sendPendingNow(const QString &target)
{
    return sendPendingFirst(target.trimmed().toLower(), true);
}

bool IRCService::sendChannelPendingNow(const QString &target)
{
    // The server's echo confirms it; without echo-message nothing else would.
    return sendPendingFirst(normalizeChannel(target),
                            !hasCapability(QStringLiteral("echo-message")));
}

bool IRCService::removePendingMessage(const QString &chat, const QString &pendingId)
{
    const QString key = resolveChatKey(chat);
    // The parameter chat hides the method of that name, hence this->.
    ChatChannel *c = this->chat(key);
    if (!c || pendingId.isEmpty())
        return false;
    // Stopped before the message is looked up, so a timer whose copy is already gone is cancelled
    // too, even though the call then returns false.
    cancelPendingTimer(pendingId);
    const qsizetype i = indexOfPending(*c, pendingId);
    if (i < 0)
        return false;
    // The removed copy is kept because its time and text are what finds the queue entry.
    const ChatMessage removed = c->messages.takeAt(i);
    const qsizetype queued = queuedIndexFor(key, removed);
    if (queued >= 0)
        m_offlineQueue.removeAt(queued);
    TLOG(QStringLiteral("🗑️ [IRCService] Mensaje pendiente eliminado de %1").arg(key));
    messageRemovedListeners.notify(key, pendingId);
    return true;
}

void IRCService::dropUnconfirmedMessage(const QString &channel, const QString &sentText)
{
    ChatChannel *c = chat(channel);
    if (!c)
        return;
    // Goes from the newest back and stops at the first match, so with the same text sent twice the
    // latest pending copy goes and the earlier one stays.
    for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
        const ChatMessage &m = c->messages[i];
        if (!m.isPending || !sameSentText(m.message, sentText))
            continue;
        // Through removePendingMessage, so that the timer, the queue entry and the listeners
        // follow the removal.
        if (m.pendingId)
            removePendingMessage(channel, *m.pendingId);
        else
            c->messages.removeAt(i);
        return;
    }
}

// ---- Read marks and threads ----

bool IRCService::markReadBy(const QString &target, const QString &messageId, const QString &nick)
{
    const QString key = resolveChatKey(target);
    ChatChannel *c = chat(key);
    const qsizetype i = c ? indexOfId(*c, messageId) : -1;
    if (i < 0 || nick.trimmed().isEmpty())
        return false;
    QMap<QString, Timestamp> readBy = c->messages[i].readBy;
    // Marking the same nick again replaces the earlier time. Nicks are compared as written, so
    // another case makes a second entry.
    readBy.insert(nick.trimmed(), m_clock());
    ChatMessage::Changes changes;
    changes.readBy = readBy;
    c->messages.replace(i, c->messages[i].copyWith(changes));
    messageListeners.notify(c->messages[i]);
    return true;
}

QList<ChatMessage> IRCService::repliesTo(const QString &target, const QString &messageId) const
{
    QList<ChatMessage> out;
    const ChatChannel *c = chat(resolveChatKey(target));
    if (!c || messageId.isEmpty())
        return out;
    for (const ChatMessage &m : c->messages) {
        // A message that is not a reply has an unset optional, which equals no id. The results
        // keep the order of the chat.
        if (m.replyToMessageId == messageId)
            out.append(m);
    }
    return out;
}
