#pragma once

#include <QString>
#include <optional>

class IRCService;

struct ServiceRequestTimings
{
    // Between the vhost request to the host service and the same to the second one.
    int secondVhostRequestDelayMs = 500;
};

// The network's self-service requests from the chat: registering the nick in use with the
// nick service, asking the host services for a vhost, and the checks of the channel
// registration form. The rules return the message to show, or none when the field is valid.
namespace ServiceRequests {

// ---- "Registro de Nick" ----
std::optional<QString> validateNick(const QString &nick);
// The service splits its command into words: a password with white space would register
// only its first word.
std::optional<QString> validatePassword(const QString &password);
std::optional<QString> validateEmail(const QString &email);
// "Registrando nick "<nick>" en NickServ..."
QString registeringText(const QString &nick);
// "REGISTER <password> <email>" to the nick service, never shown or kept; false when it was
// not written (offline).
bool sendNickRegistration(IRCService &irc, const QString &password, const QString &email);

// ---- The status check before a vhost or a channel ----
enum class Purpose { virtualHost, channel };
// Only a registered and identified nick (status 3) may go on.
inline bool statusAllows(std::optional<int> status)
{
    return status == 3;
}
QString notConnectedText();
QString checkingText();
// "Tu nick "<nick>" no está registrado (status: <n or desconocido>). Debes ..." and the two
// status lines.
QString nickNotRegisteredText(const QString &nick, std::optional<int> status, Purpose purpose);

// ---- "Solicitar IP Virtual" ----
std::optional<QString> validateVirtualHost(const QString &text);
// The example host under the network's domain.
QString exampleVirtualHost(const QString &networkDomain);
// "Solicitando IP virtual "<vhost>" a IpVirtual..."
QString requestingVirtualHostText(const QString &vhost);
// "REQUEST <vhost>" (trimmed) to the host service now and to the second one a little later,
// the second even when the dialog is gone (it ends with the service). False when the first
// line was not written.
bool requestVirtualHost(IRCService &irc, const QString &vhost, ServiceRequestTimings timings = {});

// ---- "Registro de Canal" ----
std::optional<QString> validateChannelName(const QString &name);
std::optional<QString> validateDescription(const QString &text);
std::optional<QString> validateChannelEmail(const QString &email);
std::optional<QString> validateRequiredPassword(const QString &password);
std::optional<QString> validateAntispamAnswer(const QString &answer);
QString formOpenedText();
QString formNotOpenedText();

// PRIVMSG <service> :<text> through the send path; false when not written. The service
// nick must be one word and the text one line.
bool sendServicePrivmsg(IRCService &irc, const QString &serviceNick, const QString &text);

} // namespace ServiceRequests
