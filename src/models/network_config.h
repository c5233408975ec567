#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Host names, ports, web endpoints and service nicks of the network. Built-in defaults for
// Parlanet; a JSON file named by TERTULIX_NETWORK_CONFIG replaces the keys it holds (the local
// test network writes one).
struct NetworkConfig
{
    // Server roles: primary and second back each other up over TLS; the main host is the
    // last resort, plain.
    QString primaryServer = QStringLiteral("irc.parlanet.es");
    QString secondServer = QStringLiteral("irc2.parlanet.es");
    QString mainHost = QStringLiteral("parlanet.es");
    int tlsPort = 6697;
    int plainPort = 6667;
    // The third server, and the bouncer in front of the network (ZNC).
    QString thirdServer = QStringLiteral("irc3.parlanet.es");
    QString zncServer = QStringLiteral("irc3.parlanet.es");
    int zncPort = 2002;
    bool zncTls = true;
    // A CA certificate (PEM) trusted besides the system's; empty for none.
    QString trustedCaFile;

    // Service nicks. Where servicesHost is set, a service message must also come from it.
    QString nickServNick = QStringLiteral("nick");
    QString chanServNick = QStringLiteral("ChanServ");
    QString hostServNick = QStringLiteral("HostServ");
    // The network's second host service, which takes the same vhost requests.
    QString vhostServiceNick = QStringLiteral("ipvirtual");
    QString ircopNick = QStringLiteral("ircop");
    QString servicesHost;

    QString defaultChannel = QStringLiteral("#parlanet");
    // The two nicks (lower case) offered the network's festive theme choice; the server
    // decides whether it takes it.
    QStringList festiveAdminNicks{QStringLiteral("parlanetadmin"), QStringLiteral("vexariaradio")};

    // The network's domain, and the host under which its bots connect.
    QString networkDomain = QStringLiteral("parlanet.es");
    QString robotHost = QStringLiteral("robot.parlanet.es");

    // Web endpoints: the network's web server (its /api/... services) and the video site's
    // oEmbed service.
    QString webApiBase = QStringLiteral("https://parlanet.es");
    // The nick registration web service (POST <base>/confirm) and the channel registration
    // page opened in the browser.
    QString nickRegistrationBase = QStringLiteral("https://parlanet.es");
    QString channelRegistrationPageUrl = QStringLiteral("https://parlanet.es/formulario.html");
    // The werewolf game's rules page, opened in the browser.
    QString werewolfRulesUrl = QStringLiteral("https://parlanet.es/werewolf.html");
    QString oembedEndpoint = QStringLiteral("https://www.youtube.com/oembed");
    // The IP-geolocation service that tells the country for the first server choice.
    QString geoIpBase = QStringLiteral("https://geo.parlanet.es");
    // The web chat page; links to a message point into it (never fetched by the client).
    // Channel background images live there and on the avatar host.
    QString webChatBaseUrl = QStringLiteral("https://parlanet.es");
    // The avatar host (generated default pictures, their upload, the generator page) and the
    // hub that lists avatar versions.
    QString avatarHostBase = QStringLiteral("https://parlanet.es");
    QString avatarHubBase = QStringLiteral("https://parlanet.es");
    // The public image service the role icon choices come from.
    QString roleIconImageBase = QStringLiteral("https://cdn.jsdelivr.net");
    // The translation service (GET /get?q=...&langpair=en|es).
    QString translationApiBase = QStringLiteral("https://api.mymemory.translated.net");
    // Emoji picture sets: animated Noto Emoji (/s/e/notoemoji/latest/<codes>/512.gif) and the
    // still 64-pixel PNG set (/joypixels/assets/9.0/png/unicode/64/<codes>.png). Empty: the
    // colour emoji font draws them.
    QString emojiAnimatedImageBase = QStringLiteral("https://fonts.gstatic.com");
    QString emojiStillImageBase = QStringLiteral("https://cdn.jsdelivr.net");
    // The release host's API (GET /repos/<owner>/tertulix/releases/latest) and the owner of the
    // app's repository there; without an owner nothing is asked.
    QString updateApiBase = QStringLiteral("https://api.github.com");
    QString updateRepoOwner;
    // The support ticket page, and the remote-desktop service whose /support page the remote
    // support dialog opens; both only in the desktop's browser.
    QString supportTicketsUrl = QStringLiteral("https://soporte.parlanet.es");
    QString remoteSupportUrl = QStringLiteral("https://remotedesktop.google.com");
    // Hosts whose links are calls or media rather than pages (no preview card for them).
    // The host of the network's UnrealIRCd web panel, opened in the browser from the operator
    // menu (https://<host>/unrealircd-webpanel/...).
    QString operWebPanelHost = QStringLiteral("panel.parlanet.es");
    QString conferenceHost = QStringLiteral("meet.parlanet.es");
    QString mediaHostingHost = QStringLiteral("media.parlanet.es");
    // The picture and video upload service (its unsigned upload API): without an account name
    // and a preset no upload is tried.
    QString mediaUploadApiBase = QStringLiteral("https://api.cloudinary.com");
    QString mediaUploadCloudName;
    QString mediaUploadPreset;
    // The media service of calls and voice rooms: its token endpoint (POST <base>/token) and
    // its WebSocket address. The key prefix that every client puts before a room's name to
    // build the room's end-to-end key is the deployment's to set: without one no call starts.
    QString mediaServiceBase = QStringLiteral("https://livekit.parlanet.es");
    QString mediaWebSocketUrl = QStringLiteral("wss://livekit.parlanet.es");
    QString mediaKeyPrefix;

    // The radio: the streaming provider of Vexaria Radio (its stream, public page and
    // now-playing API) and the network's own media server, which carries the DJ's private
    // sessions under their key; the station logo; the bots that speak in the radio channel.
    QString radioStreamingBase = QStringLiteral("https://radio.parlanet.es");
    QString radioMediaServerBase = QStringLiteral("https://stream.parlanet.es");
    QString radioLogoUrl = QStringLiteral("https://parlanet.es/branding/vexaria_radio_logo.png");
    QString privateDjStationKey = QStringLiteral("sesiones_dj");
    QString privateDjStationName = QStringLiteral("Sesiones_DJ");
    QString privateDjStationDescription =
        QStringLiteral("Shows privados en directo del DJ residente de Parlanet");
    QString privateDjShowsTooltip =
        QStringLiteral("Abre en el navegador los shows privados del DJ residente");
    QString radioBotNick = QStringLiteral("lucero");
    QString radioSongBotNick = QStringLiteral("vexariasong");

    // Replaces the fields named in obj; unknown keys and mistyped values are ignored.
    void apply(const QJsonObject &obj);
    // Every field under its key.
    QJsonObject toJson() const;
    // The keys apply() and toJson() know, in declaration order.
    static const QStringList &keys();
    // The keys of the web endpoints: those whose built-in value is an http(s) address.
    static QStringList webEndpointKeys();
    // Every web endpoint at that base (a local peer, or a closed loopback port).
    void pointWebEndpointsAt(const QString &base);

    // Defaults, then the file of TERTULIX_NETWORK_CONFIG when set. A missing or damaged file
    // is logged and leaves the defaults.
    static NetworkConfig load();

    // The process-wide configuration, loaded on first use.
    static const NetworkConfig &current();
    // Tests and the local-network run replace it.
    static void setCurrent(const NetworkConfig &config);
};
