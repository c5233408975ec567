#pragma once

#include "state/login/login_session.h"
#include "state/login/login_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppState;
class HomeScreenPrompt;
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

    // A platform's offer to install the app: presenting it runs `answered` once the user has
    // answered it. This desktop build has none, so nothing offers one outside the tests.
    using InstallOffer = std::function<void(std::function<void()> answered)>;
    // The platform offers installing the app: the banner lies over the login screen until
    // the user adds it or dismisses it.
    void offerInstall(InstallOffer offer);
    bool showsInstallBanner() const { return m_showInstallBanner; }
    // Null until an offer first came.
    HomeScreenPrompt *installBanner() const { return m_installBanner; }

Q_SIGNALS:
    void screenChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeChatScreen();
    void replaceWith(QWidget *screen);
    void addInstall();
    void hideInstallBanner();
    void placeInstallBanner();

    AppState &m_state;
    Options m_options;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_current;
    bool m_showsChat = false;
    bool m_showInstallBanner = false;
    InstallOffer m_pendingInstallPrompt;
    HomeScreenPrompt *m_installBanner = nullptr; // a child, made on the first offer
};
