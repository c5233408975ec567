#pragma once

#include "state/login/login_session.h"
#include "state/login/login_state.h"
#include "state/login/nick_registration.h"

#include <QPointer>
#include <QWidget>

class AppState;
class FullScreenConnectingView;
class InlineConnectProgress;
class LinkLabel;
class LoginChannelField;
class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RegisterNickDialog;
class RoundedPanel;
class ThemeSwatch;
class ToggleSwitch;
class ZncCredentialsDialog;

// The first screen: the login card with its modes and fields, the extra options, the theme
// swatches and the bottom bar; or, while the start-up connects by itself, the full-screen
// connecting view. Everything it shows comes from its LoginScreenState.
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    LoginScreen(AppState &app, LoginEntry entry, LoginTimings timings = {},
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    LoginScreenState &state() { return *m_state; }

    // Layout classes of the window size.
    bool isNarrow() const;
    bool isCompactHeight() const;
    bool cardStandsAlone() const { return m_cardAlone; }

    // Parts, for tests.
    QPushButton *modeButton(int index) const { return m_modeButtons[index]; }
    QLineEdit *nickField() const { return m_nick; }
    QAction *diceAction() const { return m_dice; }
    QLineEdit *passwordField() const { return m_password; }
    QAction *revealAction() const { return m_reveal; }
    QWidget *passwordRow() const { return m_passwordRow; }
    LoginChannelField *channelField() const { return m_channel; }
    QLineEdit *hostField() const { return m_host; }
    QLineEdit *portField() const { return m_port; }
    QPushButton *moreOptionsButton() const { return m_moreButton; }
    QWidget *moreOptions() const { return m_more; }
    QPushButton *genderButton(int index) const { return m_genderButtons[index]; }
    ToggleSwitch *reconnectSwitch() const { return m_reconnect; }
    ToggleSwitch *simpleModeSwitch() const { return m_simple; }
    QList<ThemeSwatch *> swatches() const { return m_swatches; }
    QPushButton *connectButton() const { return m_connect; }
    InlineConnectProgress *inlineProgress() const { return m_inline; }
    FullScreenConnectingView *fullScreenView() const { return m_fullView; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *errorBox() const;
    QLabel *noticeLabel() const { return m_notice; }
    LinkLabel *creditsLink() const { return m_credits; }
    LinkLabel *allThemesLink() const { return m_allThemes; }
    QPushButton *quickConnectButton() const { return m_quick; }
    QLabel *versionLabel() const { return m_version; }
    bool showsFullScreenView() const;
    // The bouncer dialog while it is open.
    ZncCredentialsDialog *zncDialog() const;
    // "Registrarse": the nick registration web form.
    RegisterNickDialog *openNickRegistration();
    void setNickRegistrationTimings(NickRegistrationTimings t) { m_registrationTimings = t; }

Q_SIGNALS:
    // Registered: the chat screen takes over.
    void loggedIn();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildCard();
    QWidget *buildBottomBar();
    QWidget *buildThemeRow();
    QWidget *buildMoreOptions();
    QWidget *buildSimpleModeRow();
    void sync();
    void syncModeButtons();
    void syncThemeRow();
    void relayout();
    void paintBackdrop(QPainter &p, const QRect &area);
    void openAllThemes();
    void openCredits();
    QCoro::Task<std::optional<QString>> askZncCredentials();

    LoginScreenState *m_state;
    NickRegistrationTimings m_registrationTimings;
    bool m_startUpQueued = false;
    bool m_cardAlone = false;

    QStackedWidget *m_pages;
    FullScreenConnectingView *m_fullView;
    QWidget *m_formPage;
    QScrollArea *m_scroll;
    QWidget *m_formArea;
    QHBoxLayout *m_formRow;
    RoundedPanel *m_card;
    QWidget *m_banner;
    QPushButton *m_modeButtons[3];
    QLineEdit *m_nick;
    QAction *m_dice;
    QWidget *m_passwordRow;
    QLineEdit *m_password;
    QAction *m_reveal;
    LoginChannelField *m_channel;
    RoundedPanel *m_simpleRow;
    ToggleSwitch *m_simple;
    QPushButton *m_moreButton;
    QWidget *m_more;
    QPushButton *m_genderButtons[3];
    ToggleSwitch *m_reconnect;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QList<ThemeSwatch *> m_swatches;
    QWidget *m_bottomBar;
    QVBoxLayout *m_linkRows;
    QLabel *m_version;
    QLabel *m_versionDot;
    LinkLabel *m_credits;
    LinkLabel *m_allThemes;
    QLabel *m_themesDot;
    QPushButton *m_quick;
    RoundedPanel *m_errorBox;
    QLabel *m_error;
    RoundedPanel *m_noticeBox;
    QLabel *m_notice;
    QPushButton *m_connect;
    InlineConnectProgress *m_inline;
    QPointer<ZncCredentialsDialog> m_zncDialog;
};
