#pragma once

#include "state/app/state_notifier.h"

#include <QHash>
#include <QString>
#include <optional>

class IRCService;

// Other users' METADATA: lower-cased nick → key → value, following the service's events.
// Each value is applied in place and readable at once; `changed` is published once at the end
// of the event-loop turn, so a burst after a join costs the watchers one rebuild, not one per
// value. `keyChanged` still tells each key as it comes, for watchers of a single key.
class MetadataNotifier : public StateNotifier
{
    Q_OBJECT
public:
    using Map = QHash<QString, QHash<QString, QString>>;
    explicit MetadataNotifier(IRCService &irc, QObject *parent = nullptr);

    const Map &value() const { return m_map; }
    std::optional<QString> valueOf(const QString &nick, const QString &key) const;
    void apply(const QString &nick, const QString &key, const std::optional<QString> &value);

Q_SIGNALS:
    void keyChanged(const QString &lowerNick, const QString &key);

private:
    void schedulePublish();

    Map m_map;
    bool m_publishQueued = false;
};
