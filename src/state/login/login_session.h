#pragma once

#include "models/server_profile.h"
#include "state/chat/chat_view_state.h"
#include "state/login/server_profile_notifier.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class NickIdentifyPrompt;

// How the login screen is reached: at the app's start (it connects by itself as a radio
// guest), after the user's logout (the form, nothing automatic) or after a server switch (it
// connects to the chosen server with the nick and channels the switch remembered).
enum class LoginEntry { AppStart, AfterLogout, AfterServerSwitch };

// What a server switch hands to the next login screen, recorded before the logout clears the
// nick and the current channel.
struct ServerSwitchHandover
{
    QString nick;
    QString currentChannel;
    QStringList channels;
};

// The session state that the login and chat screens share: the nick in use, the open
// conversation, the channels to join, the chosen server, and the ways out of a session
// (logout, server switch, exit). One per AppState, reached with of().
class LoginSession : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultQuitMessage = "Goodbye";

    // The one session of the app state, created on first use as its child.
    static LoginSession &of(AppState &state);
    explicit LoginSession(AppState &state, QObject *parent = nullptr);
    ~LoginSession() override;

    AppState &app() { return m_state; }

    // Empty text means unset.
    ValueNotifier<QString> currentNick;
    // Set together: the conversation shown.
    ValueNotifier<QString> currentChannel;
    ValueNotifier<QString> activeConversation;
    // Channels joined after the next login; empty at first.
    ValueNotifier<QStringList> autoJoinChannels;
    // Whether the chat screen may offer the NickServ identification prompt: a login without a
    // password allows it, one with a password and the prompt itself clear it.
    FlagNotifier nickIdentifyModalAllowed{false};
    // Watches the nick service's notices for that prompt from the session's start.
    NickIdentifyPrompt &identifyPrompt() { return *m_identifyPrompt; }
    // A text for the user about keeping the password (no secure store); empty for none.
    ValueNotifier<QString> credentialNotice;
    // The open conversation when the last session ended.
    QString lastTarget;
    // How the session that reached the chat logged in, and where it ended: the form after a
    // logout comes back as that login (its mode, the nick it ended with, the channel it was
    // in) rather than as a blank guest.
    struct EndedLogin
    {
        bool registered = false;
        QString loginNick; // the nick the login was made with
        QString nick;      // the nick at the logout (a /nick may have changed it)
        QString channel;   // the channel shown at the logout; empty when a private chat was
    };
    std::optional<EndedLogin> endedLogin;

    // The chosen server (loaded from the preference store on first use).
    ServerProfileNotifier &serverProfile();
    // Every built-in profile, for the server switch.
    QList<ServerProfile> serverProfiles() const;
    // The profile of the server in use: the chosen one, else the one whose host (and port)
    // the connection went to, else the default one.
    std::optional<ServerProfile> profileInUse();

    // Ends the session: forgets the conversation with the nick service, sends QUIT with the
    // message (no automatic reconnection), clears the nick and the current conversation,
    // stores that the user logged out, and asks for the login screen. Never throws.
    QCoro::Task<> logout(QString message = QString::fromLatin1(kDefaultQuitMessage));
    bool logoutRunning() const { return m_logoutsRunning > 0; }
    // Completes once no logout runs (at once when none does).
    QCoro::Task<> waitForLogout();

    // "Cambiar y reconectar": remembers the nick, the open channels and the current channel,
    // makes the profile current, starts the logout and asks for the login screen.
    void switchServer(const ServerProfile &profile);
    std::optional<ServerSwitchHandover> takeHandover();

    // "Salir": the logout, then the application ends (at most quitDelayMs later, so the QUIT
    // can go out). quit defaults to QCoreApplication::quit.
    void exitApplication(std::function<void()> quit = {}, int quitDelayMs = 2000);

Q_SIGNALS:
    void loginScreenRequested(LoginEntry entry);
    void logoutFinished();

private:
    AppState &m_state;
    NickIdentifyPrompt *m_identifyPrompt;
    std::unique_ptr<ServerProfileNotifier> m_serverProfile;
    std::optional<ServerSwitchHandover> m_handover;
    int m_logoutsRunning = 0;
};
