#pragma once

#include "state/web/error_report.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

// "Reportar un error": the installation's facts, a severity, what failed, whether it happens
// always, the steps and a contact address; "Enviar reporte" checks the fields and posts the
// report to the network's web API. Success closes it (sent() carries the notice's text); a
// failure shows above the button and keeps everything for another try.
class ErrorReportDialog : public QDialog
{
    Q_OBJECT
public:
    // nick: the nick when the form opened, sent when currentNick() then gives none.
    ErrorReportDialog(QNetworkAccessManager &network, QString webApiBase,
                      std::function<QString()> currentNick, QString nick,
                      QWidget *parent = nullptr);

    const ErrorReportFields &fields() const { return m_fields; }
    bool sending() const { return m_sending; }
    void submit();

    // Parts, for tests.
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *stepsField() const { return m_steps; }
    QLineEdit *emailField() const { return m_email; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *severityButton(const QString &value) const;
    QPushButton *reproducibleButton(const QString &value) const;
    QString errorText() const;
    QString descriptionProblem() const;
    QString emailProblem() const;
    // "Plataforma", "Versión", "Dispositivo", "Sistema" as shown.
    QStringList infoRows() const;

Q_SIGNALS:
    void sent(const QString &message);

private:
    QCoro::Task<> send();
    void showInfo();
    void setSending(bool on);
    void setError(const QString &text);

    QNetworkAccessManager &m_network;
    QString m_base;
    std::function<QString()> m_currentNick;
    QString m_nick;
    ErrorReportFields m_fields;
    bool m_sending = false;

    QList<QLabel *> m_info;
    QButtonGroup *m_severity;
    QButtonGroup *m_reproducible;
    QPlainTextEdit *m_description;
    QLabel *m_descriptionProblem;
    QPlainTextEdit *m_steps;
    QLineEdit *m_email;
    QLabel *m_emailProblem;
    QScrollArea *m_scroll;
    QWidget *m_errorBox;
    QLabel *m_error;
    QPushButton *m_send;
};
