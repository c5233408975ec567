#include "state/history/stored_message.h"

#include "services/irc/irc_line.h"

#include <QRegularExpression>

namespace StoredMessage {

QString maskedText(const QString &text)
{
    const QString masked = IrcCodec::maskSecrets(text);
    if (masked != text)
        return masked;
    // Typed as a client command: "/msg NickServ identify ...", "/raw PASS ...", "/ns ...".
    static const QRegularExpression command(QStringLiteral("^(\\s*/(?:(?:raw|quote)\\s+)?)(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = command.match(text);
    if (!m.hasMatch())
        return text;
    const QString rest = m.captured(2);
    const QString maskedRest = IrcCodec::maskSecrets(rest);
    return maskedRest != rest ? m.captured(1) + maskedRest : text;
}

ChatMessage masked(const ChatMessage &message)
{
    // In a channel a line is chat ("Id a casa" is Spanish, not IDENTIFY); only a command typed
    // there can carry a password.
    const bool inChannel =
        message.channel.startsWith(u'#') || message.channel.startsWith(u'&');
    // What the other side of a private chat wrote is its answer, not a command of ours
    // ("Ghost with your nick has been killed."); a password it quotes back is masked as it
    // arrives.
    if (!inChannel && message.nick.compare(message.channel, Qt::CaseInsensitive) == 0)
        return message;
    const QString text = !inChannel || message.message.trimmed().startsWith(u'/')
                             ? maskedText(message.message)
                             : message.message;
    if (text == message.message)
        return message;
    return message.copyWith({.message = text});
}

bool applyReaction(ChatMessage &message, const QString &emoji, const QString &nick, bool added)
{
    return added ? message.addReaction(emoji, nick) : message.removeReaction(emoji, nick);
}

bool applyEdit(ChatMessage &message, const QString &nick, const QString &text, const Timestamp &at)
{
    if (message.nick.compare(nick, Qt::CaseInsensitive) != 0 ||
        (message.isEdited && message.message == text))
        return false;
    message.message = text;
    message.isEdited = true;
    message.editedAt = at;
    return true;
}

} // namespace StoredMessage
