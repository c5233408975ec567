/*
 * Mirrors the IRC service's metadata by lower-cased nick and tells views what changed. The
 * constructor copies what the service already holds, then a listener feeds each later change to
 * apply. keyChanged goes out at once for each change, while changed is gathered by
 * schedulePublish.
 */
#include "state/avatars/metadata_notifier.h"

#include "services/irc/irc_service.h"

#include <QTimer>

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
    // Nicks match in any case, but the key must match exactly.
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
    if (value) {
        // This may create the nick's inner map, but a new one has no held value and is filled
        // below, so no empty map is left behind.
        QHash<QString, QString> &inner = m_map[lower];
        const auto held = inner.constFind(key);
        if (held != inner.constEnd() && *held == *value)
            return;
        inner.insert(key, *value);
    } else {
        const auto it = m_map.find(lower);
        if (it == m_map.end() || !it->remove(key))
            return;
        // The nick goes with its last key, so the map holds no empty entries after a removal.
        if (it->isEmpty())
            m_map.erase(it);
    }
    Q_EMIT keyChanged(lower, key);
    schedulePublish();
}

void MetadataNotifier::schedulePublish()
{
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    // The zero timer fires once control is back in the event loop, so five changes made in one go
    // give five keyChanged but a single changed.
    QTimer::singleShot(0, this, [this] {
        // Reset before the signal, so a change made by a slot queues another publish.
        m_publishQueued = false;
        Q_EMIT changed();
    });
}
