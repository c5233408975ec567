/*
 * Builds the server presets from the network configuration and classifies ports and hosts. builtIn
 * is the source list, visible filters it by id, and find searches whichever list it is handed, so
 * a preset that is not offered is found just in builtIn's result.
 */
#include "server_profile.h"

namespace ServerProfiles {

QList<ServerProfile> builtIn(const NetworkConfig &network)
{
    const int tls = network.tlsPort;
    // Values are matched to ServerProfile's fields by position, the last two being ssl and
    // isDefault, so reordering the struct would change their meaning.
    return {
        {QString::fromLatin1(kZenitId), QStringLiteral("Parlanet · Zenit (%1 SSL)").arg(tls),
         network.thirdServer, tls, true, false},
        {QString::fromLatin1(kBorealId), QStringLiteral("Parlanet · Boreal (%1 SSL)").arg(tls),
         network.primaryServer, tls, true, true},
        {QString::fromLatin1(kLuceroId), QStringLiteral("Parlanet · Lucero (%1 SSL)").arg(tls),
         network.secondServer, tls, true, false},
        {QString::fromLatin1(kZncId),
         network.zncTls ? QStringLiteral("Parlanet · ZNC (%1 SSL)").arg(network.zncPort)
                        : QStringLiteral("Parlanet · ZNC (%1)").arg(network.zncPort),
         network.zncServer, network.zncPort, network.zncTls, false},
        {QString::fromLatin1(kPlainId),
         QStringLiteral("Parlanet · IRC (%1)").arg(network.plainPort), network.mainHost,
         network.plainPort, false, false},
    };
}

QList<ServerProfile> visible(const NetworkConfig &network)
{
    QList<ServerProfile> out;
    for (const ServerProfile &p : builtIn(network)) {
        // Filters by exclusion: a preset added to builtIn is offered unless its id is named here.
        if (p.id != QLatin1String(kZenitId) && p.id != QLatin1String(kZncId) &&
            p.id != QLatin1String(kPlainId))
            out.append(p);
    }
    return out;
}

std::optional<ServerProfile> find(const QList<ServerProfile> &profiles, const QString &id)
{
    for (const ServerProfile &p : profiles) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

bool usesTls(int port, const NetworkConfig &network)
{
    // Tested first so the bouncer's own setting wins: with zncPort 2002 and zncTls false the
    // answer is false, although 2002 counts as TLS below.
    if (port == network.zncPort)
        return network.zncTls;
    return port == network.tlsPort || port == 6697 || port == 2002;
}

bool isBouncer(const QString &host, int port, const NetworkConfig &network)
{
    return port == 2002 || port == network.zncPort ||
           host.contains(QLatin1String("znc"), Qt::CaseInsensitive);
}

} // namespace ServerProfiles
