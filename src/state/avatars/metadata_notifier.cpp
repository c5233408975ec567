#include "state/avatars/metadata_notifier.h"

#include "services/irc/irc_service.h"

MetadataNotifier::MetadataNotifier(IRCService &irc, QObject *parent)
    : StateNotifier(parent)
{
    for (auto it = irc.metadata().cbegin(); it != irc.metadata().cend(); ++it)
        m_map.insert(it.key().toLower(), it.value());
    irc.metadataKeyListeners.add(
        this, [this](const QString &nick, const QString &key, const std::optional<QString> &value) {
            apply(nick, key, value);
        });
}

std::optional<QString> MetadataNotifier::valueOf(const QString &nick, const QString &key) const
{
    const auto it = m_map.constFind(nick.toLower());
    if (it == m_map.constEnd())
        return std::nullopt;
    const auto v = it->constFind(key);
    if (v == it->constEnd())
        return std::nullopt;
    return *v;
}

void MetadataNotifier::apply(const QString &nick, const QString &key,
                             const std::optional<QString> &value)
{
    const QString lower = nick.toLower();
    if (lower.isEmpty())
        return;
    QHash<QString, QString> inner = m_map.value(lower);
    if (value) {
        inner.insert(key, *value);
        m_map.insert(lower, inner);
    } else {
        inner.remove(key);
        if (inner.isEmpty())
            m_map.remove(lower);
        else
            m_map.insert(lower, inner);
    }
    Q_EMIT keyChanged(lower, key);
    Q_EMIT changed();
}
