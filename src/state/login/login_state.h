#pragma once

#include "models/server_profile.h"
#include "state/login/login_channel_directory.h"
#include "state/login/login_flow.h"
#include "state/login/login_preferences.h"
#include "state/login/login_session.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class IRCService;
class QAbstractSocket;

enum class LoginMode { Guest = 0, Registered = 1 };

// Every interval of the login screen. Tests shorten them.
struct LoginTimings
{
    int registrationTimeoutMs = 15000;
    int candidatePauseMs = 1000;
    int failurePauseMs = 1000;
    int autoJoinDelayMs = 100;
    int directoryTimeoutMs = 4000;
    int geoIpTimeoutMs = 5000;
    int probeTlsTimeoutMs = 3000;
    int probePlainTimeoutMs = 2000;
    // Tests of a single-client scripted server turn the probes off.
    bool probeServers = true;
};

// The state of the login screen and its flows: the form's values, the progress of a connect,
// the error shown, the channel suggestions, and what happens at start-up. The screen widget
// shows it and forwards the user's input; it decides nothing itself. Lives as long as the
// screen: every asynchronous step stops when it is gone.
class LoginScreenState : public QObject
{
    Q_OBJECT
public:
    // Asks the user for the bouncer login; "<user>:<password>", or none when cancelled.
    using ZncPrompt = std::function<QCoro::Task<std::optional<QString>>()>;

    LoginScreenState(AppState &app, LoginEntry entry, LoginTimings timings = {},
                     QObject *parent = nullptr);
    ~LoginScreenState() override;

    AppState &app() { return m_app; }
    LoginSession &session() { return m_session; }
    LoginEntry entry() const { return m_entry; }
    const LoginTimings &timings() const { return m_timings; }

    // ---- Fields ----
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    QString nick() const { return m_nick; }
    QString channel() const { return m_channel; }
    QString password() const { return m_password; }
    // The user typed: host and port changes start a probe.
    void setHost(const QString &text);
    void setPort(const QString &text);
    void setNick(const QString &text);
    void setChannel(const QString &text);
    void setPassword(const QString &text);

    bool connecting() const { return m_connecting; }
    bool fullScreenProgress() const { return m_fullScreenProgress; }
    // The full-screen connecting view shows exactly when both are on.
    bool showsFullScreenView() const { return m_fullScreenProgress && m_connecting; }
    int connectStep() const { return m_connectStep; }
    std::optional<QString> errorText() const { return m_errorText; }
    // A remark about keeping the password (no secure store), shown apart from errors.
    QString notice() const { return m_notice; }
    const QList<ChannelDirectoryEntry> &directory() const { return m_directory; }
    bool directoryLoading() const { return m_directoryLoading; }
    std::optional<ServerProfile> selectedPreset() const { return m_selectedPreset; }
    bool rememberIdentify() const { return m_rememberIdentify; }
    bool passwordHidden() const { return m_passwordHidden; }
    QString versionText() const { return m_versionText; }
    bool reconnectOnOpen() const { return m_reconnectOnOpen; }
    bool userDisconnected() const { return m_userDisconnected; }
    LoginMode mode() const { return m_mode; }
    QString gender() const { return m_gender; }
    bool connectGuard() const { return m_connectGuard; }
    bool simpleMode() const;

    // ---- Actions ----
    // After the screen's first frame: the saved login, the providers' values, and the
    // automatic connect of the entry (the radio guest at the app's start, the chosen server
    // after a switch).
    QCoro::Task<> startUp();
    // The connect flow; returns at once while another runs. Never throws for a failed
    // connection: it shows a message.
    QCoro::Task<> connect();
    void onConnectPressed();
    // "Conexión rápida": a guest with a quick guest nick and "#parlanet" where empty.
    void quickConnect();
    void selectMode(LoginMode mode);
    void randomizeNick();
    void togglePasswordHidden();
    void setGender(const QString &letter);
    void setReconnectOnOpen(bool on);
    void setSimpleMode(bool on);
    void applyServerProfile(const ServerProfile &profile);
    // Makes the theme the user's choice and stores its name.
    void chooseTheme(const ColorTheme &theme);
    QCoro::Task<> loadChannelDirectory();
    // Opens a connection to the form's server and closes it at once; nothing is shown.
    void probeServer();
    QCoro::Task<> autoJoinAfterServerChange();

    ZncPrompt zncPrompt;

    // The probe sockets opened so far (for tests).
    int probesStarted() const { return m_probesStarted; }

Q_SIGNALS:
    void changed();
    // The session is registered: the chat screen replaces the login screen.
    void loggedIn();

private:
    enum class Origin { Form, RadioStart, Automatic };
    struct FormSnapshot
    {
        LoginMode mode;
        QString nick;
        QString channel;
        QString password;
        bool rememberIdentify;
    };

    void initState();
    QCoro::Task<> chooseServerByContinent(QList<ServerProfile> candidates);
    QCoro::Task<> runConnect(Origin origin);
    QCoro::Task<> connectSteps(Origin origin);
    QCoro::Task<> attempt(Origin origin, QString nick, QString host, int port,
                          std::optional<QString> zncCredentials, QString password);
    void refuse(const QString &text);
    void endProgress();
    void setStep(int step);
    void restoreEndedLogin(const LoginSession::EndedLogin &ended, const SavedLogin &saved);
    void loadPreferencesInto(const SavedLogin &saved);
    QCoro::Task<> pause(int ms);

    AppState &m_app;
    LoginSession &m_session;
    IRCService &m_irc;
    LoginEntry m_entry;
    LoginTimings m_timings;

    QString m_host;
    QString m_port;
    QString m_nick;
    QString m_channel;
    QString m_password;
    bool m_connecting = false;
    bool m_fullScreenProgress = false;
    int m_connectStep = 0;
    std::optional<QString> m_errorText;
    QString m_notice;
    QList<ChannelDirectoryEntry> m_directory = ChannelDirectory::defaults();
    bool m_directoryLoading = false;
    std::optional<ServerProfile> m_selectedPreset;
    bool m_rememberIdentify = false;
    bool m_passwordHidden = true;
    QString m_versionText;
    bool m_reconnectOnOpen = false;
    bool m_userDisconnected = false;
    LoginMode m_mode = LoginMode::Guest;
    QString m_gender;
    bool m_connectGuard = false;
    bool m_startedUp = false;
    std::optional<quint64> m_nickListener;
    // The saved login the radio start set aside; it comes back when that start fails.
    std::optional<FormSnapshot> m_beforeRadio;
    QPointer<QAbstractSocket> m_probe;
    int m_probesStarted = 0;
};
