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
    const QString text = maskedText(message.message);
    if (text == message.message)
        return message;
    return message.copyWith({.message = text});
}

std::optional<ChatMessage> withReaction(const ChatMessage &message, const QString &emoji,
                                        const QString &nick, bool added)
{
    if (emoji.isEmpty() || nick.isEmpty())
        return std::nullopt;
    QMap<QString, QStringList> users = message.reactionUsers;
    if (added) {
        QStringList &list = users[emoji];
        if (list.contains(nick))
            return std::nullopt;
        list.append(nick);
    } else {
        const auto it = users.find(emoji);
        if (it == users.end() || !it->contains(nick))
            return std::nullopt;
        it->removeAll(nick);
        if (it->isEmpty())
            users.erase(it);
    }
    QMap<QString, int> counts;
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        counts.insert(it.key(), int(it->size()));
    return message.copyWith({.reactions = counts, .reactionUsers = users});
}

} // namespace StoredMessage
