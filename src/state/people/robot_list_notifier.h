#pragma once

#include "models/network_config.h"
#include "models/robot_rules.h"
#include "state/app/state_notifier.h"

#include <QList>

class PreferenceStore;

// The robots the client knows, under the preference "custom_robots" (JSON text): the built-in
// ones, merged back in at every start, and those the user adds. A stored entry that cannot be
// read is skipped and logged; a text that is not a JSON list is kept aside under
// "custom_robots_damaged" and the built-in robots are used meanwhile.
class RobotListNotifier : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "custom_robots";

    // The preference store must outlive this notifier. Loads at once.
    RobotListNotifier(PreferenceStore &preferences, NetworkConfig network,
                      QObject *parent = nullptr);

    const QList<RobotEntry> &value() const { return m_robots; }

    void load();
    void save();
    // Replaces the entry with the same nick (any case) in place, else appends.
    void addOrReplace(const RobotEntry &entry);
    // Replaces the entry that had `previousNick`; nothing when there is none.
    void updateRobot(const QString &previousNick, const RobotEntry &entry);
    void removeRobot(const QString &nick);

    bool isRobotChannelMember(const ChatChannel *channel, const QString &nick) const
    {
        return RobotRules::isRobotChannelMember(channel, nick, m_robots, m_network);
    }

private:
    void publish(QList<RobotEntry> next);
    qsizetype indexOf(const QString &nick) const;

    PreferenceStore &m_preferences;
    NetworkConfig m_network;
    QList<RobotEntry> m_robots;
};
