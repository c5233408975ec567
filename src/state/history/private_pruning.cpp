#include "private_pruning.h"

#include "state/chat/messages_notifier.h"

#include <QSet>

namespace PrivatePruning {

std::function<bool(const ChatMessage &)> keepUnlessPrivateWith(const QStringList &nicks)
{
    QSet<QString> lower;
    for (const QString &n : nicks)
        lower.insert(n.toLower());
    return [lower](const ChatMessage &m) {
        if (m.channel.startsWith(u'#'))
            return true;
        return !lower.contains(m.channel.toLower()) && !lower.contains(m.nick.toLower());
    };
}

qsizetype pruneNickService(MessagesNotifier &messages, const QString &configuredNick)
{
    QStringList names{QStringLiteral("nick"), QStringLiteral("nickserv"),
                      QStringLiteral("NickServ"), QStringLiteral("NICKSERV")};
    if (!configuredNick.isEmpty())
        names.append(configuredNick);
    const auto keep = keepUnlessPrivateWith(names);
    QList<ChatMessage> kept;
    for (const ChatMessage &m : messages.messages()) {
        if (keep(m))
            kept.append(m);
    }
    const qsizetype removed = messages.messages().size() - kept.size();
    if (removed == 0)
        return 0;
    messages.setMessages(std::move(kept));
    messages.saveHistoryNow();
    return removed;
}

} // namespace PrivatePruning
