#include "network_config.h"

#include "base/log.h"

#include <QFile>
#include <QJsonDocument>

namespace {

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
        const int port = v.toInt(-1);
        if (port > 0 && port <= 65535)
            field = port;
    }
}

NetworkConfig &currentRef()
{
    static NetworkConfig config = NetworkConfig::load();
    return config;
}

} // namespace

void NetworkConfig::apply(const QJsonObject &obj)
{
    readText(obj, "primaryServer", primaryServer);
    readText(obj, "secondServer", secondServer);
    readText(obj, "mainHost", mainHost);
    readPort(obj, "tlsPort", tlsPort);
    readPort(obj, "plainPort", plainPort);
    readText(obj, "trustedCaFile", trustedCaFile);
    readText(obj, "thirdServer", thirdServer);
    readText(obj, "zncServer", zncServer);
    readPort(obj, "zncPort", zncPort);
    if (const QJsonValue v = obj.value(QLatin1String("zncTls")); v.isBool())
        zncTls = v.toBool();
    readText(obj, "nickServNick", nickServNick);
    readText(obj, "chanServNick", chanServNick);
    readText(obj, "hostServNick", hostServNick);
    readText(obj, "ircopNick", ircopNick);
    readText(obj, "servicesHost", servicesHost);
    readText(obj, "defaultChannel", defaultChannel);
    readText(obj, "networkDomain", networkDomain);
    readText(obj, "robotHost", robotHost);
    readText(obj, "webApiBase", webApiBase);
    readText(obj, "oembedEndpoint", oembedEndpoint);
    readText(obj, "geoIpBase", geoIpBase);
}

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

void NetworkConfig::setCurrent(const NetworkConfig &config)
{
    currentRef() = config;
}
