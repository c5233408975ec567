/*
 * Declares the login window's widget, which switches a stack of pages between the login form and a
 * full-screen connecting view. The form's widgets start as null pointers, and the getters that
 * hand them out go through form() instead of the bare members, so asking for one can bring the
 * form into being. What the user sees is kept in a LoginScreenState, reached through state(), and
 * loggedIn() announces the end of the login.
 */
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
    // Defined in the source file, so the members are destroyed where the types that are only
    // forward-declared here can be complete.
    ~LoginScreen() override;

    LoginScreenState &state() { return *m_state; }

    // Layout classes of the window size.
    bool isNarrow() const;
    bool isCompactHeight() const;
    // Goes through form(), so even this question can build the form.
    bool cardStandsAlone() const { return form().m_cardAlone; }

    // Parts, for tests. The form is built when first shown or asked for.
    QPushButton *modeButton(int index) const { return form().m_modeButtons[index]; }
    QLineEdit *nickField() const { return form().m_nick; }
    QAction *diceAction() const { return form().m_dice; }
    QLineEdit *passwordField() const { return form().m_password; }
    QAction *revealAction() const { return form().m_reveal; }
    QWidget *passwordRow() const { return form().m_passwordRow; }
    LoginChannelField *channelField() const { return form().m_channel; }
    QLineEdit *hostField() const { return form().m_host; }
    QLineEdit *portField() const { return form().m_port; }
    QPushButton *moreOptionsButton() const { return form().m_moreButton; }
    QWidget *moreOptions() const { return form().m_more; }
    // index runs from 0 to 2 and is not checked here, as with modeButton().
    QPushButton *genderButton(int index) const { return form().m_genderButtons[index]; }
    ToggleSwitch *reconnectSwitch() const { return form().m_reconnect; }
    ToggleSwitch *simpleModeSwitch() const { return form().m_simple; }
    QList<ThemeSwatch *> swatches() const { return form().m_swatches; }
    QPushButton *connectButton() const { return form().m_connect; }
    InlineConnectProgress *inlineProgress() const { return form().m_inline; }
    // Reads the member itself, not form(): asking for the connecting view leaves an unbuilt form
    // unbuilt.
    FullScreenConnectingView *fullScreenView() const { return m_fullView; }
    QLabel *errorLabel() const { return form().m_error; }
    // No inline body, unlike its neighbours: turning a RoundedPanel pointer into a QWidget pointer
    // needs the full class, which this header only forward-declares.
    QWidget *errorBox() const;
    QLabel *noticeLabel() const { return form().m_notice; }
    LinkLabel *creditsLink() const { return form().m_credits; }
    LinkLabel *allThemesLink() const { return form().m_allThemes; }
    QPushButton *quickConnectButton() const { return form().m_quick; }
    QLabel *versionLabel() const { return form().m_version; }
    bool showsFullScreenView() const;
    // The bouncer dialog while it is open.
    ZncCredentialsDialog *zncDialog() const;
    // "Registrarse": the nick registration web form.
    RegisterNickDialog *openNickRegistration();
    // Only stores the timings. RegisterNickDialog takes its own copy when it is constructed, so
    // set them before openNickRegistration(); a dialog already open keeps the old ones.
    void setNickRegistrationTimings(NickRegistrationTimings t) { m_registrationTimings = t; }

Q_SIGNALS:
    // Registered: the chat screen takes over.
    void loggedIn();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The start-up shows the full-screen connecting view: the form waits until it is needed.
    const LoginScreen &form() const;
    void buildForm();
    void syncForm();
    void layoutForm();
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
    // Starts false, with the form's pointers below still null. Resize and paint events can come
    // before the form exists, so code reached from them must not follow those pointers unchecked.
    bool m_formBuilt = false;

    // This pointer and the next two have no initialiser, unlike the form's pointers, so the
    // constructor has to set them before anything reads them.
    QStackedWidget *m_pages;
    FullScreenConnectingView *m_fullView;
    QWidget *m_formPage;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_formArea = nullptr;
    QHBoxLayout *m_formRow = nullptr;
    RoundedPanel *m_card = nullptr;
    QWidget *m_banner = nullptr;
    QPushButton *m_modeButtons[3] = {};
    QLineEdit *m_nick = nullptr;
    QAction *m_dice = nullptr;
    QWidget *m_passwordRow = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_reveal = nullptr;
    LoginChannelField *m_channel = nullptr;
    RoundedPanel *m_simpleRow = nullptr;
    ToggleSwitch *m_simple = nullptr;
    QPushButton *m_moreButton = nullptr;
    QWidget *m_more = nullptr;
    QPushButton *m_genderButtons[3] = {};
    ToggleSwitch *m_reconnect = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QList<ThemeSwatch *> m_swatches;
    QWidget *m_bottomBar = nullptr;
    QVBoxLayout *m_linkRows = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_versionDot = nullptr;
    LinkLabel *m_credits = nullptr;
    LinkLabel *m_allThemes = nullptr;
    QLabel *m_themesDot = nullptr;
    QPushButton *m_quick = nullptr;
    RoundedPanel *m_errorBox = nullptr;
    QLabel *m_error = nullptr;
    RoundedPanel *m_noticeBox = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_connect = nullptr;
    InlineConnectProgress *m_inline = nullptr;
    // A QPointer turns null by itself when the dialog is destroyed, so a deleted dialog leaves no
    // dangling pointer here.
    QPointer<ZncCredentialsDialog> m_zncDialog;
};
