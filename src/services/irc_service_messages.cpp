/*
 * Turns a received PRIVMSG into a stored chat message. onPrivmsg picks the chat, takes the reply
 * marker and the action wrapper off the text, fills in time and id from the message tags or from
 * local values, stores the message and then notifies the listeners. The other member functions
 * here change nothing and give a fixed result where they have one.
 */
#include "irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc_socket.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A missing tag and an unreadable one both give no value, so the caller needs a single fallback
// for the two.
std::optional<Timestamp> parseServerTime(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QDateTime dt = QDateTime::fromString(*value, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    return Timestamp::fromDateTime(dt);
}

} // namespace

void IRCService::onPrivmsg(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString sender = l.senderNick().toString();
    const QString senderLower = sender.toLower();
    if (senderLower == QLatin1String("statserv") || senderLower == QLatin1String("global"))
        return;
    const QString target = l.param(0);
    const bool isChannel = target.startsWith(u'#');
    // Without the test for an empty nick, a line without a sender would count as ours while m_nick
    // is not set.
    const bool fromMe = !m_nick.isEmpty() && senderLower == m_nick.toLower();
    // A private chat is named after the other side: a line from Guest7 to our nick goes to
    // "guest7". A target that is neither a channel nor our nick is used as the key itself.
    QString key;
    if (isChannel)
        key = normalizeChannel(target);
    else if (target.compare(m_nick, Qt::CaseInsensitive) == 0)
        key = senderLower;
    else
        key = target.toLower();

    // Our own echo is matched to its pending copy by the send side; on its own it adds nothing.
    if (fromMe)
        return;

    QString text = l.trailingAfterParam(0).trimmed().toString();
    std::optional<QString> replyId;
    // "hello [reply:42]" gives the id 42 and leaves "hello": the match takes in the space before
    // the bracket, so 11 characters are cut.
    static const QRegularExpression replyRe(QStringLiteral("\\s*\\[reply:([^\\]]+)\\]$"));
    if (text.endsWith(u']')) {
        const QRegularExpressionMatch m = replyRe.match(text);
        if (m.hasMatch()) {
            replyId = m.captured(1);
            text.chop(m.capturedLength(0));
        }
    }
    text = unfoldLineBreaks(text);

    bool isAction = false;
    // The literal is in two parts because "\x01ACTION" would read the A and C as further hex
    // digits. The prefix is 8 characters long, the number skipped below.
    if (text.startsWith(QLatin1String("\x01"
                                      "ACTION "))) {
        isAction = true;
        text = text.mid(8);
        if (text.endsWith(u'\x01'))
            text.chop(1);
        text = text.trimmed();
    } else if (text.startsWith(u'\x01')) {
        return; // other CTCP requests are not chat lines
    }

    // Read before ensureChat(), which makes the entry. Other CTCP requests have returned by now,
    // so they open no chat.
    const bool created = !m_channels.contains(key);
    ChatChannel &c = ensureChat(key);
    if (isChannel) {
        const std::optional<QStringView> host = l.senderHost();
        c.addUser(sender, host ? std::optional<QString>(host->toString()) : std::nullopt);
    }

    ChatMessage msg(sender, key, text, parseServerTime(l.tag(u"time")).value_or(m_clock()));
    // The server's id comes first, since other clients refer to the message by it; a local id
    // stands in when there is no tag.
    msg.messageId = l.tag(u"msgid").value_or(generateMessageId());
    // The tag wins over the marker in the text, which has been cut from the text in either case.
    if (const std::optional<QString> reply = l.tag(u"+draft/reply-msgid"))
        msg.replyToMessageId = reply;
    else
        msg.replyToMessageId = replyId;
    msg.isAction = isAction;
    // Stored before anyone is told, so a listener that reads the chat finds the message, and a new
    // chat is announced with its first line in it.
    c.addMessage(msg);
    messageListeners.notify(msg);
    if (created)
        channelListeners.notify(key);
}

bool IRCService::confirmPendingMessage(const QString &chat, const QString &text,
                                       const std::optional<QString> &messageId)
{
    return false;
}

bool IRCService::withdrawNewestPending(const QString &chat)
{
    return false;
}

QString IRCService::joinErrorText(const QString &numeric)
{
    return {};
}

void IRCService::applyReaction(const QString &chat, const QString &messageId, const QString &emoji,
                               const QString &nick)
{}

void IRCService::applyUnreaction(const QString &chat, const QString &messageId,
                                 const QString &emoji, const QString &nick)
{}

bool IRCService::hasMessage(const QString &chat, const QString &messageId) const
{
    return false;
}

void IRCService::applyRemoteEdit(const QString &chat, const QString &nick, const QString &messageId,
                                 const QString &newText)
{}

bool IRCService::pinMessage(const QString &chat, const QString &messageId, bool broadcast)
{
    return false;
}

bool IRCService::unpinMessage(const QString &chat, const QString &messageId, bool broadcast)
{
    return false;
}

int IRCService::applyPinnedState(const QString &chat)
{
    return 0;
}

void IRCService::savePinnedToHistory(const ChatMessage &message) {}

bool IRCService::messageMatchesFilter(const ChatMessage &message, const MessageFilter &filter)
{
    return false;
}

QString IRCService::normalizeReactionEmoji(const QString &text)
{
    return {};
}

QCoro::Task<bool> IRCService::waitForOwnEcho(QString chat, QString text)
{
    co_return false;
}

// No value is not the same as a status of 0, so test the optional before using the number.
QCoro::Task<std::optional<int>> IRCService::queryNickStatus(QString nick)
{
    co_return std::nullopt;
}

void IRCService::onNotice(const IrcLine &l) {}

void IRCService::on401(const IrcLine &l) {}

void IRCService::on404(const IrcLine &l) {}

void IRCService::onJoinError(const IrcLine &l) {}
