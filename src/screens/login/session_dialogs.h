#pragma once

#include "models/server_profile.h"
#include "state/login/login_identify.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

class LoginSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Identificar Nick": the password form, the wait for the nick service, success and failure,
// as the NickIdentifyFlow says. The chat screen keeps the flow; each opening makes a dialog.
class NickIdentifyDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the flow; a dialog is made only when the flow was not already open (else null).
    static NickIdentifyDialog *open(NickIdentifyFlow &flow, QWidget *parent);

    NickIdentifyDialog(NickIdentifyFlow &flow, QWidget *parent = nullptr);
    ~NickIdentifyDialog() override;

    QLineEdit *passwordField() const { return m_password; }
    QPushButton *identifyButton() const { return m_identify; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *continueButton() const { return m_continue; }
    QLabel *fieldError() const { return m_fieldError; }
    QString bodyText() const;

private:
    void submit();
    void sync();

    NickIdentifyFlow &m_flow;
    // The flow may go first (its owner's members go before its child widgets).
    QPointer<NickIdentifyFlow> m_flowAlive;
    QLabel *m_icon;
    QStackedWidget *m_pages;
    QLabel *m_formText;
    QLineEdit *m_password;
    QLabel *m_fieldError;
    QLabel *m_waitingText;
    QLabel *m_identifiedTitle;
    QLabel *m_identifiedText;
    QLabel *m_failedText;
    QLabel *m_waitingFoot;
    QPushButton *m_cancel;
    QPushButton *m_identify;
    QPushButton *m_continue;
};

// "Cambiar de servidor / red": every server profile; "Cambiar y reconectar" switches.
class ServerSwitchDialog : public QDialog
{
    Q_OBJECT
public:
    ServerSwitchDialog(LoginSession &session, QWidget *parent = nullptr);
    QComboBox *profiles() const { return m_profiles; }
    QPushButton *switchButton() const { return m_switch; }
    QPushButton *cancelButton() const { return m_cancel; }
    std::optional<ServerProfile> selected() const;

private:
    LoginSession &m_session;
    QList<ServerProfile> m_list;
    QComboBox *m_profiles;
    QPushButton *m_switch;
    QPushButton *m_cancel;
};

// "¿Salir de la aplicación?": «Salir» logs out and ends the app.
class ExitConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    // quit: how the app ends (QCoreApplication::quit when unset).
    ExitConfirmDialog(LoginSession &session, std::function<void()> quit = {},
                      QWidget *parent = nullptr);
    QPushButton *exitButton() const { return m_exit; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Adds that the text typed and not sent would be lost.
    void showUnsentNote();
    QLabel *unsentNote() const { return m_note; }

private:
    QPushButton *m_exit;
    QPushButton *m_cancel;
    QLabel *m_note;
};
