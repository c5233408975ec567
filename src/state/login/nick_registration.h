#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
struct WebResponse;

struct NickRegistrationTimings
{
    int requestTimeoutMs = 15000;
    // How long the success stays on screen before the dialog closes.
    int closeDelayMs = 2000;
};

// Registering a nick on the network's web service from the login screen, before connecting.
namespace NickRegistration {

// The first rule the trimmed fields break, as the dialog shows it; none when all pass.
std::optional<QString> check(const QString &nick, const QString &password, const QString &email);

// What the service's answer means: none for a registration, else the text to show. Only a 2xx
// answer is read for success words; any other status is a refusal with its body.
std::optional<QString> refusalOf(const WebResponse &response);

// "¡Nick "<nick>" registrado! Ahora puedes usarlo al conectar."
QString successText(const QString &nick);

// A body shown as received, cut to 200 characters and "...".
QString shownBody(const QString &body);

} // namespace NickRegistration

// The "Registrar Nick" dialog's state: busy while the request runs, then a success or an
// error. The dialog owns it; a request still running when it goes is dropped.
class NickRegistrationForm : public QObject
{
    Q_OBJECT
public:
    NickRegistrationForm(QNetworkAccessManager &network, QString base,
                         NickRegistrationTimings timings = {}, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> success() const { return m_success; }

    // "Registrar": nothing while a request runs.
    void submit(const QString &nick, const QString &password, const QString &email);

Q_SIGNALS:
    void changed();
    // The nick was registered: the login's nick field takes it.
    void registered(const QString &nick);
    // closeDelayMs after a success.
    void closeRequested();

private:
    QCoro::Task<> send(QString nick, QString password, QString email);

    QNetworkAccessManager &m_network;
    QString m_base;
    NickRegistrationTimings m_timings;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_success;
    QTimer m_close;
};
