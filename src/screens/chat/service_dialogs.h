#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class FormField;
class QLabel;
class QPushButton;

// The network's self-service dialogs of the chat screen: the "Servicios" choice, the nick
// registration with the nick service, the status check's wait and its "Nick no registrado"
// answer, the vhost request and the channel registration form. Each checks its fields (on
// its action only) with the rules of ServiceRequests and tells its opener what to do.

// "Servicios": three rows; a row closes the dialog, then the opener acts.
class ServicesDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { registerNick, registerChannel, virtualHost };
    explicit ServicesDialog(QWidget *parent = nullptr);
    QPushButton *row(Choice choice) const;

Q_SIGNALS:
    void chosen(ServicesDialog::Choice choice);

private:
    QPushButton *m_rows[3];
};

// "Registro de Nick": nick (the nick in use at first), password and e-mail. «Aceptar» with valid
// fields asks the opener to send; the password leaves only through that signal.
class NickRegisterDialog : public QDialog
{
    Q_OBJECT
public:
    NickRegisterDialog(const QString &currentNick, QWidget *parent = nullptr);
    FormField *nickField() const { return m_nick; }
    FormField *passwordField() const { return m_password; }
    FormField *emailField() const { return m_email; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Checks the fields; when they pass, emits submitted (the opener sends and closes).
    void submit();

Q_SIGNALS:
    // The nick trimmed, the password as typed, the e-mail trimmed.
    void submitted(const QString &nick, const QString &password, const QString &email);

private:
    FormField *m_nick;
    FormField *m_password;
    FormField *m_email;
    QPushButton *m_cancel;
    QPushButton *m_accept;
};

// "Verificando registro del nick...": stays up while the nick service is asked; not closed by
// the user.
class ServiceProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServiceProgressDialog(QWidget *parent = nullptr);
    // The same wait with another text ("Iniciando videollamada...").
    ServiceProgressDialog(const QString &text, QWidget *parent);

protected:
    void reject() override {}
};

// "Nick no registrado": the status found; «Registrar Nick» closes it and asks for the nick
// registration.
class NickNotRegisteredDialog : public QDialog
{
    Q_OBJECT
public:
    NickNotRegisteredDialog(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    QPushButton *registerButton() const { return m_register; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void registerRequested();

private:
    QLabel *m_text;
    QPushButton *m_close;
    QPushButton *m_register;
};

// "Solicitar IP Virtual": the vhost and the nick (shown only). «Solicitar IP Virtual» with a
// valid vhost turns busy and asks the opener to send.
class VirtualHostDialog : public QDialog
{
    Q_OBJECT
public:
    VirtualHostDialog(const QString &nick, const QString &exampleHost, QWidget *parent = nullptr);
    FormField *hostField() const { return m_host; }
    FormField *nickField() const { return m_nick; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool busy() const { return m_busy; }
    void submit();
    // The request could not go: editable again.
    void setBusy(bool busy);

Q_SIGNALS:
    void submitted(const QString &vhost);

private:
    FormField *m_host;
    FormField *m_nick;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    bool m_busy = false;
};

// "Registro de Canal": the form whose values are only checked; a valid submit asks the opener
// to open the network's registration page (nothing typed here is sent anywhere).
class ChannelRegistrationDialog : public QDialog
{
    Q_OBJECT
public:
    ChannelRegistrationDialog(const QString &nick, QWidget *parent = nullptr);
    FormField *nameField() const { return m_name; }
    FormField *logoField() const { return m_logo; }
    FormField *descriptionField() const { return m_description; }
    FormField *emailField() const { return m_email; }
    FormField *webField() const { return m_web; }
    FormField *topicField() const { return m_topic; }
    FormField *nickField() const { return m_nick; }
    FormField *passwordField() const { return m_password; }
    FormField *answerField() const { return m_answer; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool submitting() const { return m_submitting; }
    // Validates every field; valid: submitting, and submitted is emitted.
    void submit();
    void setSubmitting(bool on);

Q_SIGNALS:
    void submitted();

private:
    FormField *m_name;
    FormField *m_logo;
    FormField *m_description;
    FormField *m_email;
    FormField *m_web;
    FormField *m_topic;
    FormField *m_nick;
    FormField *m_password;
    FormField *m_answer;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    bool m_submitting = false;
};
