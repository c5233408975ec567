#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ChatChannel;
struct IRCUser;
struct NetworkConfig;

// A nick kept as a robot, with the icon shown for it and an optional host fragment.
struct RobotEntry
{
    QString nick;
    QString icon = QStringLiteral("🤖");
    std::optional<QString> host;

    // {"nick", "icon", "host"} in that order; no host is null.
    void writeJson(QByteArray &out) const;
    static QByteArray toJsonArray(const QList<RobotEntry> &entries);
    // "nick" and "icon" texts, "host" text, null or absent; anything else is refused.
    static std::optional<RobotEntry> fromJson(const QJsonObject &object, QString *error = nullptr);

    friend bool operator==(const RobotEntry &, const RobotEntry &) = default;
};

// How the client tells robots apart. Every rule here is pure: it reads only what it is given.
namespace RobotRules {

// The sixteen robots every list starts with (and gets back at each start).
QList<RobotEntry> defaultRobots(const NetworkConfig &network);

// The network's robot host, a host under it, or "robot.<...domain...>"; never a staff host
// (one holding "admin"). Compared lower-cased; an empty host is never one.
bool isRobotHost(const QString &host, const NetworkConfig &network);
// Ends with "bot" or starts with "radio"; the nick already lower-cased.
bool matchesNickPattern(const QString &lowerNick);

// Whether a list entry names this member. An entry with a host part only names members whose
// known host contains it; when the member's host is unknown the nick decides.
bool entryMatches(const RobotEntry &entry, const QString &nick, const QString &knownHost);
const RobotEntry *findEntry(const QList<RobotEntry> &entries, const QString &nick,
                            const QString &knownHost = {});

// The member's host as the channel records it, found ignoring the nick's case; empty if none.
QString memberHost(const ChatChannel *channel, const QString &nick);

// A member of a channel (null: one the service does not hold), by the nick rules and its
// recorded host; the user's list is not asked.
bool isChannelMemberRobot(const ChatChannel *channel, const QString &nick,
                          const NetworkConfig &network);
// The same member with the user's list asked first (message rows, member list, user sheet).
bool isRobotChannelMember(const ChatChannel *channel, const QString &nick,
                          const QList<RobotEntry> &entries, const NetworkConfig &network);
// The user's list and the network's rules read once, for asking about many members of one
// channel (the member list of a big channel): the answers of isRobotChannelMember.
class ChannelRobotMatcher
{
public:
    ChannelRobotMatcher(const QList<RobotEntry> &entries, const NetworkConfig &network);
    bool isRobot(const ChatChannel *channel, const QString &nick) const;

private:
    QMultiHash<QString, QString> m_hostParts; // lower-cased nick -> lower-cased host part
    QString m_robotHost;                      // lower-cased
    QString m_domain;                         // lower-cased
};

// Before a WHOIS: the user's list, the host recorded in the open channel, the nick patterns,
// the network's own name.
bool isRobotNick(const QString &nick, const QList<RobotEntry> &entries,
                 const ChatChannel *currentChannel, const NetworkConfig &network);
// A record WHOIS filled.
bool isRobotWhoisRecord(const IRCUser &user, const NetworkConfig &network);

} // namespace RobotRules
