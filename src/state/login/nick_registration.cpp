/*
 * Checks a nick sign-up locally, posts it to the web service and turns the answer into a success
 * or an error text for the dialog. submit runs the check and either publishes its message at once
 * or starts the send coroutine, which waits for the response, lets refusalOf judge it and, on
 * success, starts the timer behind closeRequested. m_loading, m_error and m_success are the shared
 * state, and changed tells the dialog to read them again.
 */
#include "state/login/nick_registration.h"

#include "services/web/nick_registration_api.h"
#include "state/app/app_start.h"

#include <QPointer>
#include <QRegularExpression>

namespace NickRegistration {

std::optional<QString> check(const QString &nickIn, const QString &passwordIn,
                             const QString &emailIn)
{
    // The rules see trimmed text, and submit trims the same way before sending, so what is checked
    // is what is posted.
    const QString nick = nickIn.trimmed();
    const QString password = passwordIn.trimmed();
    const QString email = emailIn.trimmed();
    static const QRegularExpression nickChars(QStringLiteral("^[a-zA-Z0-9_]+$"));
    static const QRegularExpression emailShape(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    if (nick.isEmpty() || password.isEmpty())
        return QStringLiteral("Completa nickname y contraseña.");
    // size() counts UTF-16 units; lengths 3 and 31 pass, 2 and 32 do not.
    if (nick.size() < 3 || nick.size() > 31)
        return QStringLiteral("El nick debe tener entre 3 y 31 caracteres.");
    if (!nickChars.match(nick).hasMatch())
        return QStringLiteral("El nick solo puede contener letras, números y guiones bajos.");
    if (password.size() < 5)
        return QStringLiteral("La contraseña debe tener al menos 5 caracteres.");
    // Case is ignored, so the password "LUNA_7" is refused for the nick "luna_7".
    if (password.compare(nick, Qt::CaseInsensitive) == 0)
        return QStringLiteral("La contraseña no puede ser igual al nick.");
    if (!email.isEmpty() && !emailShape.match(email).hasMatch())
        return QStringLiteral("Introduce un email válido.");
    return std::nullopt;
}

QString shownBody(const QString &body)
{
    return body.size() > 200 ? body.left(200) + QStringLiteral("...") : body;
}

std::optional<QString> refusalOf(const WebResponse &response)
{
    // Without a status there is no HTTP answer to read, so this test has to come before the
    // dereference below.
    if (!response.status)
        return QStringLiteral("Error de conexión: ") + response.error;
    const int status = *response.status;
    const QString body = QString::fromUtf8(response.body);
    // An error page must not read as a registration.
    if (status < 200 || status > 299) {
        if (body.trimmed().isEmpty())
            return QStringLiteral("Error de conexión: HTTP %1").arg(status);
        return shownBody(body);
    }
    const QString t = body.toLower();
    // A 2xx body with none of these words, even an empty one, counts as a registration.
    const bool success =
        t.contains(QLatin1String("success")) || t.contains(QLatin1String("registered")) ||
        t.contains(QLatin1String("registrado")) || t.contains(QLatin1String("confirm")) ||
        (!t.contains(QLatin1String("error")) && !t.contains(QLatin1String("already exists")));
    if (success)
        return std::nullopt;
    return shownBody(body);
}

QString successText(const QString &nick)
{
    return QStringLiteral("¡Nick \"%1\" registrado! Ahora puedes usarlo al conectar.").arg(nick);
}

} // namespace NickRegistration

NickRegistrationForm::NickRegistrationForm(QNetworkAccessManager &network, QString base,
                                           NickRegistrationTimings timings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_base(std::move(base))
    , m_timings(timings)
{
    m_close.setSingleShot(true);
    connect(&m_close, &QTimer::timeout, this, &NickRegistrationForm::closeRequested);
}

void NickRegistrationForm::submit(const QString &nick, const QString &password,
                                  const QString &email)
{
    if (m_loading)
        return;
    if (const std::optional<QString> problem = NickRegistration::check(nick, password, email)) {
        m_error = problem;
        m_success.reset();
        Q_EMIT changed();
        return;
    }
    // A QCoro task runs at once up to its first suspension, so m_loading is already true when this
    // returns and a second submit is turned away above.
    StartUp::runDetached(send(nick.trimmed(), password.trimmed(), email.trimmed()),
                         QStringLiteral("NickRegistration"));
}

// The texts are taken by value because the coroutine goes on after the caller's strings are gone.
QCoro::Task<> NickRegistrationForm::send(QString nick, QString password, QString email)
{
    // The form can be destroyed while the request runs; the pointer then reads null and no member
    // is touched after the wait.
    const QPointer<NickRegistrationForm> self(this);
    m_loading = true;
    m_error.reset();
    m_success.reset();
    Q_EMIT changed();
    QCoro::Task<WebResponse> posting = NickRegistrationApi::submit(
        m_network, m_base, nick, password, email, m_timings.requestTimeoutMs);
    const WebResponse response = co_await std::move(posting);
    if (!self)
        co_return;
    m_loading = false;
    if (const std::optional<QString> refusal = NickRegistration::refusalOf(response)) {
        m_error = refusal;
        Q_EMIT changed();
        co_return;
    }
    m_success = NickRegistration::successText(nick);
    Q_EMIT changed();
    Q_EMIT registered(nick);
    m_close.start(m_timings.closeDelayMs);
}
