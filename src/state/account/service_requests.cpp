/*
 * Checks the fields of the registration and vhost forms and sends the resulting commands to the
 * network's services. Each validator returns the message of the first rule that fails, so the
 * order of its tests decides what the user reads. The two request functions run the validators
 * again and write nothing if one objects. Both send through sendServicePrivmsg, which checks the
 * recipient and hands the line to the IRC service.
 */
#include "state/account/service_requests.h"

#include "services/irc/irc_service.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace ServiceRequests {

namespace {

// Counts tabs and line breaks as well as spaces.
bool hasWhiteSpace(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Shared by the nick dialog and the channel form: letters, digits, "_", "-" and "." before
// the "@", dotted words after it, a last word of 2 to 4.
bool isEmailShape(const QString &text)
{
    // The part after the "@" needs at least one dot, and the bounded last word refuses longer
    // endings such as ".museum". Spaces around the address fail too, so callers that accept them
    // must trim first.
    static const QRegularExpression re(
        QStringLiteral("^[\\w\\-\\.]+@([\\w\\-]+\\.)+[\\w\\-]{2,4}$"));
    return re.match(text).hasMatch();
}

} // namespace

std::optional<QString> validateNick(const QString &nick)
{
    const QString t = nick.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Por favor ingresa un nick");
    if (t.contains(u' '))
        return QStringLiteral("El nick no puede contener espacios");
    if (nick.size() < 3)
        return QStringLiteral("El nick debe tener al menos 3 caracteres");
    return std::nullopt;
}

std::optional<QString> validatePassword(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("Por favor ingresa una contraseña");
    // The password is not trimmed, so a space at either end is refused as well. This comes before
    // the length test: "a b" is told about its space, not its size.
    if (hasWhiteSpace(password))
        return QStringLiteral("La contraseña no puede contener espacios");
    if (password.size() < 6)
        return QStringLiteral("La contraseña debe tener al menos 6 caracteres");
    return std::nullopt;
}

std::optional<QString> validateEmail(const QString &email)
{
    if (email.trimmed().isEmpty())
        return QStringLiteral("Por favor ingresa un email");
    if (!isEmailShape(email))
        return QStringLiteral("Por favor ingresa un email válido");
    return std::nullopt;
}

QString registeringText(const QString &nick)
{
    return QStringLiteral("Registrando nick \"%1\" en NickServ...").arg(nick);
}

bool sendNickRegistration(IRCService &irc, const QString &password, const QString &email)
{
    // The rules above keep both to one word each.
    const QString address = email.trimmed();
    // A validator that returns a message makes the condition true, so either objection stops the
    // command before it is built.
    if (validatePassword(password) || validateEmail(address))
        return false;
    // The order is fixed, password and then address, with the single spaces as the only
    // separators.
    return sendServicePrivmsg(irc, irc.network().nickServNick,
                              QStringLiteral("REGISTER ") + password + u' ' + address);
}

QString notConnectedText()
{
    return QStringLiteral("No estás conectado. Por favor, conéctate primero.");
}

QString checkingText()
{
    return QStringLiteral("Verificando registro del nick...");
}

QString nickNotRegisteredText(const QString &nick, std::optional<int> status, Purpose purpose)
{
    const QString goal = purpose == Purpose::channel ? QStringLiteral("registrar un canal")
                                                     : QStringLiteral("solicitar una IP virtual");
    // One arg() call with all three texts replaces the markers in a single pass, so a "%2" inside
    // the nick would stay as typed.
    return QStringLiteral("Tu nick \"%1\" no está registrado (status: %2). Debes registrar tu "
                          "nick primero antes de poder %3.\n\nStatus 3 = Registrado\n"
                          "Status 0 = No registrado")
        .arg(nick, status ? QString::number(*status) : QStringLiteral("desconocido"), goal);
}

std::optional<QString> validateVirtualHost(const QString &text)
{
    // The first and last characters must be letters or digits, which takes two characters at
    // least. So "a" gets the format message, and only two-character hosts such as "ab" reach the
    // length message below.
    static const QRegularExpression re(
        QStringLiteral("^[a-zA-Z0-9][a-zA-Z0-9\\-\\.]*[a-zA-Z0-9]$"));
    if (text.isEmpty())
        return QStringLiteral("El vhost es requerido");
    if (!re.match(text).hasMatch())
        return QStringLiteral("Formato de host inválido");
    if (text.size() < 3)
        return QStringLiteral("El vhost debe tener al menos 3 caracteres");
    return std::nullopt;
}

QString exampleVirtualHost(const QString &networkDomain)
{
    return QStringLiteral("minick.") + networkDomain;
}

QString requestingVirtualHostText(const QString &vhost)
{
    return QStringLiteral("Solicitando IP virtual \"%1\" a IpVirtual...").arg(vhost);
}

bool requestVirtualHost(IRCService &irc, const QString &vhost, ServiceRequestTimings timings)
{
    // Trimmed before the check, since the pattern refuses spaces.
    const QString host = vhost.trimmed();
    if (validateVirtualHost(host))
        return false;
    const QString text = QStringLiteral("REQUEST ") + host;
    // If the first line is not written, the second is never scheduled.
    if (!sendServicePrivmsg(irc, irc.network().hostServNick, text))
        return false;
    const QPointer<IRCService> service(&irc);
    // The service is the timer's context object, so the call is dropped if the service is
    // destroyed first. The text is captured by copy because this function has returned by then,
    // and the second recipient is read only when the timer fires.
    QTimer::singleShot(timings.secondVhostRequestDelayMs, &irc, [service, text] {
        if (service)
            sendServicePrivmsg(*service, service->network().vhostServiceNick, text);
    });
    // Tells only that the first line was written; the result of the delayed one is not reported.
    return true;
}

std::optional<QString> validateChannelName(const QString &name)
{
    // Tested last, so the more specific messages come first: "ab" lacks the "#", "#a" is too
    // short, and "#a b" fails here. A second "#" is refused too.
    static const QRegularExpression re(QStringLiteral("^#[a-zA-Z0-9\\[\\]\\-_]+$"));
    if (name.isEmpty())
        return QStringLiteral("El nombre del canal es requerido");
    if (!name.startsWith(u'#'))
        return QStringLiteral("El canal debe comenzar con #");
    if (name.size() < 3)
        return QStringLiteral("El canal debe tener al menos 3 caracteres");
    if (!re.match(name).hasMatch())
        return QStringLiteral("Solo se permiten letras, números, [], - y _");
    return std::nullopt;
}

std::optional<QString> validateDescription(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("La descripción es requerida");
    return std::nullopt;
}

std::optional<QString> validateChannelEmail(const QString &email)
{
    // Not trimmed, unlike validateEmail: a field of spaces only is reported as invalid, not as
    // missing.
    if (email.isEmpty())
        return QStringLiteral("El email es requerido");
    if (!isEmailShape(email))
        return QStringLiteral("Email inválido");
    return std::nullopt;
}

std::optional<QString> validateRequiredPassword(const QString &password)
{
    // Only presence counts here; the length and white space rules of validatePassword do not
    // apply.
    if (password.isEmpty())
        return QStringLiteral("La contraseña es requerida");
    return std::nullopt;
}

std::optional<QString> validateAntispamAnswer(const QString &answer)
{
    if (answer.isEmpty())
        return QStringLiteral("La respuesta es requerida");
    // Compared as text, not as a number: " 7 " is accepted, "07" is not.
    if (answer.trimmed() != QLatin1String("7"))
        return QStringLiteral("Respuesta incorrecta");
    return std::nullopt;
}

QString formOpenedText()
{
    return QStringLiteral(
        "Formulario abierto en el navegador. Por favor, completa el registro allí.");
}

QString formNotOpenedText()
{
    return QStringLiteral("No se pudo abrir el formulario web");
}

bool sendServicePrivmsg(IRCService &irc, const QString &serviceNick, const QString &text)
{
    const QString service = serviceNick.trimmed();
    // White space would split the recipient into several parameters, a leading "#" would address a
    // channel, and a leading ":" would make the rest of the line one parameter.
    if (service.isEmpty() || hasWhiteSpace(service) || service.startsWith(u'#') ||
        service.startsWith(u':'))
        return false;
    // The colon before the text marks the last IRC parameter, which lets it hold spaces.
    return irc.sendRaw(QStringLiteral("PRIVMSG ") + service + QStringLiteral(" :") + text);
}

} // namespace ServiceRequests
