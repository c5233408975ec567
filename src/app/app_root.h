#pragma once

#include "state/login/login_session.h"
#include "state/login/login_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppState;
class LoginScreen;
class QStackedLayout;

// The app's window: the login screen first, the chat screen once a session is registered, the
// login screen again after a logout or a server switch. It also keeps the application's look
// on the theme notifier.
class AppRoot : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        LoginTimings login;
        // How the first login screen is reached (tests start on the form).
        LoginEntry firstEntry = LoginEntry::AppStart;
        // The theme the window starts with, in place of the saved one; empty for none.
        QString themePreset;
    };

    explicit AppRoot(AppState &state, QWidget *parent = nullptr);
    AppRoot(AppState &state, Options options, QWidget *parent = nullptr);
    ~AppRoot() override;

    QWidget *currentScreen() const { return m_current; }
    // Null while the chat screen shows.
    LoginScreen *loginScreen() const;
    bool showsChat() const { return m_showsChat; }

    void showLogin(LoginEntry entry);
    void showChat();
    // A catalogue theme by a loose name; false when none matched (nothing changes).
    bool applyThemePreset(const QString &preset);

Q_SIGNALS:
    void screenChanged();

private:
    QWidget *makeChatScreen();
    void replaceWith(QWidget *screen);

    AppState &m_state;
    Options m_options;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_current;
    bool m_showsChat = false;
};
