// Acting on one message from its menus: replies (also in private), pins with the sender's
// right, and an id for a line that has none.
#include "services/irc/irc_service.h"

#include "base/log.h"

namespace {

// sendReply lets a private target through only when it passes this test: a space would split it
// into two command parameters, and a line break or NUL would cut the command short.
bool isSingleToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !IrcCodec::hasLineBreakOrNul(t);
}

// Stands in for an id when a line has none. Two equal lines from one nick with the same timestamp
// cannot be told apart; ensureMessageId then takes the later one, because it searches from the
// end.
bool sameLine(const ChatMessage &a, const ChatMessage &b)
{
    return a.nick == b.nick && a.message == b.message && a.timestamp == b.timestamp &&
           a.isSystem == b.isSystem;
}

} // namespace

bool IRCService::sendReply(const QString &conversation, const QString &text, const QString &replyTo)
{
    const QString t = conversation.trimmed();
    const QString answer = text.trimmed();
    if (answer.isEmpty() || replyTo.trimmed().isEmpty())
        return false;
    if (t.startsWith(u'#'))
        return sendChannelText(t, answer, replyTo, false);

    // A private conversation: the reply goes to the nick itself.
    if (!isSingleToken(t))
        return false;
    // A reply that the offline queue takes counts as success although nothing has gone out yet.
    // Only when the queue turns it down is it reported as unsent.
    if (!isOnlineForSend()) {
        if (queueOfflineMessage(false, answer, t, false, replyTo))
            return true;
        reportUnsent(t.toLower(), answer);
        return false;
    }
    const QString key = t.toLower();
    if (!chat(key)) {
        ensureChat(key);
        channelListeners.notify(key);
    }
    notePrivateActivity(t);
    if (!sendText(t, answer, replyTo)) {
        reportUnsent(key, answer);
        return false;
    }
    // The conversation gets its own copy under the lower-case key, with a fresh id and the id of
    // the line it answers. This happens only after sendText succeeded, so a failed reply leaves no
    // line behind.
    ChatMessage echo(ownEchoNick(), key, answer, m_clock());
    echo.messageId = generateMessageId();
    echo.replyToMessageId = replyTo;
    if (ChatChannel *c = chat(key))
        c->addMessage(echo);
    messageListeners.notify(echo);
    return true;
}

bool IRCService::canPin(const ChatMessage &message) const
{
    if (!message.channel.startsWith(u'#') || message.isSystem)
        return false;
    // An own line needs no right in the channel. For the lines of others, maySetPin decides, and
    // it needs a known nick to check.
    if (isOwnNick(message.nick))
        return true;
    if (m_nick.isEmpty())
        return false;
    return maySetPin(resolveChatKey(message.channel), QString(), m_nick);
}

std::optional<QString> IRCService::ensureMessageId(const ChatMessage &message)
{
    if (message.messageId && !message.messageId->isEmpty())
        return message.messageId;
    ChatChannel *c = chat(resolveChatKey(message.channel));
    if (!c)
        return std::nullopt;
    // This very line, not the newest line without an id.
    for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
        const ChatMessage &m = c->messages[i];
        if ((!m.messageId || m.messageId->isEmpty()) && sameLine(m, message)) {
            const QString id = generateMessageId();
            c->messages.edit(i, [&id](ChatMessage &held) { held.messageId = id; });
            return id;
        }
    }
    return std::nullopt;
}

bool IRCService::togglePin(const ChatMessage &message)
{
    if (!canPin(message))
        return false;
    const std::optional<QString> id = ensureMessageId(message);
    if (!id)
        return false;
    const ChatChannel *c = chat(resolveChatKey(message.channel));
    bool pinned = message.isPinned;
    // The held line's pin state wins over that of the message passed in, which may be an older
    // copy.
    if (const qsizetype i = c ? c->messages.indexOfId(*id) : -1; i >= 0)
        pinned = c->messages[i].isPinned;
    TLOG(QStringLiteral("📌 [Fijar] %1 %2 en %3")
             .arg(pinned ? QStringLiteral("desfijar") : QStringLiteral("fijar"), *id,
                  message.channel));
    return pinned ? unpinMessage(message.channel, *id) : pinMessage(message.channel, *id);
}
