/*
 * Keeps the fixed list of slash commands and derives from it the help rows, the suggestions shown
 * while typing and what Enter does with them. suggestionPrefix first decides whether the text is
 * still a lone command word, and its lower-case result is what suggestions expects. A chosen row
 * is written back by applySuggestion, while enterRunsTypedCommand works out the prefix again and
 * compares it with the rows on offer. Help and suggestions hide rows through the same
 * isOperatorCommand test. The two tables are constant and built on first use; nothing else is
 * remembered between calls.
 */
#include "state/composer/command_table.h"

namespace CommandTable {

// The order has an effect beyond display, because suggestions stops at kMaxSuggestions: for a lone
// "/" the first ten rows, "juego" to "msg", fill the list and later ones do not appear. A new
// operator command must also be named in operatorCommandNames, or its row is shown to everyone.
const QList<CommandEntry> &builtInCommands()
{
    // Short forms are rows of their own, so typing "/-" offers "-v" and "-h". The table is a local
    // static: it is built once, and the returned reference stays valid between calls.
    static const QList<CommandEntry> table{
        {QStringLiteral("juego"),
         QStringLiteral("Juegos en el canal: trivial, ahorcado, dados o parar"),
         QStringLiteral("/juego <trivial [n]|ahorcado|dados [n]|parar>")},
        {QStringLiteral("tresenraya"),
         QStringLiteral("Retar a alguien a una partida de tres en raya"),
         QStringLiteral("/tresenraya <nick>")},
        {QStringLiteral("susurro"),
         QStringLiteral("Susurrar a alguien dentro del canal (solo lo veis los dos)"),
         QStringLiteral("/susurro <nick> <mensaje>")},
        {QStringLiteral("join"), QStringLiteral("Unirse a un canal"),
         QStringLiteral("/join <canal>")},
        {QStringLiteral("part"), QStringLiteral("Salir de un canal"),
         QStringLiteral("/part [canal]")},
        {QStringLiteral("invite"), QStringLiteral("Invitar usuario a un canal"),
         QStringLiteral("/invite <nick> [canal]")},
        {QStringLiteral("quit"), QStringLiteral("Desconectarse del servidor"),
         QStringLiteral("/quit [razón]")},
        {QStringLiteral("raw"), QStringLiteral("Enviar comando IRC sin interpretar"),
         QStringLiteral("/raw <comando>")},
        {QStringLiteral("op"), QStringLiteral("Dar op a usuario"),
         QStringLiteral("/op <nick> [canal]")},
        {QStringLiteral("msg"), QStringLiteral("Enviar mensaje privado"),
         QStringLiteral("/msg <nick> <mensaje>")},
        {QStringLiteral("query"), QStringLiteral("Abrir mensaje privado"),
         QStringLiteral("/query <nick> [mensaje]")},
        {QStringLiteral("whois"), QStringLiteral("Información de usuario"),
         QStringLiteral("/whois <nick>")},
        {QStringLiteral("nick"), QStringLiteral("Cambiar nick"),
         QStringLiteral("/nick <nuevonick>")},
        {QStringLiteral("ignore"), QStringLiteral("Ignorar usuario"),
         QStringLiteral("/ignore <nick>")},
        {QStringLiteral("unignore"), QStringLiteral("Dejar de ignorar"),
         QStringLiteral("/unignore <nick>")},
        {QStringLiteral("kick"), QStringLiteral("Expulsar usuario"),
         QStringLiteral("/kick <nick> [razón]")},
        {QStringLiteral("ban"), QStringLiteral("Banear usuario"), QStringLiteral("/ban <nick>")},
        {QStringLiteral("unban"), QStringLiteral("Desbanear usuario"),
         QStringLiteral("/unban <nick>")},
        {QStringLiteral("mode"), QStringLiteral("Cambiar modos del canal"),
         QStringLiteral("/mode <modos> [target]")},
        {QStringLiteral("voice"), QStringLiteral("Dar voz a usuario"),
         QStringLiteral("/voice <nick>")},
        {QStringLiteral("v"), QStringLiteral("Dar voz (atajo)"), QStringLiteral("/v <nick>")},
        {QStringLiteral("devoice"), QStringLiteral("Quitar voz"),
         QStringLiteral("/devoice <nick>")},
        {QStringLiteral("-v"), QStringLiteral("Quitar voz (atajo)"), QStringLiteral("/-v <nick>")},
        {QStringLiteral("halfop"), QStringLiteral("Dar halfop"), QStringLiteral("/halfop <nick>")},
        {QStringLiteral("h"), QStringLiteral("Dar halfop (atajo)"), QStringLiteral("/h <nick>")},
        {QStringLiteral("dehalfop"), QStringLiteral("Quitar halfop"),
         QStringLiteral("/dehalfop <nick>")},
        {QStringLiteral("-h"), QStringLiteral("Quitar halfop (atajo)"),
         QStringLiteral("/-h <nick>")},
        {QStringLiteral("oper"), QStringLiteral("Autenticarse como IRCop"),
         QStringLiteral("/oper <nick> <contraseña>")},
        {QStringLiteral("topic"), QStringLiteral("Cambiar topic del canal"),
         QStringLiteral("/topic [nuevo topic]")},
        {QStringLiteral("who"), QStringLiteral("Listar usuarios con info"),
         QStringLiteral("/who [canal]")},
        {QStringLiteral("list"), QStringLiteral("Listar canales"),
         QStringLiteral("/list [patrón]")},
        {QStringLiteral("names"), QStringLiteral("Listar usuarios del canal"),
         QStringLiteral("/names [canal]")},
        {QStringLiteral("away"), QStringLiteral("Establecer/quitar ausencia"),
         QStringLiteral("/away [mensaje] - Sin mensaje quita el away")},
        {QStringLiteral("back"), QStringLiteral("Volver de ausencia"), QStringLiteral("/back")},
        {QStringLiteral("me"), QStringLiteral("Acción (/me)"), QStringLiteral("/me <acción>")},
        {QStringLiteral("ame"), QStringLiteral("Acción a todos los canales (/ame)"),
         QStringLiteral("/ame <acción>")},
        {QStringLiteral("notice"), QStringLiteral("Enviar NOTICE"),
         QStringLiteral("/notice <nick/canal> <mensaje>")},
        {QStringLiteral("links"), QStringLiteral("Lista de servidores (IRCop)"),
         QStringLiteral("/links")},
        {QStringLiteral("stats"), QStringLiteral("Estadísticas del servidor (IRCop)"),
         QStringLiteral("/stats <tipo>")},
        {QStringLiteral("trace"), QStringLiteral("Rastrear ruta (IRCop)"),
         QStringLiteral("/trace <usuario/servidor>")},
        {QStringLiteral("map"), QStringLiteral("Mapa de la red (IRCop)"), QStringLiteral("/map")},
        {QStringLiteral("motd"), QStringLiteral("Mensaje del día"), QStringLiteral("/motd")},
        {QStringLiteral("version"), QStringLiteral("Versión del servidor"),
         QStringLiteral("/version")},
        {QStringLiteral("admin"), QStringLiteral("Info de administración"),
         QStringLiteral("/admin")},
        {QStringLiteral("lusers"), QStringLiteral("Estadísticas de usuarios"),
         QStringLiteral("/lusers")},
        {QStringLiteral("time"), QStringLiteral("Hora del servidor"), QStringLiteral("/time")},
        {QStringLiteral("rehash"), QStringLiteral("Recargar configuración (IRCop)"),
         QStringLiteral("/rehash")},
        {QStringLiteral("resumen"), QStringLiteral("Resumen IA de lo último del canal"),
         QStringLiteral("/resumen")},
        {QStringLiteral("help"), QStringLiteral("Lista de comandos disponibles"),
         QStringLiteral("/help")},
    };
    return table;
}

// Only these names decide what is hidden; "(IRCop)" in a description has no effect. Names without
// a row in the table, such as "kill", hide nothing now but would hide a row added under that name.
// Entries must be in lower case, since isOperatorCommand lowers the name before looking it up.
const QSet<QString> &operatorCommandNames()
{
    static const QSet<QString> names{
        QStringLiteral("oper"),      QStringLiteral("links"),  QStringLiteral("stats"),
        QStringLiteral("trace"),     QStringLiteral("map"),    QStringLiteral("rehash"),
        QStringLiteral("kill"),      QStringLiteral("gline"),  QStringLiteral("kline"),
        QStringLiteral("zline"),     QStringLiteral("shun"),   QStringLiteral("sajoin"),
        QStringLiteral("sapart"),    QStringLiteral("samode"), QStringLiteral("svsnick"),
        QStringLiteral("saprivmsg"), QStringLiteral("squit"),  QStringLiteral("restart"),
        QStringLiteral("die"),       QStringLiteral("connect")};
    return names;
}

bool isOperatorCommand(const QString &name)
{
    // " Stats " matches as "stats", but "/stats" does not: the slash has to be removed by the
    // caller.
    return operatorCommandNames().contains(name.trimmed().toLower());
}

QList<CommandEntry> visibleCommands(bool isStaff)
{
    QList<CommandEntry> rows;
    for (const CommandEntry &e : builtInCommands()) {
        if (isStaff || !isOperatorCommand(e.command))
            rows.append(e);
    }
    return rows;
}

// A lone "/" gives an empty prefix, which is not the same as none: an empty prefix matches every
// command, while none means there is nothing to suggest. "/JO" gives "jo"; "/join #a" gives none
// because of the inner space.
std::optional<QString> suggestionPrefix(const QString &text)
{
    if (!text.startsWith(u'/'))
        return std::nullopt;
    const QString prefix = text.mid(1).toLower().trimmed();
    if (prefix.contains(u' '))
        return std::nullopt;
    // A typed blank after the word ends the suggestions even though trimming removed it.
    if (text.size() > 1 && text.back().isSpace())
        return std::nullopt;
    return prefix;
}

// The prefix must already be in lower case, since it is compared as it stands. For "v" the rows
// are "voice", "v" and "version" in table order, followed by the aliases that start with "v".
QList<CommandEntry> suggestions(const QString &prefix, bool isStaff,
                                const QList<std::pair<QString, QString>> &aliases)
{
    QList<CommandEntry> list;
    for (const CommandEntry &e : builtInCommands()) {
        if (list.size() >= kMaxSuggestions)
            break;
        // For "s", staff get "susurro" and "stats", others only "susurro". A hidden row is skipped
        // before it is added, so it takes up none of the ten places.
        if (e.command.toLower().startsWith(prefix) && (isStaff || !isOperatorCommand(e.command)))
            list.append(e);
    }
    // Aliases get only the places the built-in commands left free, so an empty prefix shows none.
    // They are not filtered by staff, and one named like a built-in command appears as a second
    // row.
    for (const auto &[name, templ] : aliases) {
        if (list.size() >= kMaxSuggestions)
            break;
        if (name.startsWith(prefix))
            list.append({name, QStringLiteral("Alias: ") + templ, QString()});
    }
    return list;
}

// "/jo" with "join" becomes "/join ". The final blank leaves room for the argument and also makes
// suggestionPrefix return none, which ends the suggestions. Without any slash the command is
// appended: "hola" becomes "hola/join ".
QString applySuggestion(const QString &text, const QString &command)
{
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString head = slash < 0 ? text : text.left(slash);
    return head + u'/' + command + u' ';
}

// A negative `selected` means no row was picked. With "/v" typed and the rows "voice", "v",
// "version", the exact match is row 1: -1 or 1 runs the typed text, while 0 returns false so that
// "voice" can be taken.
bool enterRunsTypedCommand(const QString &text, const QList<CommandEntry> &entries, int selected,
                           const QStringList &runnable)
{
    const auto prefix = suggestionPrefix(text);
    // A lone "/" names no command, so there is nothing to run.
    if (!prefix || prefix->isEmpty())
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].command.compare(*prefix, Qt::CaseInsensitive) == 0)
            return selected < 0 || selected == i;
    }
    // Reached when no row equals the typed word: "/t" offers "tresenraya", "topic" and others, but
    // no "t". The words in `runnable` must be in lower case, because the prefix is.
    return selected < 0 && runnable.contains(*prefix);
}

} // namespace CommandTable
