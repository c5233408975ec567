#pragma once

#include "state/moderation/operator_feedback.h"

#include <QDialog>

class IRCService;
class QLabel;
class QLineEdit;
class QPushButton;

// "Autenticarse como IRCop": the operator nick (the own nick at first) and password, sent as
// OPER. Whether the user already is an operator is read once, when it opens. The notice of a
// sent OPER goes to the opener, since the dialog closes; a refusal shows over the dialog.
class OperatorLoginDialog : public QDialog
{
    Q_OBJECT
public:
    OperatorLoginDialog(IRCService &irc, const QString &nick, QWidget *parent = nullptr);

    QLineEdit *nickField() const { return m_nick; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *submitButton() const { return m_submit; }
    // The green "Ya estás autenticado como operador IRC" box, or null.
    QLabel *alreadyAuthenticatedBox() const { return m_already; }

Q_SIGNALS:
    void sent(const OperatorNotice &notice);

private:
    void submit();

    IRCService &m_irc;
    QLineEdit *m_nick;
    QLineEdit *m_password;
    QPushButton *m_submit;
    QLabel *m_already = nullptr;
};
