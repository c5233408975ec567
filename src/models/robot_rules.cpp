/*
 * Decides whether a nick, a channel member or a WHOIS record is a robot, and converts the robot
 * list to and from JSON. The evidence is list entries, nick patterns and the host, and one match
 * is enough. Channel checks first get the host from memberHost; an empty result lets a list entry
 * match by nick alone but fails the host rule. The free functions normalise their input on every
 * call, while ChannelRobotMatcher keeps lower-cased copies for repeated questions.
 */
#include "models/robot_rules.h"

#include "models/chat_channel.h"
#include "models/irc_user.h"
#include "models/network_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

QByteArray quoted(const QString &text)
{
    // QJsonDocument holds an array or object, not a bare string, so the text travels in a
    // one-element array and the brackets are cut off: ["a"] becomes "a". Escaping is thereby left
    // to Qt.
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString networkName(const NetworkConfig &network)
{
    const QString domain = network.networkDomain.trimmed().toLower();
    // The first label of the domain: "parlanet.es" gives "parlanet". An empty domain gives an
    // empty name.
    return domain.section(u'.', 0, 0);
}

} // namespace

void RobotEntry::writeJson(QByteArray &out) const
{
    out += "{\"nick\":" + quoted(nick) + ",\"icon\":" + quoted(icon) +
           ",\"host\":" + (host ? quoted(*host) : QByteArrayLiteral("null")) + '}';
}

QByteArray RobotEntry::toJsonArray(const QList<RobotEntry> &entries)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i)
            out += ',';
        entries.at(i).writeJson(out);
    }
    return out + ']';
}

std::optional<RobotEntry> RobotEntry::fromJson(const QJsonObject &o, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<RobotEntry> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QJsonValue nick = o.value(QLatin1String("nick"));
    const QJsonValue icon = o.value(QLatin1String("icon"));
    const QJsonValue host = o.value(QLatin1String("host"));
    if (!nick.isString() || nick.toString().trimmed().isEmpty())
        return fail(QStringLiteral("\"nick\" debe ser un texto no vacío"));
    if (!icon.isString())
        return fail(QStringLiteral("\"icon\" debe ser texto"));
    // Absent and null both leave the host unset. An empty string is kept as a host, though
    // matching treats it like none.
    if (!host.isUndefined() && !host.isNull() && !host.isString())
        return fail(QStringLiteral("\"host\" debe ser texto o null"));
    RobotEntry e;
    // Trimming served the emptiness test above; the nick is stored as written, and the comparisons
    // trim it themselves.
    e.nick = nick.toString();
    e.icon = icon.toString();
    if (host.isString())
        e.host = host.toString();
    return e;
}

namespace RobotRules {

QList<RobotEntry> defaultRobots(const NetworkConfig &network)
{
    // The first robot's host part is the domain with capital initials ("Parlanet.Es").
    QStringList labels = network.networkDomain.trimmed().toLower().split(u'.');
    for (QString &l : labels) {
        // Splitting an empty domain or one with doubled dots yields empty labels, which have no
        // first character to raise.
        if (!l.isEmpty())
            l[0] = l.at(0).toUpper();
    }
    QList<RobotEntry> out;
    for (const char *nick :
         {"Parlanet", "Quirlo", "SeenAllBot", "Stats", "YoutubeBot", "Chan", "Nick", "Memo",
          "Ircop", "Global", "ipvirtual", "botita", "Z", "Futbol", "x", "idle"}) {
        RobotEntry e;
        e.nick = QString::fromLatin1(nick);
        // The list is empty in the first pass alone, so "Parlanet" gets a host part and the other
        // defaults match by nick.
        if (out.isEmpty())
            e.host = labels.join(u'.');
        out.append(e);
    }
    return out;
}

namespace {

// robotHost and domain already trimmed and lower-cased.
bool isRobotHostUnder(const QString &host, const QString &robotHost, const QString &domain)
{
    const QString h = host.trimmed().toLower();
    // Staff hosts look like the robots' but are people, wherever "admin" stands in them.
    if (h.isEmpty() || h.contains(QLatin1String("admin")))
        return false;
    // The added dot makes the match end on a label: with robot host "bots.example",
    // "a.bots.example" passes and "mybots.example" does not.
    if (!robotHost.isEmpty() && (h == robotHost || h.endsWith(u'.' + robotHost)))
        return true;
    // Every string contains the empty string, so without the domain test any host starting with
    // "robot." would pass when no domain is set.
    return !domain.isEmpty() && h.startsWith(QLatin1String("robot.")) && h.contains(domain);
}

} // namespace

bool isRobotHost(const QString &host, const NetworkConfig &network)
{
    return isRobotHostUnder(host, network.robotHost.trimmed().toLower(),
                            network.networkDomain.trimmed().toLower());
}

ChannelRobotMatcher::ChannelRobotMatcher(const QList<RobotEntry> &entries,
                                         const NetworkConfig &network)
    : m_robotHost(network.robotHost.trimmed().toLower())
    , m_domain(network.networkDomain.trimmed().toLower())
{
    // A multi-hash keeps several entries for one nick, each with its own host part. A missing host
    // is stored as an empty part, which matches any host.
    for (const RobotEntry &e : entries)
        m_hostParts.insert(e.nick.trimmed().toLower(), e.host.value_or(QString()).trimmed().toLower());
}

bool ChannelRobotMatcher::isRobot(const ChatChannel *channel, const QString &nick) const
{
    const QString n = nick.trimmed().toLower();
    const QString host = memberHost(channel, nick);
    // Entries with equal keys lie next to each other, so the walk stops at the first other key.
    // With parts "a.net" and "b.net" for one nick, a member at "x.b.net" matches whichever comes
    // first.
    for (auto it = m_hostParts.constFind(n); it != m_hostParts.cend() && it.key() == n; ++it) {
        // As entryMatches: a host part names only members whose known host holds it.
        if (it->isEmpty() || host.trimmed().isEmpty() || host.toLower().contains(*it))
            return true;
    }
    // Reached when no entry matched, so the list can add robots but cannot exclude a nick these
    // rules recognise.
    return matchesNickPattern(n) || isRobotHostUnder(host, m_robotHost, m_domain);
}

bool matchesNickPattern(const QString &lowerNick)
{
    return lowerNick.endsWith(QLatin1String("bot")) || lowerNick.startsWith(QLatin1String("radio"));
}

bool entryMatches(const RobotEntry &entry, const QString &nick, const QString &knownHost)
{
    if (entry.nick.trimmed().toLower() != nick.trimmed().toLower())
        return false;
    const QString part = entry.host.value_or(QString()).trimmed().toLower();
    // An entry "Parlanet" with part "Parlanet.Es" matches a member at "robot.parlanet.es" and
    // refuses one at "user.example"; with no known host it matches too.
    if (part.isEmpty() || knownHost.trimmed().isEmpty())
        return true;
    return knownHost.toLower().contains(part);
}

const RobotEntry *findEntry(const QList<RobotEntry> &entries, const QString &nick,
                            const QString &knownHost)
{
    for (const RobotEntry &e : entries) {
        // The first match in list order wins. The pointer refers into the caller's list, so it
        // must not outlive that list or a change to it.
        if (entryMatches(e, nick, knownHost))
            return &e;
    }
    return nullptr;
}

QString memberHost(const ChatChannel *channel, const QString &nick)
{
    if (!channel)
        return {};
    auto hostOf = [](const QString &entry) { return entry.mid(entry.lastIndexOf(u'@') + 1); };
    // Hosts are stored under the nick as listed: a listed member costs one look-up, not a
    // walk over every member (the member panel asks this for each of them).
    if (const std::optional<QString> listed = channel->listedNick(nick.trimmed())) {
        const auto it = channel->userHosts.constFind(*listed);
        // A listed member with no recorded host ends here with an empty result; the walk below is
        // not tried.
        return it == channel->userHosts.cend() ? QString() : hostOf(*it);
    }
    const QString n = nick.trimmed().toLower();
    for (auto it = channel->userHosts.cbegin(); it != channel->userHosts.cend(); ++it) {
        // A "user@host" entry counts by its host.
        if (it.key().toLower() == n)
            return hostOf(it.value());
    }
    return {};
}

bool isChannelMemberRobot(const ChatChannel *channel, const QString &nick,
                          const NetworkConfig &network)
{
    const QString n = nick.trimmed().toLower();
    if (matchesNickPattern(n) || n == QLatin1String("robot") || n == networkName(network))
        return true;
    return isRobotHost(memberHost(channel, nick), network);
}

bool isRobotChannelMember(const ChatChannel *channel, const QString &nick,
                          const QList<RobotEntry> &entries, const NetworkConfig &network)
{
    // Normalises the whole list for a single answer; callers with many members should build one
    // matcher and reuse it.
    return ChannelRobotMatcher(entries, network).isRobot(channel, nick);
}

bool isRobotNick(const QString &nick, const QList<RobotEntry> &entries,
                 const ChatChannel *currentChannel, const NetworkConfig &network)
{
    const QString n = nick.trimmed().toLower();
    // A null channel gives an empty host, so list entries are then matched by nick alone.
    const QString host = memberHost(currentChannel, n);
    if (findEntry(entries, n, host))
        return true;
    if (isRobotHost(host, network))
        return true;
    return matchesNickPattern(n) || n == networkName(network);
}

bool isRobotWhoisRecord(const IRCUser &user, const NetworkConfig &network)
{
    if (matchesNickPattern(user.nick.toLower()))
        return true;
    if (isRobotHost(user.host.value_or(QString()), network))
        return true;
    const QString name = networkName(network);
    for (const std::optional<QString> &field : {user.username, user.realname, user.server}) {
        const QString f = field.value_or(QString()).toLower();
        // Both words must stand in the same field: "Robot de Parlanet" as real name counts,
        // "robot" as user name with the network name in the server does not. The emptiness test
        // matters because every field contains an empty name.
        if (f.contains(QLatin1String("robot")) && !name.isEmpty() && f.contains(name))
            return true;
    }
    return false;
}

} // namespace RobotRules
