#pragma once

#include "base/timestamp.h"
#include "models/irc_user.h"

#include <QHash>
#include <QList>
#include <QString>

struct NetworkConfig;

// What the profile screen shows of a nick, worked out below the UI. Every text that comes from
// another user or the server passes through cleanRemoteText before it is shown.
namespace ProfileValues {

struct InfoRow
{
    QString icon;
    QString label;
    QString value;
    bool operator==(const InfoRow &) const = default;
};

// Others' texts: formatting codes and control characters gone, one line, at most 300 characters.
QString cleanRemoteText(const QString &text);

// "59 segundos", "1 minutos", "1 horas y 0 minutos", "1 días y 0 horas" (no singular forms).
QString formatIdleTime(qint64 seconds);

// Robot by nick, by the network's robot host, or by ident, real name or server naming the
// network's robot. A missing record checks the nick alone.
bool isProfileRobot(const QString &nick, const IRCUser *record, const NetworkConfig &network);

// "Staff Parlanet", then " · " and the operator text when there is one.
QString staffBadgeText(const IRCUser &record);

// "Información Básica", in its fixed order; missing values are left out, "Conexión" never is.
QList<InfoRow> basicInfo(const IRCUser &record);

// The "Estado" card: shown when away or a time is known, even with no line.
bool showsStatus(const IRCUser &record);
QList<InfoRow> statusRows(const IRCUser &record, bool showIdle, const Timestamp &now);

// The public card's keys in display order, with their labels.
struct PublicField
{
    const char *key;
    const char *label;
    const char *icon;
};
const QList<PublicField> &publicProfileFields();
QString formatPublicFieldValue(const QString &key, const QString &value);
// The "Ficha" lines of one nick's METADATA map; values over 1,024 bytes are ignored.
QList<InfoRow> publicCard(const QHash<QString, QString> &values);

// What the profile screen offers to do: muting and a private chat are for another user, the
// virtual-IP help ("tu IP virtual") for the user's own profile, when its host is known.
struct ProfileOffers
{
    bool mute = false;
    bool privateMessage = false;
    bool virtualIp = false;
};
ProfileOffers offersFor(bool ownProfile, const IRCUser &record);

} // namespace ProfileValues
