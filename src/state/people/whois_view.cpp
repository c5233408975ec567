/*
 * Turns a WHOIS record into the titled rows the dialog shows, and decides whether the record
 * belongs to a robot. build() does not judge that itself: the caller passes in the robot flags,
 * and also the current time, so nothing here reads the clock or keeps state. Server texts go
 * through plain() or the same stripping on their way into the sections, and the durations are
 * worded by the format functions.
 */
#include "whois_view.h"

#include "state/messages/relative_date_text.h"

#include "models/network_config.h"
#include "services/irc/irc_service.h"

#include <QLocale>

namespace WhoisView {

namespace {

// The number comes first and only exactly 1 takes the singular. The words are decoded as UTF-8
// because some, such as "días", are not ASCII.
QString plural(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// Text made up only of formatting codes or blanks comes back as absent, so callers need just one
// test before adding a row.
std::optional<QString> plain(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = IRCService::stripFormatting(*text).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Expects a lower-case nick. "bot" counts at the end and "radio" at the start: "quizbot" and
// "radiosur" match, "botanica" does not.
bool robotNick(const QString &n)
{
    return n == QLatin1String("robot") || n == QLatin1String("bot") ||
           n.endsWith(QLatin1String("bot")) || n.startsWith(QLatin1String("radio"));
}

// Expects a lower-case host; the configured names are trimmed and lowered here to match it.
bool robotHost(const QString &h, const NetworkConfig &network)
{
    if (h.isEmpty())
        return false;
    // Either setting may be blank and then switches its own test off. Without that check an empty
    // domain would be contained in every host, and any host starting with "robot." would match.
    // The dot put before the robot host lets only true subdomains through, not a longer name with
    // the same ending.
    const QString robot = network.robotHost.trimmed().toLower();
    const QString domain = network.networkDomain.trimmed().toLower();
    if (!robot.isEmpty() && (h == robot || h.endsWith(u'.' + robot)))
        return true;
    // Staff hosts share the robots' shape and belong to people.
    return !domain.isEmpty() && h.startsWith(QLatin1String("robot.")) && h.contains(domain) &&
           !h.contains(QLatin1String("admin"));
}

// Both words must occur in the same text, in either order; an absent text counts as empty and
// never matches.
bool namesParlanetRobot(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).toLower();
    return t.contains(QLatin1String("robot")) && t.contains(QLatin1String("parlanet"));
}

} // namespace

// At most two units are shown and the rest is cut off, not rounded: 3,661 seconds give "1 hora 1
// minuto", 90,061 give "1 día 1 hora". A second unit of zero is left out, so 7,200 is just "2
// horas".
QString formatIdle(qint64 s)
{
    if (s < 0)
        s = 0;
    if (s < 60)
        return QStringLiteral("%1 segundos").arg(s);
    if (s < 3600)
        return plural(s / 60, "minuto", "minutos");
    if (s < 86400) {
        QString out = plural(s / 3600, "hora", "horas");
        if (const qint64 m = (s % 3600) / 60)
            out += u' ' + plural(m, "minuto", "minutos");
        return out;
    }
    QString out = plural(s / 86400, "día", "días");
    if (const qint64 h = (s % 86400) / 3600)
        out += u' ' + plural(h, "hora", "horas");
    return out;
}

// Both times are converted to local time first, so that they are compared in the same zone.
QString formatSignon(const Timestamp &signon, const Timestamp &now)
{
    return relativeDateTimeText(signon.toLocalDateTime(), now.toLocalDateTime());
}

// One sign is enough. The nick and host are lowered here because their helpers compare as they
// are, while the text helper lowers its own input.
bool isRobotWhoisRecord(const IRCUser &record, const NetworkConfig &network)
{
    if (robotNick(record.nick.toLower()))
        return true;
    if (robotHost(record.host.value_or(QString()).toLower(), network))
        return true;
    return namesParlanetRobot(record.username) || namesParlanetRobot(record.realname) ||
           namesParlanetRobot(record.server) || namesParlanetRobot(record.serverInfo);
}

// False when no conversation is open, whatever the nick.
bool isOfficialRobot(const QString &nick, const std::optional<QString> &openConversation)
{
    return nick.toLower() == QLatin1String("parlanet") && openConversation &&
           openConversation->toLower() == QLatin1String("#parlanet");
}

Content build(const IRCUser &record, bool isRobot, bool isOfficial, bool showIdle,
              const Timestamp &now)
{
    Content c;
    c.nick = record.nick;
    c.isRobot = isRobot;
    c.isOfficialRobot = isOfficial;
    c.realname = plain(record.realname);

    Section connection{QStringLiteral("Información de conexión"), {}};
    // One known half is enough for the row, the other reads "N/A": an ident "ana" without a host
    // gives "ana@N/A".
    const std::optional<QString> ident = plain(record.username);
    const std::optional<QString> host = plain(record.host);
    if (ident || host)
        connection.rows.append(
            {QStringLiteral("👤"), QStringLiteral("Usuario"),
             ident.value_or(QStringLiteral("N/A")) + u'@' + host.value_or(QStringLiteral("N/A"))});
    if (record.isSecure)
        connection.rows.append({QStringLiteral("🔒"), QStringLiteral("Conexión"),
                                QStringLiteral("Segura (SSL/TLS)"), Tone::good});
    // Added even without rows, so this section is always the first one.
    c.sections.append(connection);

    const std::optional<QString> server = plain(record.server);
    const std::optional<QString> serverInfo = plain(record.serverInfo);
    if (server || serverInfo) {
        Section s{QStringLiteral("Servidor"), {}};
        if (server)
            s.rows.append({QStringLiteral("🖥"), QStringLiteral("Servidor"), *server});
        if (serverInfo)
            s.rows.append({QStringLiteral("ℹ"), QStringLiteral("Información"), *serverInfo});
        c.sections.append(s);
    }

    if (record.idleSeconds || record.signonTime || record.isAway) {
        Section s{QStringLiteral("Estado y actividad"), {}};
        if (record.isAway)
            s.rows.append({QStringLiteral("🌙"), QStringLiteral("Estado"), QStringLiteral("Ausente"),
                           Tone::warning});
        if (const std::optional<QString> away = plain(record.awayMessage))
            s.rows.append({QStringLiteral("💬"), QStringLiteral("Mensaje ausente"), *away});
        // Tests that a value is present, not that it is above zero: an idle time of 0 still gets
        // its row.
        if (record.idleSeconds && showIdle)
            s.rows.append({QStringLiteral("⏱"), QStringLiteral("Tiempo inactivo"),
                           formatIdle(*record.idleSeconds)});
        if (record.signonTime)
            s.rows.append({QStringLiteral("📅"), QStringLiteral("Conectado desde"),
                           formatSignon(*record.signonTime, now)});
        c.sections.append(s);
    }

    c.isOperator = record.isOperator;
    c.operatorText = plain(record.operatorInfo);
    // Channels keep the record's order; names left empty after stripping are dropped.
    for (const QString &ch : record.channels) {
        const QString t = IRCService::stripFormatting(ch).trimmed();
        if (!t.isEmpty())
            c.channels.append(t);
    }
    return c;
}

} // namespace WhoisView
