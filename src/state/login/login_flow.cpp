#include "state/login/login_flow.h"

#include "models/server_profile.h"
#include "services/irc/irc_service.h"

#include <QSet>

#include <QRegularExpression>

namespace LoginFlow {

QString connectStepText(int step)
{
    switch (step) {
    case 0:
        return QStringLiteral("Abriendo conexión segura...");
    case 1:
        return QStringLiteral("Negociando capacidades...");
    case 2:
        return QStringLiteral("Registrando en la red...");
    case 3:
        return QStringLiteral("Entrando al canal...");
    case 4:
        return QStringLiteral("Preparando interfaz...");
    default:
        break;
    }
    return step < 0 ? connectStepText(0) : QStringLiteral("Listo");
}

double progressValue(int step)
{
    return qBound(0.0, (step + 1) / double(kStepCount), 1.0);
}

QString classifyError(const QString &error)
{
    if (error.contains(QLatin1String("SocketException")) ||
        error.contains(QLatin1String("Connection refused")))
        return QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto.");
    if (error.contains(QLatin1String("TimeoutException")) || error.contains(QLatin1String("001")))
        return QStringLiteral("Tiempo de espera agotado. El servidor no completó el registro.");
    if (error.contains(QLatin1String("TlsException")) || error.contains(QLatin1String("SSL")))
        return QStringLiteral("Error SSL/TLS. Verifica que el servidor soporte conexiones seguras "
                              "en el puerto 6697.");
    return QStringLiteral("Error de conexión: %1").arg(error);
}

int parsePort(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // A number outside the port range is no port: cut to 16 bits it would reach another one.
    return ok && port > 0 && port <= 65535 ? port : 6697;
}

QList<ServerCandidate> candidates(const QString &host, int port, bool bouncer,
                                  const NetworkConfig &network)
{
    QList<ServerCandidate> all{{host, port, ServerProfiles::usesTls(port, network)}};
    if (!bouncer) {
        all.append({network.primaryServer, network.tlsPort, true});
        all.append({network.secondServer, network.tlsPort, true});
    }
    QList<ServerCandidate> out;
    QSet<QString> seen;
    for (const ServerCandidate &c : std::as_const(all)) {
        const QString key = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(c);
    }
    return out;
}

QString normalizeLoginChannel(const QString &channel)
{
    QString c = channel.trimmed();
    if (c.startsWith(u':'))
        c = c.mid(1).trimmed();
    while (c.startsWith(QLatin1String("##")))
        c.remove(0, 1);
    if (!c.startsWith(u'#'))
        c.prepend(u'#');
    return c.toLower();
}

QStringList normalizeAutoJoinList(const QStringList &channels)
{
    QStringList out;
    for (const QString &entry : channels) {
        const QString t = entry.trimmed();
        if (t.isEmpty() || !t.startsWith(u'#'))
            continue;
        const QString n = IRCService::normalizeChannel(t);
        if (!out.contains(n))
            out.append(n);
    }
    return out;
}

void configureAutoJoin(IRCService &service, const QStringList &channels,
                       const std::optional<QString> &identifyPassword)
{
    service.autoJoinChannelsSet = true;
    if (identifyPassword && !identifyPassword->trimmed().isEmpty())
        service.setIdentifyPassword(*identifyPassword);
    service.autoJoinChannels = normalizeAutoJoinList(channels);
}

QString genderSymbol(const QString &letter)
{
    if (letter == QLatin1String("M"))
        return QStringLiteral("♂");
    if (letter == QLatin1String("F"))
        return QStringLiteral("♀");
    return QStringLiteral("⚧");
}

QString passwordRefusedText(const QString &nick)
{
    return QStringLiteral("El servidor rechazó la contraseña de %1: estás conectado sin "
                          "identificar y la contraseña no se ha guardado.")
        .arg(nick);
}

QString missingPasswordText()
{
    return QStringLiteral("Introduce tu contraseña para conectar como usuario registrado.");
}

QString invalidNickText()
{
    return QStringLiteral("El nick no puede contener ñ, acentos, emojis ni otros caracteres "
                          "especiales. Solo se permiten letras (a-z, A-Z), números y los "
                          "caracteres _ - [ ] \\ ` ^ { } |");
}

QString incompleteText()
{
    return QStringLiteral("Por favor completa todos los campos");
}

QString radioFailureText()
{
    return QStringLiteral(
        "No se pudo conectar. Revisa tu conexión a internet y vuelve a abrir la app.");
}

QString keptNick(const QString &given, const QString &wanted)
{
    if (wanted.isEmpty() || given.size() <= wanted.size() ||
        !given.startsWith(wanted, Qt::CaseInsensitive))
        return given.isEmpty() ? wanted : given;
    static const QRegularExpression alternative(QStringLiteral("^(?:[1-9]|10|_)$"));
    return alternative.match(given.mid(wanted.size())).hasMatch() ? wanted : given;
}

} // namespace LoginFlow
