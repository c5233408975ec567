/*
 * Holds the network settings and maps them to and from JSON through tables that pair a key with a
 * pointer to a member. load() starts from the built-in defaults and lets apply() overwrite the
 * fields that the file names with usable values. The first use of current() or setCurrent() runs
 * load() once and keeps the result in one shared object. The web endpoint functions choose fields
 * by their default values, so the choice doesn't depend on what a configuration holds at the time.
 */
#include "network_config.h"

#include "base/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// A missing key or another type leaves the field alone, but an empty string counts as a value and
// replaces a default.
void readText(const QJsonObject &obj, const char *key, QString &field)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
}

void readPort(const QJsonObject &obj, const char *key, int &field)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isDouble()) {
        // toInt() gives -1 for a number that isn't whole, so 6697.5 is dropped like 0 or 65536 and
        // the old port stays.
        const int port = v.toInt(-1);
        if (port > 0 && port <= 65535)
            field = port;
    }
}

// The static is built on the first call, from inside load(); load() must therefore not call
// current(), which would enter the same initialisation again.
NetworkConfig &currentRef()
{
    static NetworkConfig config = NetworkConfig::load();
    return config;
}

// One table of the fields and their keys: apply(), toJson() and keys() read it, so a key can
// not be known to one and missing from another.
struct TextKey
{
    const char *key;
    QString NetworkConfig::*field;
};
struct PortKey
{
    const char *key;
    int NetworkConfig::*field;
};

// A new text field needs a row here to be read, written and listed. The row order is also the
// order of keys(), and a default that starts with a web scheme makes the field a web endpoint.
const TextKey kTextKeys[] = {
    {"primaryServer", &NetworkConfig::primaryServer},
    {"secondServer", &NetworkConfig::secondServer},
    {"mainHost", &NetworkConfig::mainHost},
    {"thirdServer", &NetworkConfig::thirdServer},
    {"zncServer", &NetworkConfig::zncServer},
    {"trustedCaFile", &NetworkConfig::trustedCaFile},
    {"nickServNick", &NetworkConfig::nickServNick},
    {"chanServNick", &NetworkConfig::chanServNick},
    {"hostServNick", &NetworkConfig::hostServNick},
    {"vhostServiceNick", &NetworkConfig::vhostServiceNick},
    {"ircopNick", &NetworkConfig::ircopNick},
    {"servicesHost", &NetworkConfig::servicesHost},
    {"defaultChannel", &NetworkConfig::defaultChannel},
    {"networkDomain", &NetworkConfig::networkDomain},
    {"robotHost", &NetworkConfig::robotHost},
    {"webApiBase", &NetworkConfig::webApiBase},
    {"nickRegistrationBase", &NetworkConfig::nickRegistrationBase},
    {"channelRegistrationPageUrl", &NetworkConfig::channelRegistrationPageUrl},
    {"werewolfRulesUrl", &NetworkConfig::werewolfRulesUrl},
    {"oembedEndpoint", &NetworkConfig::oembedEndpoint},
    {"geoIpBase", &NetworkConfig::geoIpBase},
    {"webChatBaseUrl", &NetworkConfig::webChatBaseUrl},
    {"avatarHostBase", &NetworkConfig::avatarHostBase},
    {"avatarHubBase", &NetworkConfig::avatarHubBase},
    {"roleIconImageBase", &NetworkConfig::roleIconImageBase},
    {"translationApiBase", &NetworkConfig::translationApiBase},
    {"emojiAnimatedImageBase", &NetworkConfig::emojiAnimatedImageBase},
    {"emojiStillImageBase", &NetworkConfig::emojiStillImageBase},
    {"updateApiBase", &NetworkConfig::updateApiBase},
    {"updateRepoOwner", &NetworkConfig::updateRepoOwner},
    {"supportTicketsUrl", &NetworkConfig::supportTicketsUrl},
    {"remoteSupportUrl", &NetworkConfig::remoteSupportUrl},
    {"operWebPanelHost", &NetworkConfig::operWebPanelHost},
    {"conferenceHost", &NetworkConfig::conferenceHost},
    {"mediaHostingHost", &NetworkConfig::mediaHostingHost},
    {"mediaUploadApiBase", &NetworkConfig::mediaUploadApiBase},
    {"mediaUploadCloudName", &NetworkConfig::mediaUploadCloudName},
    {"mediaUploadPreset", &NetworkConfig::mediaUploadPreset},
    {"mediaServiceBase", &NetworkConfig::mediaServiceBase},
    {"mediaWebSocketUrl", &NetworkConfig::mediaWebSocketUrl},
    {"mediaKeyPrefix", &NetworkConfig::mediaKeyPrefix},
    {"radioStreamingBase", &NetworkConfig::radioStreamingBase},
    {"radioMediaServerBase", &NetworkConfig::radioMediaServerBase},
    {"radioLogoUrl", &NetworkConfig::radioLogoUrl},
    {"privateDjStationKey", &NetworkConfig::privateDjStationKey},
    {"privateDjStationName", &NetworkConfig::privateDjStationName},
    {"privateDjStationDescription", &NetworkConfig::privateDjStationDescription},
    {"privateDjShowsTooltip", &NetworkConfig::privateDjShowsTooltip},
    {"radioBotNick", &NetworkConfig::radioBotNick},
    {"radioSongBotNick", &NetworkConfig::radioSongBotNick},
};
const PortKey kPortKeys[] = {
    {"tlsPort", &NetworkConfig::tlsPort},
    {"plainPort", &NetworkConfig::plainPort},
    {"zncPort", &NetworkConfig::zncPort},
};
// These two have types without a table, so apply(), toJson() and keys() each name them by hand;
// another such field has to be added in all three.
constexpr const char *kZncTlsKey = "zncTls";
constexpr const char *kFestiveAdminsKey = "festiveAdminNicks";

bool isSocketAddress(const QString &value)
{
    return value.startsWith(QLatin1String("wss://")) || value.startsWith(QLatin1String("ws://"));
}

// Also true for WebSocket addresses, so code that treats those apart has to ask isSocketAddress()
// first. Bare host names and empty values are neither.
bool isWebAddress(const QString &value)
{
    return value.startsWith(QLatin1String("https://")) ||
           value.startsWith(QLatin1String("http://")) || isSocketAddress(value);
}

} // namespace

// Can be called repeatedly: each call changes only the fields with a usable value in obj and keeps
// the rest from before.
void NetworkConfig::apply(const QJsonObject &obj)
{
    for (const TextKey &k : kTextKeys)
        readText(obj, k.key, this->*k.field);
    for (const PortKey &k : kPortKeys)
        readPort(obj, k.key, this->*k.field);
    if (const QJsonValue v = obj.value(QLatin1String(kZncTlsKey)); v.isBool())
        zncTls = v.toBool();
    // The list is taken whole or not at all: one entry that isn't a string keeps the old nicks,
    // while an empty array clears them. Entries are trimmed and lower-cased, so " ParlanetAdmin "
    // is stored as "parlanetadmin".
    if (const QJsonValue v = obj.value(QLatin1String(kFestiveAdminsKey)); v.isArray()) {
        QStringList nicks;
        bool ok = true;
        for (const QJsonValue &n : v.toArray()) {
            ok = ok && n.isString();
            nicks.append(n.toString().trimmed().toLower());
        }
        if (ok)
            festiveAdminNicks = nicks;
    }
}

// Writes empty fields too, so applying the result to another configuration also clears the texts
// that are empty here.
QJsonObject NetworkConfig::toJson() const
{
    QJsonObject obj;
    for (const TextKey &k : kTextKeys)
        obj.insert(QLatin1String(k.key), this->*k.field);
    for (const PortKey &k : kPortKeys)
        obj.insert(QLatin1String(k.key), this->*k.field);
    obj.insert(QLatin1String(kZncTlsKey), zncTls);
    obj.insert(QLatin1String(kFestiveAdminsKey), QJsonArray::fromStringList(festiveAdminNicks));
    return obj;
}

const QStringList &NetworkConfig::keys()
{
    // Built once from the constant tables: text keys, then ports, then the two single keys.
    static const QStringList all = [] {
        QStringList out;
        for (const TextKey &k : kTextKeys)
            out.append(QLatin1String(k.key));
        for (const PortKey &k : kPortKeys)
            out.append(QLatin1String(k.key));
        out.append(QLatin1String(kZncTlsKey));
        out.append(QLatin1String(kFestiveAdminsKey));
        return out;
    }();
    return all;
}

QStringList NetworkConfig::webEndpointKeys()
{
    // Fresh defaults decide, so an endpoint that was emptied or redirected is still listed.
    // mediaWebSocketUrl is among them through its wss default.
    const NetworkConfig defaults;
    QStringList out;
    for (const TextKey &k : kTextKeys) {
        if (isWebAddress(defaults.*k.field))
            out.append(QLatin1String(k.key));
    }
    return out;
}

// Replaces whole values, paths included: channelRegistrationPageUrl becomes the plain base without
// its page name. Fields that hold only a host, such as conferenceHost, stay as they are.
void NetworkConfig::pointWebEndpointsAt(const QString &base)
{
    const NetworkConfig defaults;
    // WebSocket endpoints go to the same place in their own scheme.
    QUrl socketBase(base);
    // An https base gives wss; any other scheme gives ws.
    socketBase.setScheme(socketBase.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                                        : QStringLiteral("ws"));
    for (const TextKey &k : kTextKeys) {
        // Has to come before the wider test below, which would match WebSocket fields as well and
        // give them the base in its web scheme.
        if (isSocketAddress(defaults.*k.field))
            this->*k.field = socketBase.toString();
        else if (isWebAddress(defaults.*k.field))
            this->*k.field = base;
    }
}

// Reads the variable and the file anew on each call and returns a separate object; the shared
// configuration changes only through setCurrent().
NetworkConfig NetworkConfig::load()
{
    NetworkConfig config;
    const QString path = qEnvironmentVariable("TERTULIX_NETWORK_CONFIG");
    if (path.isEmpty())
        return config;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TLOG(QStringLiteral("⚠️ [NetworkConfig] No se pudo leer %1: %2")
                 .arg(path, file.errorString()));
        return config;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    // Valid JSON with an array at the top is refused too, since apply() needs an object. Nothing
    // has been applied by then, so the defaults come back whole.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        TLOG(QStringLiteral("⚠️ [NetworkConfig] Archivo dañado %1: %2")
                 .arg(path, err.errorString()));
        return config;
    }
    config.apply(doc.object());
    return config;
}

const NetworkConfig &NetworkConfig::current()
{
    return currentRef();
}

// Assigns into the same shared object, so references handed out by current() stay valid and show
// the new values. When this is the first use, load() still runs before its result is overwritten.
void NetworkConfig::setCurrent(const NetworkConfig &config)
{
    currentRef() = config;
}
