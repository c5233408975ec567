#pragma once

#include "state/app/state_notifier.h"

#include <QHash>
#include <QString>
#include <optional>

class IRCService;

// Other users' METADATA: lower-cased nick → key → value, following the service's events.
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
    Map m_map;
};
