#include "chat_channel.h"

ChatChannel::ChatChannel(QString name)
    : name(std::move(name))
{}

void ChatChannel::addMessage(const ChatMessage &message)
{
    if (message.messageId) {
        for (const ChatMessage &held : messages) {
            if (held.messageId == message.messageId)
                return;
        }
    }
    messages.append(message);
    const qsizetype excess = messages.size() - kMaxMessages;
    if (excess > 0)
        messages.remove(0, excess);
}

void ChatChannel::addUser(const QString &nick, std::optional<QString> host,
                          std::optional<QString> prefix)
{
    QString listed = nick;
    bool found = false;
    for (const QString &user : std::as_const(users)) {
        if (user.compare(nick, Qt::CaseInsensitive) == 0) {
            listed = user;
            found = true;
            break;
        }
    }
    if (!found)
        users.append(nick);
    if (host)
        userHosts.insert(listed, std::move(*host));
    if (prefix)
        userPrefixes.insert(listed, std::move(*prefix));
}

std::optional<QString> ChatChannel::userPrefix(const QString &nick) const
{
    const auto exact = userPrefixes.constFind(nick);
    if (exact != userPrefixes.cend())
        return exact.value();
    for (auto it = userPrefixes.cbegin(); it != userPrefixes.cend(); ++it) {
        if (it.key().compare(nick, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

void ChatChannel::addBan(const BanEntry &entry)
{
    for (BanEntry &ban : bans) {
        if (ban.mask.compare(entry.mask, Qt::CaseInsensitive) == 0) {
            ban = entry;
            return;
        }
    }
    bans.append(entry);
}

ChatChannel ChatChannel::copy() const
{
    // Qt containers share storage until written, so a plain copy is already independent.
    return *this;
}
