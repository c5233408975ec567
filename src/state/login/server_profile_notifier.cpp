/*
 * Keeps the current server profile, stores its id in the preferences, and supplies the steps for a
 * first choice by country. load and setServerProfile share one preference key: the first turns the
 * stored id back into a profile, the second writes it. In ServerChoice, the code from
 * fetchCountryCode feeds regionOf, whose region feeds choose over the list from candidates. A
 * failed lookup gives no code, which regionOf maps to Rest, so the chain still ends in a server.
 */
#include "state/login/server_profile_notifier.h"

#include "base/log.h"
#include "models/web_address.h"
#include "services/web/web_request.h"
#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace {

QString describe(const ServerProfile &p)
{
    return QStringLiteral("%1 (%2:%3)").arg(p.name, p.host).arg(p.port);
}

} // namespace

ServerProfileNotifier::ServerProfileNotifier(PreferenceStore &preferences,
                                             QList<ServerProfile> selectable, QObject *parent)
    : ValueNotifier(std::nullopt, parent)
    , m_preferences(preferences)
    , m_selectable(std::move(selectable))
{}

void ServerProfileNotifier::load()
{
    const QString id = m_preferences.getString(QString::fromLatin1(kKey));
    TLOG(QStringLiteral("🔍 [SERVER_PROFILE] Leyendo desde prefs, serverId: %1").arg(id));
    // Past this test the selectable list is not empty, so preselect below must return a profile
    // and dereferencing chosen in the log line is valid.
    if (id.isEmpty() || m_selectable.isEmpty())
        return;
    std::optional<ServerProfile> chosen = ServerProfiles::find(m_selectable, id);
    // The id names no selectable profile. The replacement is set in memory but not written back,
    // so the old id stays stored and is looked up again at the next load.
    if (!chosen)
        chosen = ServerChoice::preselect(m_selectable);
    set(chosen);
    TLOG(QStringLiteral("🔍 [SERVER_PROFILE] ✅ Cargado desde prefs: %1").arg(describe(*chosen)));
}

void ServerProfileNotifier::setServerProfile(const ServerProfile &profile)
{
    TLOG(QStringLiteral("🔍 [SERVER_PROFILE] setServerProfile llamado: %1 (%2:%3, id: %4)")
             .arg(profile.name, profile.host)
             .arg(profile.port)
             .arg(profile.id));
    set(profile);
    // Only the id is stored; name, host and port come from the selectable list at the next load.
    // An id that is not in that list would then give way to preselect's choice.
    m_preferences.setString(QString::fromLatin1(kKey), profile.id);
    TLOG(QStringLiteral("🔍 [SERVER_PROFILE] ✅ Guardado en prefs: %1 (id: %2)")
             .arg(profile.name, profile.id));
    TLOG(QStringLiteral("🔍 [SERVER_PROFILE] Verificación - serverId en prefs: %1")
             .arg(m_preferences.getString(QString::fromLatin1(kKey))));
}

namespace ServerChoice {

bool isEuropeanCountry(const QString &code)
{
    static const QSet<QString> codes = {"AL", "AD", "AT", "BY", "BE", "BA", "BG", "HR", "CY", "CZ",
                                        "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IS", "IE", "IT",
                                        "XK", "LV", "LI", "LT", "LU", "MT", "MD", "MC", "ME", "NL",
                                        "MK", "NO", "PL", "PT", "RO", "RU", "SM", "RS", "SK", "SI",
                                        "ES", "SE", "CH", "TR", "UA", "GB", "VA"};
    // Trimming and upper-casing let " es " match "ES"; the set itself must therefore hold
    // upper-case codes.
    return codes.contains(code.trimmed().toUpper());
}

bool isAmericanCountry(const QString &code)
{
    static const QSet<QString> codes = {"US", "CA", "MX", "GT", "BZ", "SV", "HN", "NI",
                                        "CR", "PA", "CU", "JM", "HT", "DO", "PR", "TT",
                                        "BB", "BS", "CO", "VE", "GY", "SR", "GF", "BR",
                                        "EC", "PE", "BO", "PY", "UY", "AR", "CL", "FK"};
    return codes.contains(code.trimmed().toUpper());
}

Region regionOf(const std::optional<QString> &code)
{
    if (!code)
        return Region::Rest;
    // The two country sets have no code in common, so the order of these tests does not affect the
    // result. A code in neither, such as "JP", falls through to Rest.
    if (isEuropeanCountry(*code))
        return Region::Europe;
    if (isAmericanCountry(*code))
        return Region::America;
    return Region::Rest;
}

ServerProfile choose(const QList<ServerProfile> &candidates, Region region,
                     const NetworkConfig &network)
{
    // Europe and Rest share the primary server; only America takes the second one.
    const QString wanted = region == Region::America ? network.secondServer : network.primaryServer;
    for (const ServerProfile &p : candidates) {
        // Only the host is compared, exactly and with case, so among profiles with the same host
        // but different ports the first in the list wins.
        if (p.host == wanted)
            return p;
    }
    // first() needs a non-empty list, which the caller has to ensure, since candidates can filter
    // out every profile.
    return candidates.first();
}

QString logLine(const std::optional<QString> &code, Region region)
{
    // The text follows from the code and region alone; the profile returned by choose plays no
    // part in it.
    const QString c = code.value_or(QStringLiteral("null"));
    switch (region) {
    case Region::Europe:
        return QStringLiteral("🌎 [GEOIP] %1 → Europa, usando Boreal").arg(c);
    case Region::America:
        return QStringLiteral("🌎 [GEOIP] %1 → América, usando Lucero").arg(c);
    case Region::Rest:
        break;
    }
    return QStringLiteral("🌎 [GEOIP] %1 → Resto del mundo, usando Boreal").arg(c);
}

std::optional<ServerProfile> preselect(const QList<ServerProfile> &candidates)
{
    // With several profiles marked default, the first in list order is taken.
    for (const ServerProfile &p : candidates) {
        if (p.isDefault)
            return p;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    return candidates.first();
}

QList<ServerProfile> candidates(const NetworkConfig &network)
{
    QList<ServerProfile> out;
    for (const ServerProfile &p : ServerProfiles::visible(network)) {
        // Port 2002 is dropped on any host, but zncPort only together with zncServer: another host
        // using the same port number stays in the list.
        if (p.port != 2002 && !(p.port == network.zncPort && p.host == network.zncServer))
            out.append(p);
    }
    return out;
}

// baseUrl is taken by value so that the coroutine holds its own copy across the wait.
QCoro::Task<std::optional<QString>> fetchCountryCode(QNetworkAccessManager &network,
                                                     QString baseUrl, int timeoutMs)
{
    QNetworkRequest request(QUrl(webAddress(baseUrl.trimmed(), u"/v1/ip/country.json")));
    request.setTransferTimeout(timeoutMs);
    const WebResponse response = co_await webGet(network, request, timeoutMs);
    if (!response.status) {
        TLOG(QStringLiteral("🌎 [GEOIP] Error getting country code: %1").arg(response.error));
        co_return std::nullopt;
    }
    // Another status, even a 2xx such as 204, gives none, and without a log line.
    if (*response.status != 200)
        co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    // Valid JSON that is not an object, such as an array, is turned away here too, because the
    // lookup below needs an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        TLOG(QStringLiteral("🌎 [GEOIP] Error getting country code: %1").arg(error.errorString()));
        co_return std::nullopt;
    }
    const QJsonValue country = doc.object().value(QLatin1String("country"));
    // A missing "country" or a JSON null is not a string and ends as none.
    if (!country.isString())
        co_return std::nullopt;
    co_return country.toString();
}

} // namespace ServerChoice
