/*
 * Turns a user record, the network settings and a map of public values into what a profile shows:
 * labelled rows, a badge text, a robot verdict and the actions on offer. Text from the record or
 * the map goes through cleanRemoteText before it enters a row or the badge, and what ends up empty
 * is left out or replaced by a fallback. The functions keep no state between calls; one constant
 * field table fixes the order of the public card.
 */
#include "profile_values.h"

#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "state/people/user_search.h"
#include "state/people/whois_view.h"

namespace ProfileValues {

namespace {

constexpr int kMaxShown = 300;
constexpr int kMaxValueBytes = 1024;

// Merges missing and blank into one case: a text of nothing but control or formatting codes comes
// back as none, so callers test once before adding a row.
std::optional<QString> present(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = cleanRemoteText(*text);
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

bool namesParlanetRobot(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).toLower();
    return t.contains(QLatin1String("robot")) && t.contains(QLatin1String("parlanet"));
}

} // namespace

QString cleanRemoteText(const QString &text)
{
    const QString stripped = IRCService::stripFormatting(text);
    QString out;
    out.reserve(std::min<qsizetype>(stripped.size(), kMaxShown));
    for (const QChar c : stripped) {
        // Breaks and tabs turn into blanks before the control test, because they are control
        // characters too and dropping them would join the words around them.
        if (c == u'\n' || c == u'\r' || c == u'\t')
            out.append(u' ');
        else if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            continue;
        else
            out.append(c);
    }
    // Trimming comes before the length test, so blanks at the ends don't use up the 300 units. The
    // limit counts UTF-16 units: 🌐 takes two, and if its first half is the 300th unit, the cut
    // moves to 299 and drops it whole.
    out = out.trimmed();
    if (out.size() > kMaxShown) {
        qsizetype cut = kMaxShown;
        // Never split a surrogate pair.
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

QString formatIdleTime(qint64 s)
{
    if (s < 0)
        s = 0;
    if (s < 60)
        return QStringLiteral("%1 segundos").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 minutos").arg(s / 60);
    // Units are cut, not rounded: 90,000 s gives 1 day with 3,600 s left, so "1 días y 1 horas";
    // 3,725 s gives "1 horas y 2 minutos" below.
    if (s >= 86400)
        return QStringLiteral("%1 días y %2 horas").arg(s / 86400).arg((s % 86400) / 3600);
    return QStringLiteral("%1 horas y %2 minutos").arg(s / 3600).arg((s % 3600) / 60);
}

bool isProfileRobot(const QString &nick, const IRCUser *record, const NetworkConfig &network)
{
    const QString n = nick.toLower();
    if (n.endsWith(QLatin1String("bot")) || n.startsWith(QLatin1String("radio")) ||
        n == QLatin1String("robot") || n == QLatin1String("bot"))
        return true;
    if (!record)
        return false;
    const QString host = record->host.value_or(QString()).toLower();
    const QString robot = network.robotHost.trimmed().toLower();
    const QString domain = network.networkDomain.trimmed().toLower();
    // The dot put before the robot host makes a suffix match start at a label boundary, so a
    // longer name that merely ends in the same letters doesn't count.
    if (!host.isEmpty() && !robot.isEmpty() && (host == robot || host.endsWith(u'.' + robot)))
        return true;
    // The domain must be set, since every string contains the empty one and the domain test would
    // then rule nothing out.
    if (!domain.isEmpty() && host.startsWith(QLatin1String("robot.")) && host.contains(domain) &&
        !host.contains(QLatin1String("admin")))
        return true;
    return namesParlanetRobot(record->username) || namesParlanetRobot(record->realname) ||
           namesParlanetRobot(record->server);
}

QString staffBadgeText(const IRCUser &record)
{
    QString out = QStringLiteral("Staff Parlanet");
    const QString text =
        cleanRemoteText(record.operatorInfo.value_or(QStringLiteral("Operador IRC")));
    // The default above covers a missing operator text, this one a text that cleaning left empty,
    // so the badge never ends in a bare separator.
    const QString shown = text.isEmpty() ? QStringLiteral("Operador IRC") : text;
    return out + QStringLiteral(" · ") + shown;
}

QList<InfoRow> basicInfo(const IRCUser &record)
{
    QList<InfoRow> rows;
    const auto user = present(record.username);
    const auto host = present(record.host);
    // Without a username this row is dropped even if the host is known; with one, a missing host
    // reads "N/A".
    if (user)
        rows.append({QStringLiteral("👤"), QStringLiteral("Usuario"),
                     *user + u'@' + host.value_or(QStringLiteral("N/A"))});
    if (const auto v = present(record.realname))
        rows.append({QStringLiteral("🪪"), QStringLiteral("Nombre Real"), *v});
    if (const auto v = present(record.server))
        rows.append({QStringLiteral("🖥"), QStringLiteral("Servidor"), *v});
    if (const auto v = present(record.serverInfo))
        rows.append({QStringLiteral("ℹ"), QStringLiteral("Info del Servidor"), *v});
    if (host)
        rows.append({QStringLiteral("🛡"), QStringLiteral("IP Virtual"), *host});
    rows.append(record.isSecure ? InfoRow{QStringLiteral("🔒"), QStringLiteral("Conexión"),
                                          QStringLiteral("Segura (SSL/TLS)")}
                                : InfoRow{QStringLiteral("🔓"), QStringLiteral("Conexión"),
                                          QStringLiteral("Sin información de SSL")});
    return rows;
}

bool showsStatus(const IRCUser &record)
{
    return record.isAway || record.idleSeconds.has_value() || record.signonTime.has_value();
}

QList<InfoRow> statusRows(const IRCUser &record, bool showIdle, const Timestamp &now)
{
    QList<InfoRow> rows;
    if (record.isAway) {
        if (const auto v = present(record.awayMessage))
            rows.append({QStringLiteral("✈"), QStringLiteral("Mensaje de Ausencia"), *v});
    }
    if (showIdle && record.idleSeconds)
        rows.append({QStringLiteral("⏱"), QStringLiteral("Tiempo Inactivo"),
                     formatIdleTime(*record.idleSeconds)});
    if (record.signonTime)
        rows.append({QStringLiteral("🕐"), QStringLiteral("Conectado desde"),
                     connectedSinceText(record.signonTime->toLocalDateTime(),
                                        now.toLocalDateTime())});
    return rows;
}

const QList<PublicField> &publicProfileFields()
{
    static const QList<PublicField> fields{
        {"viriri.gender", "Sexo", "👤"},
        {"viriri.age", "Edad", "🎂"},
        {"viriri.city", "Ciudad", "🏙"},
        {"viriri.country", "País", "🌍"},
        {"viriri.about", "Sobre mí", "ℹ"},
        {"viriri.status", "Estado", "🙂"},
        {"viriri.profile", "Enlace de perfil", "🔗"},
        {"viriri.url", "Web", "🌐"},
        {"display-name", "Nombre visible", "🏷"},
    };
    return fields;
}

QString formatPublicFieldValue(const QString &key, const QString &value)
{
    if (key == QLatin1String("viriri.gender")) {
        if (value == QLatin1String("M"))
            return QStringLiteral("Masculino");
        if (value == QLatin1String("F"))
            return QStringLiteral("Femenino");
        if (value == QLatin1String("O"))
            return QStringLiteral("Otro");
        return value;
    }
    if (key == QLatin1String("viriri.age")) {
        bool ok = false;
        value.toLongLong(&ok);
        // The digits are kept as they came: "25" becomes "25 años", while "veinte" stays
        // unchanged.
        return ok ? value + QStringLiteral(" años") : value;
    }
    return value;
}

QList<InfoRow> publicCard(const QHash<QString, QString> &values)
{
    QList<InfoRow> rows;
    for (const PublicField &f : publicProfileFields()) {
        const QString key = QString::fromLatin1(f.key);
        const auto it = values.constFind(key);
        // The size is measured on the raw value in UTF-8 bytes, before any cleaning work, and an
        // oversized value is skipped whole rather than cut.
        if (it == values.constEnd() || it->toUtf8().size() > kMaxValueBytes)
            continue;
        const QString trimmed = cleanRemoteText(*it);
        if (trimmed.isEmpty())
            continue;
        // Formatting needs the cleaned text, as codes are compared exactly: " M " matches only
        // once trimmed.
        const QString text = formatPublicFieldValue(key, trimmed);
        if (!text.isEmpty())
            rows.append({QString::fromUtf8(f.icon), QString::fromUtf8(f.label), text});
    }
    return rows;
}

ProfileOffers offersFor(bool ownProfile, const IRCUser &record)
{
    ProfileOffers o;
    o.mute = !ownProfile;
    o.privateMessage = !ownProfile;
    o.virtualIp = ownProfile && record.host && !record.host->isEmpty();
    return o;
}

} // namespace ProfileValues
