#pragma once

#include "state/login/nick_registration.h"

#include <QDialog>

class FormField;
class QLabel;
class QPushButton;
class RoundedPanel;

// The login screen's "Registrar Nick": registers a nick on the network's web service before
// connecting. On success the login's nick field takes the nick and the dialog closes 2 s later.
class RegisterNickDialog : public QDialog
{
    Q_OBJECT
public:
    RegisterNickDialog(QNetworkAccessManager &network, QString base,
                       NickRegistrationTimings timings = {}, QWidget *parent = nullptr);

    NickRegistrationForm &form() { return *m_form; }
    FormField *nickField() const { return m_nick; }
    FormField *passwordField() const { return m_password; }
    FormField *emailField() const { return m_email; }
    QPushButton *registerButton() const { return m_register; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The error or success box's text, empty while none shows.
    QString messageText() const;

Q_SIGNALS:
    void registered(const QString &nick);

private:
    void sync();

    NickRegistrationForm *m_form;
    FormField *m_nick;
    FormField *m_password;
    FormField *m_email;
    RoundedPanel *m_box;
    QLabel *m_message;
    QPushButton *m_cancel;
    QPushButton *m_register;
    QWidget *m_spinner;
};
