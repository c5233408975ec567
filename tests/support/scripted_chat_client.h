#pragma once

// The client under test against the scripted peer, as one user has it: its state, the window
// (AppRoot) on the login form, then registered through the service and on the chat screen.

#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/temp_home.h"

#include <QSize>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

struct ScriptedChatClient
{
    std::unique_ptr<AppState> app;
    std::unique_ptr<AppRoot> root;

    ChatScreen *chat() const
    {
        return root ? qobject_cast<ChatScreen *>(root->currentScreen()) : nullptr;
    }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }

    // A state on the peer's network (web endpoints on a closed port), with a preferences file
    // of its own and the chat history under home, and a short throttle: the peer answers at
    // once.
    static AppState::Options options(const ScriptedIrcPeer &peer, const TempHome &home)
    {
        static int made = 0;
        AppState::Options o;
        o.irc.network = peerNetwork(peer.port());
        o.irc.timings.throttleIntervalMs = 20;
        o.preferencesPath = home.configPath() + QStringLiteral("/scripted%1.json").arg(++made);
        o.history.chatHistoryDirectory = home.dataPath() + QStringLiteral("/chat_history");
        return o;
    }

    // The window a user has after logging out: no login of its own, and no server probe (the
    // probe would take the peer's one client).
    static AppRoot::Options loggedOut()
    {
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        return ro;
    }

    // Makes the state and shows its window on the login form; prepare sees the state before
    // the window exists.
    bool open(AppState::Options o, QSize size = {1100, 720},
              const std::function<void(AppState &)> &prepare = {},
              const AppRoot::Options &ro = loggedOut())
    {
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        if (prepare)
            prepare(*app);
        root = std::make_unique<AppRoot>(*app, ro);
        root->resize(size);
        root->show();
        return QTest::qWaitForWindowExposed(root.get());
    }

    // Registers as nick with the peer through the service and shows the chat screen; with
    // channels (the peer must confirm the JOINs), joined to each, the first shown. Empty, or
    // what failed.
    QString login(ScriptedIrcPeer &peer, const QString &nick = QStringLiteral("Ana"),
                  const QStringList &channels = {})
    {
        IRCService &irc = app->irc();
        if (const QString failed = connectRegistered(irc, peer, nick); !failed.isEmpty())
            return failed;
        for (const QString &channel : channels)
            irc.joinChannel(channel);
        const bool joined = QTest::qWaitFor(
            [&] {
                return std::all_of(channels.begin(), channels.end(),
                                   [&](const QString &c) { return irc.isJoined(c.toLower()); });
            },
            15000);
        if (!joined)
            return QStringLiteral("not joined to ") + channels.join(u' ');
        root->showChat();
        if (!chat())
            return QStringLiteral("no chat screen after the login");
        if (channels.isEmpty())
            return {};
        const QString shown = channels.first().toLower();
        chat()->screenState().openInitialTarget();
        chat()->screenState().showConversation(shown);
        if (!QTest::qWaitFor([&] { return composer()->conversation() == shown; }, 15000))
            return shown + QStringLiteral(" is not shown");
        return {};
    }

    void close()
    {
        root.reset();
        app.reset();
    }
};
