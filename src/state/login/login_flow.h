#pragma once

#include "models/network_config.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IRCService;

// One server the connect flow tries.
struct ServerCandidate
{
    QString host;
    int port = 0;
    bool tls = true;

    bool operator==(const ServerCandidate &) const = default;
};

// What the login connect flow decides: texts, candidates, channel
// forms.
namespace LoginFlow {

inline constexpr int kStepCount = 5;

// "Abriendo conexión segura..." ... "Preparando interfaz...", "Listo" above 4.
QString connectStepText(int step);
// (step + 1) / 5, at most 1.
double progressValue(int step);

// The user's text for a failed connect, by what the error says.
QString classifyError(const QString &error);

// The port field: an integer, 6697 when it does not read as one.
int parsePort(const QString &text);

// The typed server first, then (without a bouncer login) the primary and the second server
// on the TLS port; a host:port is tried once.
QList<ServerCandidate> candidates(const QString &host, int port, bool bouncer,
                                  const NetworkConfig &network);

// The form's channel as it is joined: trimmed, one leading ":" dropped, a run of "#" made
// one, "#" in front, lower case.
QString normalizeLoginChannel(const QString &channel);
// The auto-join list as the service keeps it: trimmed, entries not starting with "#"
// dropped, normalised, repeats dropped, order kept.
QStringList normalizeAutoJoinList(const QStringList &channels);
// Stores the channels joined after each registration (and the identify password when one is
// given) on the service.
void configureAutoJoin(IRCService &service, const QStringList &channels,
                       const std::optional<QString> &identifyPassword);

// The gender symbol for a letter: "♂" for "M", "♀" for "F", "⚧" for any other.
QString genderSymbol(const QString &letter);

// Refusal texts of the checks.
QString missingPasswordText();
QString invalidNickText();
QString incompleteText();
QString radioFailureText();
// The server refused the password of a registered login; the session goes on unidentified.
QString passwordRefusedText(const QString &nick);
inline constexpr const char *kZncJoinedText =
    "🔐 Conectado via ZNC - Tus buffers serán sincronizados";

// The nick a login keeps for the next one: `wanted` when `given` is only the alternative that
// the server's "nick in use" led to (`wanted` and a number, or an underscore), else `given`.
// Kept, an alternative would grow by one more digit at every later login.
QString keptNick(const QString &given, const QString &wanted);

} // namespace LoginFlow
