/*
 * Describes the IRC operator's commands as data and sends them. A list built once holds the form
 * fields of each command; the run function checks typed values against one entry, calls the
 * matching service method and returns what to show: a failure, a results title or a short notice.
 * The menu uses the same names and leads to those forms, or to a second run function for requests
 * without fields. The name ties the parts together, so a new form command needs its entry, its
 * branch and its menu line.
 */
#include "state/moderation/operator_commands.h"

#include "services/irc/irc_service.h"
#include "services/irc/server_info_result.h"

#include <QUrl>

namespace {

using F = OperatorField;
using C = OperatorColour;

// Label, hint and the required flag go in by position, so their order must follow OperatorField's.
// The flag is what runOperatorCommand tests before it sends.
F required(const QString &label, const QString &hint = {})
{
    return F{label, hint, true};
}
// A blank value passes runOperatorCommand's check and reaches its branch as an empty string, which
// is why the branches hand such values to presentText first.
F optional(const QString &label, const QString &hint = {})
{
    return F{label, hint, false};
}
F channel()
{
    F f = required(QStringLiteral("Canal"), QStringLiteral("#canal"));
    f.kind = F::Kind::channel;
    return f;
}
F message()
{
    F f = required(QStringLiteral("Mensaje"));
    f.lines = 3;
    return f;
}
F reason()
{
    return optional(QStringLiteral("Razón (opcional)"));
}
F duration()
{
    return optional(QStringLiteral("Duración (opcional)"), QStringLiteral("1d, 2h, 30m"));
}

// The order of the fields is a contract with runOperatorCommand, which reads them by index.
// GLINE's mask, duration and reason arrive there as v[0], v[1] and v[2]; swapping two fields here
// without changing the branch would send the reason as a duration and still compile.
QList<OperatorCommandSpec> buildSpecs()
{
    const QString maskHint = QStringLiteral("*@host.ejemplo.com o 192.168.1.1");
    QList<OperatorCommandSpec> s;
    s.append({QStringLiteral("KILL"),
              QStringLiteral("KILL - Desconectar Usuario"),
              {required(QStringLiteral("Nick")), reason()},
              C::red});
    s.append({QStringLiteral("GLINE"),
              QStringLiteral("GLINE - Prohibir Globalmente"),
              {required(QStringLiteral("Usuario@host o IP"), maskHint), duration(), reason()},
              C::red});
    s.append({QStringLiteral("KLINE"),
              QStringLiteral("KLINE - Prohibir Localmente"),
              {required(QStringLiteral("Usuario@host o IP"), maskHint), duration(), reason()},
              C::orange});
    s.append({QStringLiteral("ZLINE"),
              QStringLiteral("ZLINE - Banear IP"),
              {required(QStringLiteral("IP"), QStringLiteral("192.168.1.1")), duration(), reason()},
              C::red});
    s.append({QStringLiteral("SHUN"),
              QStringLiteral("SHUN - Silenciar Usuario"),
              {required(QStringLiteral("Usuario@host"), QStringLiteral("*@host.ejemplo.com")),
               duration(), reason()},
              C::purple});
    s.append({QStringLiteral("SAJOIN"),
              QStringLiteral("SAJOIN - Forzar Unirse a Canal"),
              {required(QStringLiteral("Nick")), channel()},
              C::blue});
    s.append({QStringLiteral("SAPART"),
              QStringLiteral("SAPART - Forzar Salir de Canal"),
              {required(QStringLiteral("Nick")), channel()},
              C::orange,
              true});
    // The channel comes first here, at index 0, while SAJOIN and SAPART have the nick at 0 and the
    // channel at 1.
    s.append({QStringLiteral("SAMODE"),
              QStringLiteral("SAMODE - Cambiar Modos de Canal"),
              {channel(), required(QStringLiteral("Modos"), QStringLiteral("+o, -m, etc.")),
               optional(QStringLiteral("Target (opcional)"), QStringLiteral("nick o parámetro"))},
              C::teal,
              true});
    s.append({QStringLiteral("SVSNICK"),
              QStringLiteral("SVSNICK - Cambiar Nick"),
              {required(QStringLiteral("Nick actual")), required(QStringLiteral("Nuevo nick"))},
              C::purple,
              true});
    s.append({QStringLiteral("SAPRIVMSG"),
              QStringLiteral("SAPRIVMSG - Mensaje Privado como Servicio"),
              {required(QStringLiteral("Nick")), message()},
              C::blue,
              true});
    // The false is written out to reach the next value, the results title. With a title
    // runOperatorCommand returns it in place of a notice, so SQUIT, RESTART, DIE, CONNECT, STATS
    // and TRACE set no notice in their branches.
    s.append({QStringLiteral("SQUIT"),
              QStringLiteral("SQUIT - Desconectar Servidor"),
              {required(QStringLiteral("Servidor")), reason()},
              C::red,
              false,
              QStringLiteral("Desconexión de Servidor")});
    s.append({QStringLiteral("RESTART"),
              QStringLiteral("RESTART - Reiniciar Servidor"),
              {reason()},
              C::orange,
              false,
              QStringLiteral("Reinicio de Servidor"),
              QStringLiteral("¿Estás seguro de que quieres reiniciar el servidor?")});
    s.append({QStringLiteral("DIE"),
              QStringLiteral("DIE - Apagar Servidor"),
              {reason()},
              C::red,
              false,
              QStringLiteral("Apagado de Servidor"),
              QStringLiteral("⚠️ ADVERTENCIA: Esto apagará el servidor completamente.")});
    // 6667 is the customary IRC port and merely the initial value. The port kind is what makes
    // runOperatorCommand check the number.
    F port = required(QStringLiteral("Puerto"));
    port.initial = QStringLiteral("6667");
    port.kind = F::Kind::port;
    F password = optional(QStringLiteral("Contraseña (opcional)"));
    password.obscured = true;
    s.append({QStringLiteral("CONNECT"),
              QStringLiteral("CONNECT - Conectar Servidor"),
              {required(QStringLiteral("Servidor")), port, password},
              C::green,
              false,
              QStringLiteral("Conexión de Servidor")});
    s.append({QStringLiteral("STATS"),
              QStringLiteral("STATS - Estadísticas"),
              {required(QStringLiteral("Tipo de estadísticas"),
                        QStringLiteral("c, d, h, i, k, l, m, o, u, y, etc."))},
              C::blue,
              false,
              QStringLiteral("Estadísticas del Servidor")});
    s.append({QStringLiteral("TRACE"),
              QStringLiteral("TRACE - Rastrear"),
              {required(QStringLiteral("Usuario o servidor"))},
              C::purple,
              false,
              QStringLiteral("Rastreo de Ruta")});
    s.append({QStringLiteral("WALLOPS"),
              QStringLiteral("WALLOPS - Mensaje a Operadores"),
              {message()},
              C::orange,
              true});
    s.append({QStringLiteral("GLOBOPS"),
              QStringLiteral("GLOBOPS - Mensaje Global"),
              {message()},
              C::blue,
              true});
    s.append({QStringLiteral("ADMIND"),
              QStringLiteral("ADMIND - Mensaje a Administradores"),
              {message()},
              C::purple,
              true});
    s.append({QStringLiteral("LOCOPS"),
              QStringLiteral("LOCOPS - Mensaje a Operadores Locales"),
              {message()},
              C::green,
              true});
    s.append({QStringLiteral("DCCDENY"),
              QStringLiteral("DCCDENY - Denegar DCC"),
              {required(QStringLiteral("Nick"))},
              C::red});
    s.append({QStringLiteral("UNDCCDENY"),
              QStringLiteral("UNDCCDENY - Permitir DCC"),
              {required(QStringLiteral("Nick"))},
              C::green});
    s.append({QStringLiteral("TSCTL"),
              QStringLiteral("TSCTL - Control de Timestamp"),
              {required(QStringLiteral("Comando"), QStringLiteral("alltime, etc."))},
              C::blue});
    // Unlike CONNECT's password this one is required. The MKPASSWD branch words its notice without
    // the value, so the password doesn't appear there.
    F secret = required(QStringLiteral("Contraseña"));
    secret.obscured = true;
    s.append({QStringLiteral("MKPASSWD"),
              QStringLiteral("MKPASSWD - Generar Hash"),
              {secret},
              C::purple});
    return s;
}

const QString dots = QStringLiteral("...");

} // namespace

// The list is built on the first call and then stays unchanged, so references and pointers into it
// remain valid.
const QList<OperatorCommandSpec> &operatorCommandSpecs()
{
    static const QList<OperatorCommandSpec> specs = buildSpecs();
    return specs;
}

// Trims and ignores case, so " kill " finds KILL. The pointer leads into the shared list: the
// caller doesn't own it and must test for null, which a name without a form gives, such as MOTD.
const OperatorCommandSpec *operatorCommandSpec(const QString &command)
{
    for (const OperatorCommandSpec &s : operatorCommandSpecs()) {
        if (s.command.compare(command.trimmed(), Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// 0 stands for "not a port", which works because 0 lies outside the accepted range. " 6667 " and
// "06667" both give 6667; "70000" passes the digit test but fails the range.
int operatorPort(const QString &text)
{
    const QString t = text.trimmed();
    // Five characters at most keep the number at 99999 or below, so toInt() cannot overflow.
    if (t.isEmpty() || t.size() > 5)
        return 0;
    // Plain ASCII digits are asked for: "+80" is refused, though toInt() would take it, and so are
    // the digits of other scripts.
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int port = t.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

// Works in three steps: check the values, call the one service method for the command, then turn
// its result into what to show. The spec is expected to come from operatorCommandSpecs(), as the
// branches compare its name in capitals and rely on its field positions.
OperatorCommandRun runOperatorCommand(IRCService &irc, const OperatorCommandSpec &spec,
                                      const QStringList &values)
{
    QStringList v;
    // v gets one trimmed entry per field: missing values become empty strings and extra ones are
    // ignored, which makes the fixed indexes below valid. For KILL with just {" ana "}, v is
    // {"ana", ""}. The checks return before the first service call, so a bad value sends nothing.
    for (qsizetype i = 0; i < spec.fields.size(); ++i) {
        v.append(i < values.size() ? values.at(i).trimmed() : QString());
        if (spec.fields.at(i).required && v.last().isEmpty())
            return {};
        // An empty text also gives 0, so a port field needs a valid number even if it isn't marked
        // required.
        if (spec.fields.at(i).kind == OperatorField::Kind::port && operatorPort(v.last()) == 0)
            return {};
    }
    const QString &c = spec.command;
    auto notice = [](const QString &text) {
        return OperatorNotice{text, 4000, OperatorNotice::Look::plain};
    };
    // Stays false for a command with no branch below, so a spec added without one is reported as
    // not sent.
    bool sent = false;
    OperatorNotice shown;
    if (c == QLatin1String("KILL")) {
        sent = irc.killUser(v[0], presentText(v[1]));
        shown = notice(QStringLiteral("Desconectando ") + v[0] + dots);
    } else if (c == QLatin1String("GLINE") || c == QLatin1String("KLINE") ||
               c == QLatin1String("ZLINE") || c == QLatin1String("SHUN")) {
        // One branch serves four commands because their specs share the order target, duration,
        // reason; the name goes along to tell them apart.
        sent = irc.sendServerBan(c, v[0], presentText(v[1]), presentText(v[2]));
        shown = notice(QStringLiteral("Aplicando %1 a %2").arg(c, v[0]) + dots);
    } else if (c == QLatin1String("SAJOIN")) {
        sent = irc.saJoin(v[0], v[1]);
        // The two-value arg() fills both places in one pass, so a "%2" typed in the first value
        // isn't taken for a place marker, as it would be with chained calls.
        shown = notice(QStringLiteral("Forzando a %1 a unirse a %2").arg(v[0], v[1]) + dots);
    } else if (c == QLatin1String("SAPART")) {
        sent = irc.saPart(v[0], v[1]);
        shown = notice(QStringLiteral("Forzando a %1 a salir de %2").arg(v[0], v[1]) + dots);
    } else if (c == QLatin1String("SAMODE")) {
        sent = irc.saMode(v[0], v[1], presentText(v[2]));
        shown = notice(QStringLiteral("Cambiando modos de ") + v[0] + dots);
    } else if (c == QLatin1String("SVSNICK")) {
        sent = irc.svsNick(v[0], v[1]);
        shown = notice(QStringLiteral("Cambiando nick de %1 a %2").arg(v[0], v[1]) + dots);
    } else if (c == QLatin1String("SAPRIVMSG")) {
        sent = irc.sapMessage(v[0], v[1]);
        shown = notice(QStringLiteral("Enviando mensaje a ") + v[0] + dots);
    } else if (c == QLatin1String("SQUIT")) {
        sent = irc.serverSquit(v[0], presentText(v[1]));
    } else if (c == QLatin1String("RESTART")) {
        sent = irc.serverRestart(presentText(v[0]));
    } else if (c == QLatin1String("DIE")) {
        sent = irc.serverDie(presentText(v[0]));
    } else if (c == QLatin1String("CONNECT")) {
        // The text passed the port check above, so this second call gives 1 to 65535 and not 0.
        sent = irc.serverConnect(v[0], operatorPort(v[1]), presentText(v[2]));
    } else if (c == QLatin1String("STATS")) {
        sent = irc.requestStats(v[0]);
    } else if (c == QLatin1String("TRACE")) {
        sent = irc.requestTrace(v[0]);
    } else if (c == QLatin1String("WALLOPS")) {
        sent = irc.sendWallops(v[0]);
        shown = notice(QStringLiteral("Enviando WALLOPS..."));
    } else if (c == QLatin1String("GLOBOPS")) {
        sent = irc.sendGlobops(v[0]);
        shown = notice(QStringLiteral("Enviando GLOBOPS..."));
    } else if (c == QLatin1String("ADMIND")) {
        sent = irc.sendAdminNotice(v[0]);
        shown = notice(QStringLiteral("Enviando ADMIND..."));
    } else if (c == QLatin1String("LOCOPS")) {
        sent = irc.sendLocops(v[0]);
        shown = notice(QStringLiteral("Enviando LOCOPS..."));
    } else if (c == QLatin1String("DCCDENY")) {
        sent = irc.sendDccDeny(v[0]);
        shown = notice(QStringLiteral("Denegando DCC de ") + v[0] + dots);
    } else if (c == QLatin1String("UNDCCDENY")) {
        sent = irc.sendUndccDeny(v[0]);
        shown = notice(QStringLiteral("Permitiendo DCC de ") + v[0] + dots);
    } else if (c == QLatin1String("TSCTL")) {
        sent = irc.sendTsctl(v[0]);
        shown = notice(QStringLiteral("Ejecutando TSCTL ") + v[0] + dots);
    } else if (c == QLatin1String("MKPASSWD")) {
        sent = irc.sendMkpasswd(v[0]);
        shown = notice(QStringLiteral("Generando hash de contraseña..."));
    }
    // Tested before the results title: otherwise the caller would get a title for a request that
    // didn't go out.
    if (!sent)
        return {{false, OperatorTexts::notSent(c)}, {}};
    if (!spec.resultsTitle.isEmpty())
        return {{true, {}}, spec.resultsTitle};
    return {{true, shown}, {}};
}

// ---- The operator menu ----

QString operatorWebPanelUrl(const QString &host)
{
    // Joined with + because arg() would read the "%2" in "%2F" as a place marker. Those "%2F" are
    // encoded slashes, which keep the redirect path a single query value.
    return QStringLiteral("https://") + host.trimmed() +
           QStringLiteral("/unrealircd-webpanel/login/"
                          "?timeout=1&redirect=%2Funrealircd-webpanel%2Fusers%2Fdetails.php");
}

// Names in dialog entries must be found by operatorCommandSpec(), and those in information entries
// must have a branch in runInformationCommand(). The list is built anew at each call, as one entry
// shows the given host.
QList<OperatorMenuSection> operatorMenuSections(const QString &webPanelHost)
{
    using A = OperatorMenuEntry::Action;
    // The command doubles as the title. Names are plain ASCII, so Latin-1 is enough, but subtitles
    // such as "Banear IP específica" need UTF-8 or their accents would break.
    auto dialog = [](const char *command, const char *subtitle, C colour) {
        return OperatorMenuEntry{QString::fromLatin1(command), QString::fromUtf8(subtitle), colour,
                                 A::dialog, QString::fromLatin1(command)};
    };
    auto info = [](const char *command, const char *subtitle, C colour) {
        return OperatorMenuEntry{QString::fromLatin1(command),
                                 QString::fromUtf8(subtitle),
                                 colour,
                                 A::information,
                                 QString::fromLatin1(command),
                                 true};
    };
    // dialog() leaves closesMenu at its default, so TRACE, the one form entry that sets it, is
    // prepared here and placed in its section below.
    OperatorMenuEntry trace = dialog("TRACE", "Rastrear ruta de usuario/servidor", C::purple);
    trace.closesMenu = true;
    return {
        {QStringLiteral("Panel del Staff"),
         QStringLiteral("📊"),
         {{QStringLiteral("Panel de Administración"),
           QStringLiteral("KILL, bans, WHOIS"),
           C::amber,
           A::staffPanel,
           {},
           true},
          {QStringLiteral("Abrir panel UnrealIRCd"),
           webPanelHost.trimmed(),
           C::primary,
           A::webPanel,
           {},
           true}}},
        {QStringLiteral("Gestión de Usuarios"),
         QStringLiteral("👥"),
         {dialog("KILL", "Desconectar usuario del servidor", C::red),
          dialog("GLINE", "Prohibir usuario/IP globalmente", C::red),
          dialog("KLINE", "Prohibir usuario/IP localmente", C::orange),
          dialog("ZLINE", "Banear IP específica", C::red),
          dialog("SHUN", "Silenciar usuario", C::purple)}},
        {QStringLiteral("Gestión de Canales"),
         QStringLiteral("🏷️"),
         {dialog("SAJOIN", "Forzar usuario a unirse a canal", C::blue),
          dialog("SAPART", "Forzar usuario a salir de canal", C::orange),
          dialog("SAMODE", "Cambiar modos de canal", C::teal),
          dialog("SVSNICK", "Cambiar nick de usuario", C::purple),
          dialog("SAPRIVMSG", "Enviar mensaje privado como servicio", C::blue)}},
        {QStringLiteral("Gestión del Servidor"),
         QStringLiteral("🖥️"),
         {dialog("SQUIT", "Desconectar servidor de la red", C::red),
          info("REHASH", "Recargar configuración del servidor", C::blue),
          dialog("RESTART", "Reiniciar el servidor", C::orange),
          dialog("DIE", "Apagar el servidor", C::red),
          dialog("CONNECT", "Conectar servidor a la red", C::green)}},
        {QStringLiteral("Información y Estadísticas"),
         QStringLiteral("ℹ️"),
         {dialog("STATS", "Obtener estadísticas del servidor", C::blue), trace,
          info("LINKS", "Listar servidores conectados", C::green),
          info("MAP", "Mapa de la red", C::teal), info("MOTD", "Mensaje del día", C::orange),
          info("VERSION", "Versión del servidor", C::blue),
          info("ADMIN", "Información de administración", C::purple),
          info("LUSERS", "Estadísticas de usuarios", C::green),
          info("TIME", "Hora del servidor", C::blue)}},
        {QStringLiteral("Mensajes a Operadores"),
         QStringLiteral("🔔"),
         {dialog("WALLOPS", "Mensaje a todos los operadores", C::orange),
          dialog("GLOBOPS", "Mensaje global a operadores", C::blue),
          dialog("ADMIND", "Mensaje a administradores", C::purple),
          dialog("LOCOPS", "Mensaje a operadores locales", C::green)}},
        {QStringLiteral("Otros Comandos"),
         QStringLiteral("⌨️"),
         {dialog("DCCDENY", "Denegar DCC de usuario", C::red),
          dialog("UNDCCDENY", "Permitir DCC de usuario", C::green),
          dialog("TSCTL", "Control de timestamp", C::blue),
          dialog("MKPASSWD", "Generar hash de contraseña", C::purple)}},
    };
}

// Three outcomes to tell apart: a title alone means the request went out and its answer belongs
// under that title, a notice alone is a failure or VERSION's message, and both empty means the
// command has no branch here.
InformationRun runInformationCommand(IRCService &irc, const QString &command)
{
    const QString c = command.trimmed().toUpper();
    bool sent = false;
    if (c == QLatin1String("REHASH"))
        sent = irc.sendRehash();
    else if (c == QLatin1String("TIME"))
        sent = irc.requestTime();
    else if (c == QLatin1String("LUSERS"))
        sent = irc.requestLusers();
    else if (c == QLatin1String("ADMIN"))
        sent = irc.requestAdmin();
    else if (c == QLatin1String("VERSION"))
        sent = irc.requestVersion();
    else if (c == QLatin1String("MOTD"))
        sent = irc.requestMotd();
    else if (c == QLatin1String("MAP"))
        sent = irc.requestMap();
    else if (c == QLatin1String("LINKS"))
        sent = irc.requestLinks();
    else
        return {};
    // Must come before the VERSION case, or a failed VERSION would be announced as under way.
    if (!sent)
        return {{}, OperatorTexts::notSent(c)};
    // VERSION's answer goes wherever server replies go; no dialog waits for it.
    if (c == QLatin1String("VERSION"))
        return {{}, {QStringLiteral("Solicitando versión del servidor..."), 2000}};
    return {ServerInfoResult::titleFor(c), {}};
}
