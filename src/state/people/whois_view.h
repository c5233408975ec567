#pragma once

#include "base/timestamp.h"
#include "models/irc_user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct NetworkConfig;

// What the WHOIS dialog shows of a record, worked out below the UI: the widget only lays it
// out. Server texts arrive here with their IRC codes removed and are shown as plain text.
namespace WhoisView {

// "59 segundos", "1 minuto", "1 hora 1 minuto", "2 días", ...
QString formatIdle(qint64 seconds);
// "Hoy a las 09:05", "Ayer a las ...", the weekday within a week, the full date after that.
QString formatSignon(const Timestamp &signon, const Timestamp &now);

// The nick looks like a robot's, the host is the robots' host, or the ident, real name or
// server says it is the network's robot.
bool isRobotWhoisRecord(const IRCUser &record, const NetworkConfig &network);
// The network's own robot, seen from its own channel.
bool isOfficialRobot(const QString &nick, const std::optional<QString> &openConversation);

enum class Tone { normal, good, warning };

struct Row
{
    QString icon;
    QString label;
    QString value;
    Tone tone = Tone::normal;
    bool operator==(const Row &) const = default;
};

struct Section
{
    QString title;
    QList<Row> rows;
};

struct Content
{
    QString nick;
    bool isRobot = false;
    bool isOfficialRobot = false;
    std::optional<QString> realname;
    QList<Section> sections;
    bool isOperator = false;
    std::optional<QString> operatorText;
    QStringList channels;
};

Content build(const IRCUser &record, bool isRobot, bool isOfficialRobot, bool showIdle,
              const Timestamp &now);

} // namespace WhoisView
