#pragma once

// Users of the local network of tests/network, for the tests in which two people meet: each
// one a wired chat screen (AppRoot after login) with its own state, preferences and history,
// or a bare IRC connection that plays the other side.

#include "app/app_root.h"
#include "models/network_config.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QSize>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

// The running local network, as its env file describes it; none when it isn't running.
struct LocalNetwork
{
    QString host;
    int port = 0;
    NetworkConfig config;

    static std::optional<LocalNetwork> fromEnvironment()
    {
        LocalNetwork n;
        n.host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        n.port = qEnvironmentVariable("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (n.host.isEmpty() || n.port == 0)
            return std::nullopt;
        n.config = NetworkConfig::load();
        return n;
    }
    static constexpr const char *kNotRunning =
        "The local network is not running: start tests/network/start.sh and source its env file "
        "(scripts/test does both).";

    // A registered connection with no screen, for the side of a scene that only sends.
    std::unique_ptr<IRCService> bareClient(const QString &nick) const
    {
        IRCService::Options o;
        o.network = config;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        if (!run(s->connect(host, nick, port, false)).isEmpty() ||
            !run(s->waitForRegistration()).isEmpty())
            return nullptr;
        return s;
    }
};

struct ChatClient
{
    QString nick;
    std::unique_ptr<AppState> app;
    std::unique_ptr<AppRoot> root;

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(root->currentScreen()); }
    IRCService &irc() const { return app->irc(); }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }

    // Opens the channel from the chat screen; true once it is joined.
    bool openChannel(const QString &channel) const
    {
        chat()->screenState().openChannel(channel);
        return QTest::qWaitFor([&] { return app->irc().isJoined(channel.toLower()); }, 10000);
    }
    // Opens the channel and shows its conversation.
    bool enter(const QString &channel) const
    {
        if (!openChannel(channel))
            return false;
        chat()->screenState().showConversation(channel.toLower());
        return QTest::qWaitFor([&] { return composer()->conversation() == channel.toLower(); },
                               10000);
    }
    void type(const QString &text) const
    {
        ComposerInputField *field = composer()->input();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Logs in as nick and shows the chat screen at the given size. adjust sets what a test
    // needs of the state's options (web endpoints, timings) before the state is made; prepare
    // what it needs of the made state before the screens and the login. C is this type or a
    // test's own one derived from it.
    template <class C = ChatClient>
    static std::unique_ptr<C>
    start(const LocalNetwork &network, const TempHome &home, const QString &nick,
          const std::function<void(AppState::Options &)> &adjust = {}, QSize size = {1100, 720},
          const std::function<void(C &)> &prepare = {})
    {
        auto c = std::make_unique<C>();
        c->nick = nick;
        AppState::Options o;
        o.irc.network = network.config;
        o.preferencesPath = home.configPath() + u'/' + nick + QStringLiteral(".json");
        o.history.chatHistoryDirectory = home.dataPath() + QStringLiteral("/history_") + nick;
        if (adjust)
            adjust(o);
        c->app = std::make_unique<AppState>(std::move(o));
        c->app->irc().autoJoinDefaultChannel = false;
        if (prepare)
            prepare(*c);
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        c->root = std::make_unique<AppRoot>(*c->app, ro);
        IRCService &irc = c->app->irc();
        if (!run(irc.connect(network.host, nick, network.port, false)).isEmpty() ||
            !run(irc.waitForRegistration()).isEmpty())
            return nullptr;
        c->root->showChat();
        c->chat()->screenState().openInitialTarget();
        c->root->resize(size);
        c->root->show();
        if (!QTest::qWaitForWindowExposed(c->root.get()))
            return nullptr;
        return c;
    }
};
