#pragma once

#include "models/network_config.h"

#include <QList>
#include <QString>
#include <optional>

// A server preset of the network: where the login form connects.
struct ServerProfile
{
    QString id;
    QString name; // shown to the user
    QString host;
    int port = 0;
    bool ssl = true;
    bool isDefault = false;

    bool operator==(const ServerProfile &) const = default;
};

namespace ServerProfiles {

// Ids of the presets, in the built-in order.
inline constexpr const char *kZenitId = "pn-zenit-6697";
inline constexpr const char *kBorealId = "pn-boreal-6697";
inline constexpr const char *kLuceroId = "pn-lucero-6697";
inline constexpr const char *kZncId = "pn-znc-2002";
inline constexpr const char *kPlainId = "pn-irc-6667";

// The five presets, hosts and ports from the network's configuration: Zenit is the third
// server, Boreal the primary (default, Europe), Lucero the second (America), the bouncer and
// the main host over plain IRC.
QList<ServerProfile> builtIn(const NetworkConfig &network);
// The presets the user is offered: Boreal and Lucero.
QList<ServerProfile> visible(const NetworkConfig &network);
std::optional<ServerProfile> find(const QList<ServerProfile> &profiles, const QString &id);

// TLS is used on the TLS port and on the bouncer's port when the bouncer speaks TLS; the
// well-known 6697 and 2002 count as TLS too.
bool usesTls(int port, const NetworkConfig &network);
// A port or host that means the bouncer: its port (or 2002), or a host naming "znc".
bool isBouncer(const QString &host, int port, const NetworkConfig &network);

} // namespace ServerProfiles
