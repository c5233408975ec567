// The channel moderation commands (/kick, /ban, /unban, /mode, /voice, /devoice, /halfop,
// /dehalfop, /op), the operator login (/oper) and the server information requests.
#include "state/composer/command_dispatcher.h"

#include "services/irc/irc_service.h"
#include "state/composer/composer_actions.h"
#include "state/moderation/staff_audit_log.h"

#include <QRegularExpression>

namespace {

const QString kNeedChannel = QStringLiteral("Debes estar en un canal para usar este comando");

// Puts back together what splitCommand cut at each single space, so the user's own spacing
// survives: the arguments "ana", "por", "", "spam" give "por  spam" with both spaces. A list of
// one argument, or none, gives an empty string.
QString rest(const QStringList &a)
{
    return a.mid(1).join(u' ');
}

// Both the dispatch in handleModerationCommand and the work in memberMode look the command up in
// this table, so the two cannot disagree about which words are member modes.
struct MemberModeRow
{
    // Compared exactly, without the "/". They must be lower case, because the command word arrives
    // lower-cased.
    QStringList words;
    // Sign and letter together, handed to setMode apart from the nick.
    QString mode;
    QString usage;
    QString notice; // %1: the nick
};

// The table is built on the first call and lives until the program ends, so pointers and
// references to its rows stay valid after the lookup returns.
const QList<MemberModeRow> &memberModeRows()
{
    static const QList<MemberModeRow> rows{
        {{QStringLiteral("voice"), QStringLiteral("v")},
         QStringLiteral("+v"),
         QStringLiteral("Uso: /voice <nick> o /v <nick>"),
         QStringLiteral("Dando voz a %1...")},
        {{QStringLiteral("devoice"), QStringLiteral("-v")},
         QStringLiteral("-v"),
         QStringLiteral("Uso: /devoice <nick> o /-v <nick>"),
         QStringLiteral("Quitando voz a %1...")},
        {{QStringLiteral("halfop"), QStringLiteral("h")},
         QStringLiteral("+h"),
         QStringLiteral("Uso: /halfop <nick> o /h <nick>"),
         QStringLiteral("Dando halfop a %1...")},
        {{QStringLiteral("dehalfop"), QStringLiteral("-h")},
         QStringLiteral("-h"),
         QStringLiteral("Uso: /dehalfop <nick> o /-h <nick>"),
         QStringLiteral("Quitando halfop a %1...")},
    };
    return rows;
}

// Null means the word is no member mode command; handleModerationCommand uses that as its test.
const MemberModeRow *memberModeRow(const QString &word)
{
    for (const MemberModeRow &row : memberModeRows()) {
        if (row.words.contains(word))
            return &row;
    }
    return nullptr;
}

// One server information request: the word that asks for it, who may use it and the title of the
// dialog that shows the reply.
struct ServerInfoRow
{
    QString word;
    // True: refused with the no-rights notice unless the host reports an IRC operator, which it
    // does not do while the staff check has no answer.
    bool gated;
    QString title;
};

// A word added here also needs its own branch in handleServerInfoCommand. Without one it falls
// into the last else there and sends a rehash.
const QList<ServerInfoRow> &serverInfoRows()
{
    static const QList<ServerInfoRow> rows{
        {QStringLiteral("links"), true, QStringLiteral("Lista de Servidores")},
        {QStringLiteral("stats"), true, QStringLiteral("Estadísticas del Servidor")},
        {QStringLiteral("trace"), true, QStringLiteral("Rastreo de Ruta")},
        {QStringLiteral("map"), true, QStringLiteral("Mapa de la Red")},
        {QStringLiteral("motd"), false, QStringLiteral("Mensaje del Día")},
        {QStringLiteral("version"), false, QStringLiteral("Versión del Servidor")},
        {QStringLiteral("admin"), true, QStringLiteral("Información de Administración")},
        {QStringLiteral("lusers"), false, QStringLiteral("Estadísticas de Usuarios")},
        {QStringLiteral("time"), false, QStringLiteral("Hora del Servidor")},
        {QStringLiteral("rehash"), true, QStringLiteral("Recarga de Configuración")},
    };
    return rows;
}

// The server keeps a ban set on a bare nick as "nick!*@*" and removes only the mask it keeps,
// so "-b nick" would leave the ban in place. Masks and extended bans go as typed.
QString banMaskOf(const QString &word)
{
    // "ana" becomes "ana!*@*", while "*@host" and "~a:name" come back unchanged.
    if (word.contains(u'!') || word.contains(u'@') || word.contains(u':') ||
        word.startsWith(u'$') || word.startsWith(u'~'))
        return word;
    return word + QStringLiteral("!*@*");
}

} // namespace

// True means the word belongs to this group, even when the handler only answered with a usage text
// or a refusal. False lets the caller go on looking for another handler.
bool CommandDispatcher::handleModerationCommand(const QString &w, const QStringList &a)
{
    if (w == QLatin1String("kick"))
        kick(a);
    else if (w == QLatin1String("ban") || w == QLatin1String("unban"))
        banOrUnban(a, w == QLatin1String("ban"));
    else if (w == QLatin1String("mode"))
        mode(a);
    else if (memberModeRow(w))
        memberMode(w, a);
    else if (w == QLatin1String("oper"))
        oper(a);
    else
        return false;
    return true;
}

void CommandDispatcher::audit(const QString &action, const QString &target,
                              const std::optional<QString> &detail)
{
    // The handlers call this only after the service has taken the line, so a command that was not
    // sent leaves no entry. With no store set it does nothing.
    if (m_audit)
        StaffAuditLog::record(*m_audit, action, target, detail);
}

// A nick that is not one parameter (empty from a double space, or holding a comma) is answered
// with the usage text: nothing goes out and nothing is recorded.
std::optional<std::pair<QString, QString>>
CommandDispatcher::channelAndFirstWord(const QStringList &a, const QString &usage, int ms)
{
    // Missing arguments are answered before the channel is looked at, so a bare "/kick" shows its
    // usage in a private chat too.
    if (a.isEmpty()) {
        toast(usage, ms);
        return std::nullopt;
    }
    // This notice keeps the default duration; ms applies to the usage text alone.
    if (!inChannel()) {
        toast(kNeedChannel);
        return std::nullopt;
    }
    const QString word = a.first().trimmed();
    if (!ComposerActions::isTargetToken(word)) {
        toast(usage, ms);
        return std::nullopt;
    }
    // The dereference relies on the inChannel() check above: a conversation must be open by this
    // point.
    return std::make_pair(*m_host.currentTarget(), word);
}

void CommandDispatcher::kick(const QStringList &a)
{
    const auto target = channelAndFirstWord(a, QStringLiteral("Uso: /kick <nick> [razón]"));
    if (!target)
        return;
    const auto &[channel, nick] = *target;
    // A reason of nothing but spaces counts as none and is passed on as nullopt, not as an empty
    // string.
    const QString reason = ComposerActions::oneLine(rest(a)).trimmed();
    if (!m_actions.service().kick(channel, nick,
                                  reason.isEmpty() ? std::nullopt : std::optional(reason)))
        return notSent();
    // The detail is the reason when there is one; the channel takes its place only when there is
    // none.
    audit(QStringLiteral("kick"), nick, reason.isEmpty() ? channel : reason);
    toast(QStringLiteral("Expulsando ") + nick +
          (reason.isEmpty() ? QString() : QStringLiteral(" (razón: ") + reason + u')') +
          QStringLiteral("..."));
}

void CommandDispatcher::banOrUnban(const QStringList &a, bool ban)
{
    const auto target = channelAndFirstWord(a, ban ? QStringLiteral("Uso: /ban <nick>")
                                                   : QStringLiteral("Uso: /unban <nick>"));
    if (!target)
        return;
    const auto &[channel, nick] = *target;
    IRCService &irc = m_actions.service();
    // Only the removal widens a bare nick. "/unban ana" asks for "ana!*@*" to be removed, while
    // the audit entry and the notice keep "ana" as typed.
    if (!(ban ? irc.addBan(channel, nick) : irc.removeBan(channel, banMaskOf(nick))))
        return notSent();
    audit(ban ? QStringLiteral("ban") : QStringLiteral("unban"), nick, channel);
    toast((ban ? QStringLiteral("Baneando ") : QStringLiteral("Desbaneando ")) + nick +
          QStringLiteral("..."));
}

void CommandDispatcher::mode(const QStringList &a)
{
    const QString usage =
        QStringLiteral("Uso: /mode <modos> [target]\nEjemplo: /mode +o nick (dar op)");
    const auto target = channelAndFirstWord(a, usage, kUsageExampleMs);
    if (!target)
        return;
    const auto &[channel, modes] = *target;
    // "/mode nick +i" or "/mode #sala +m" would send the nick or the channel as mode letters.
    static const QRegularExpression modeChange(QStringLiteral("^[+-][+A-Za-z-]*$"));
    // A sign must come first, then only letters and signs: "+o" and "+o-v" pass, "nick", "#sala"
    // and "+l5" get the usage text. Values belong in the arguments after the modes.
    if (!modeChange.match(modes).hasMatch())
        return toast(usage, kUsageExampleMs);
    // Runs of spaces shrink to one, so "/mode +o  ana" sends "+o ana" with no empty parameter
    // between.
    const QString args = ComposerActions::oneLine(rest(a)).simplified();
    if (!m_actions.service().setMode(channel, args.isEmpty() ? modes : modes + u' ' + args))
        return notSent();
    // "/mode +o ana" is recorded with target "ana" and detail "+o"; "/mode +m" has no arguments,
    // so the channel becomes the target.
    audit(QStringLiteral("mode"), args.isEmpty() ? channel : args, modes);
    toast(QStringLiteral("Cambiando modo: ") + modes + (args.isEmpty() ? QString() : u' ' + args) +
          QStringLiteral("..."));
}

void CommandDispatcher::memberMode(const QString &word, const QStringList &a)
{
    // Dereferenced without a check: call this only with a word for which memberModeRow has found a
    // row.
    const MemberModeRow &row = *memberModeRow(word);
    const auto target = channelAndFirstWord(a, row.usage);
    if (!target)
        return;
    const auto &[channel, nick] = *target;
    if (!m_actions.service().setMode(channel, row.mode, nick))
        return notSent();
    toast(row.notice.arg(nick));
}

// Works from a private chat when the channel is named.
void CommandDispatcher::op(const QStringList &a)
{
    const QString usage = QStringLiteral("Uso: /op <nick> [canal]");
    if (a.isEmpty())
        return toast(usage);
    const QString named = a.size() > 1 ? a.at(1).trimmed() : QString();
    // A named channel wins over the open conversation. With neither, the empty string fails the
    // "#" test below and gets the channel notice.
    const QString channel = !named.isEmpty() ? named : m_host.currentTarget().value_or(QString());
    const QString nick = a.first().trimmed();
    if (nick.isEmpty() || !channel.startsWith(u'#'))
        return toast(QStringLiteral("Debes estar en un canal para usar /op"));
    if (!ComposerActions::isTargetToken(nick) || !ComposerActions::isTargetToken(channel))
        return toast(usage);
    if (!m_actions.service().setMode(channel, QStringLiteral("+o"), nick))
        return notSent();
    audit(QStringLiteral("op"), nick, channel);
    // The two-value form of arg fills both places in one pass, so a "%2" inside the nick is not
    // replaced by the channel.
    toast(QStringLiteral("Dando op a %1 en %2...").arg(nick, channel));
}

// The password reaches only the OPER line: not the audit entry, a notice or a log line.
void CommandDispatcher::oper(const QStringList &a)
{
    // Checked before the arguments, so a user without rights never gets as far as the usage text.
    if (!m_host.isIrcOperator())
        return noOperatorRights();
    // Counts empty arguments as well: "/oper ana " with a trailing space has two and passes here,
    // and the token check below turns down the empty password.
    if (a.size() < 2)
        return toast(QStringLiteral("Uso: /oper <nick> <contraseña>"));
    const QString name = a.first().trimmed();
    // All remaining words are joined, so a password typed with a space reaches the token check
    // whole and is not silently cut to its first word.
    const QString password = a.mid(1).join(u' ').trimmed();
    if (!ComposerActions::isTargetToken(name) || !ComposerActions::isTargetToken(password))
        return toast(QStringLiteral("Por favor ingresa un nick y contraseña válidos"));
    if (!m_actions.service().sendOper(name, password))
        return notSent();
    audit(QStringLiteral("oper"), name, std::nullopt);
    toast(QStringLiteral("Intentando autenticarse como operador IRC..."));
}

// False only when the word is not in the table. A refusal or a usage text still returns true,
// since the command has been answered.
bool CommandDispatcher::handleServerInfoCommand(const QString &w, const QStringList &a)
{
    const ServerInfoRow *row = nullptr;
    for (const ServerInfoRow &r : serverInfoRows()) {
        if (r.word == w)
            row = &r;
    }
    if (!row)
        return false;
    // The rights come before the arguments: "/stats" without a type gives a user without rights
    // the no-rights notice, not the usage.
    if (row->gated && !m_host.isIrcOperator()) {
        noOperatorRights();
        return true;
    }
    IRCService &irc = m_actions.service();
    if (w == QLatin1String("stats")) {
        // Only the first argument counts. With none, the query is empty and ends in the usage
        // text.
        const QString query = a.isEmpty() ? QString() : a.first().trimmed();
        if (!ComposerActions::isTargetToken(query)) {
            toast(QStringLiteral("Uso: /stats <tipo>\nEjemplo: /stats c (comandos), /stats u "
                                 "(usuarios), etc."),
                  kUsageExampleMs);
            return true;
        }
        irc.requestStats(query);
    } else if (w == QLatin1String("trace")) {
        // Joined whole, unlike the stats query, so extra words are judged as part of the target
        // instead of being dropped.
        const QString target = a.join(u' ').trimmed();
        if (!ComposerActions::isTargetToken(target)) {
            toast(QStringLiteral("Uso: /trace <usuario/servidor>"));
            return true;
        }
        irc.requestTrace(target);
    } else if (w == QLatin1String("links")) {
        irc.requestLinks();
    } else if (w == QLatin1String("map")) {
        irc.requestMap();
    } else if (w == QLatin1String("motd")) {
        irc.requestMotd();
    } else if (w == QLatin1String("version")) {
        irc.requestVersion();
    } else if (w == QLatin1String("admin")) {
        irc.requestAdmin();
    } else if (w == QLatin1String("lusers")) {
        irc.requestLusers();
    } else if (w == QLatin1String("time")) {
        irc.requestTime();
    } else {
        // Reached by "rehash", the one word of the table with no branch above.
        irc.sendRehash();
    }
    // A line that could not go out still ends the request with an empty reply.
    m_host.showServerReplyDialog(row->title);
    return true;
}
