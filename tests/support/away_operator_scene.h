#pragma once

// Two people on the local network, for the screens that show another user: "bob", connected
// over TLS, in a channel of his own, IRC operator and away; and the app under test, connected
// in plain text, with its chat screen shown.

#include "models/network_config.h"
#include "screens/chat/chat_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/irc_test_kit.h"
#include "support/test_kit.h"

#include <QTest>
#include <memory>

struct AwayOperatorScene
{
    NetworkConfig network;
    QString host;
    int plainPort = 0;
    int tlsPort = 0;
    QString anaNick, bobNick, channel;
    std::unique_ptr<IRCService> bob;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;
    // Where the app's web requests go (the staff check among them); empty: the network's own.
    QString webApiBase;

    // Empty when all is in place, else what is missing. The nicks and the channel are made
    // unique from the stems.
    QString start(const QString &preferencesPath, const char *anaStem, const char *bobStem,
                  const char *channelStem)
    {
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        tlsPort = env("TERTULIX_IRC_TLS_PORT").toInt();
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty() ||
            env("TERTULIX_OPER_NAME").isEmpty())
            return QStringLiteral("The local network is not running: start tests/network/start.sh "
                                  "and source its env file (scripts/test does both).");
        network = NetworkConfig::load();
        anaNick = uniqueNick(anaStem);
        bobNick = uniqueNick(bobStem);
        channel = uniqueNick(channelStem);

        IRCService::Options bo;
        bo.network = network;
        bob = std::make_unique<IRCService>(bo);
        bob->autoJoinDefaultChannel = false;
        if (const QString failed = run(bob->connect(host, bobNick, tlsPort, true));
            !failed.isEmpty())
            return failed;
        if (const QString failed = run(bob->waitForRegistration()); !failed.isEmpty())
            return failed;
        bob->joinChannel(channel);
        if (!QTest::qWaitFor(
                [this] { return bob->isJoined(IRCService::normalizeChannel(channel)); }))
            return QStringLiteral("bob did not join ") + channel;
        if (!operUp(*bob))
            return QStringLiteral("bob did not become an IRC operator");
        if (!bob->sendRaw(QStringLiteral("AWAY :en la radio")))
            return QStringLiteral("bob's AWAY was not sent");

        AppStateOptions o;
        o.preferencesPath = preferencesPath;
        o.irc.network = network;
        if (!webApiBase.isEmpty())
            o.irc.network->webApiBase = webApiBase;
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        if (const QString failed = run(app->irc().connect(host, anaNick, plainPort, false));
            !failed.isEmpty())
            return failed;
        if (const QString failed = run(app->irc().waitForRegistration()); !failed.isEmpty())
            return failed;
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1100, 750);
        screen->show();
        return {};
    }

    void stop()
    {
        screen.reset();
        if (app)
            run(app->irc().disconnect(QStringLiteral("adiós")));
        if (bob)
            run(bob->disconnect(QStringLiteral("adiós")));
        app.reset();
        bob.reset();
    }
};
