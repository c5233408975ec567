#include "services/irc/irc_service.h"

#include "base/log.h"

namespace {

// How long after a typed command a refusal is taken as its answer.
constexpr qint64 kRefusalWindowMs = 15000;
constexpr qsizetype kMaxCommandNotes = 8;

bool isErrorNumeric(QStringView command)
{
    if (command.size() != 3)
        return false;
    bool ok = false;
    const int code = command.toInt(&ok);
    // 696: a mode parameter the server refuses (a bad key or limit).
    return ok && ((code >= 400 && code < 600) || code == 696);
}

// What the commonest refusals mean, for users who do not read the server's English.
QString refusalMeaning(QStringView code)
{
    if (code == u"401")
        return QStringLiteral("No existe ese nick o canal");
    if (code == u"403")
        return QStringLiteral("Ese canal no existe");
    if (code == u"441")
        return QStringLiteral("No está en el canal");
    if (code == u"442")
        return QStringLiteral("No estás en ese canal");
    if (code == u"481")
        return QStringLiteral("Hace falta ser operador de la red");
    if (code == u"482")
        return QStringLiteral("No tienes permisos suficientes en el canal");
    return {};
}

} // namespace

void IRCService::noteUserCommand(const QString &chat, const QString &typed)
{
    m_commandNotes.append({chat, typed.toLower(), m_clock()});
    while (m_commandNotes.size() > kMaxCommandNotes)
        m_commandNotes.removeFirst();
}

void IRCService::onCommandRefusal(const IrcLine &l)
{
    restoreRefusedKicks(l);
    showCommandRefusal(l);
}

void IRCService::forgetPendingKicks(const QString &channel, const QString &nick)
{
    m_pendingKicks.removeIf([&](const PendingKick &k) {
        return (channel.isEmpty() || k.channel == channel) &&
               k.nick.compare(nick, Qt::CaseInsensitive) == 0;
    });
}

void IRCService::restoreRefusedKicks(const IrcLine &l)
{
    // ":server 482 <me> <channel> :<reason>": no rights there, so no KICK of ours went through.
    if (l.command() != u"482" || l.paramCount() < 2 || m_pendingKicks.isEmpty())
        return;
    const QString ch = normalizeChannel(l.param(1));
    const Timestamp now = m_clock();
    QList<PendingKick> refused;
    m_pendingKicks.removeIf([&](const PendingKick &k) {
        if (k.at.millisTo(now) > kRefusalWindowMs)
            return true;
        if (k.channel != ch)
            return false;
        refused.append(k);
        return true;
    });
    ChatChannel *c = chat(ch);
    if (!c || refused.isEmpty())
        return;
    for (const PendingKick &k : std::as_const(refused))
        c->addUser(k.nick, k.host, k.prefix);
    channelListeners.notify(ch);
}

bool IRCService::showCommandRefusal(const IrcLine &l)
{
    // ":server <code> <me> [<subject>...] :<reason>"
    if (!isErrorNumeric(l.command()) || l.paramCount() < 2 || m_commandNotes.isEmpty())
        return false;
    const Timestamp now = m_clock();
    m_commandNotes.removeIf(
        [&](const CommandNote &n) { return n.at.millisTo(now) > kRefusalWindowMs; });
    qsizetype trailing = 1;
    while (trailing < l.paramCount() && !l.paramView(trailing).startsWith(u':'))
        ++trailing;
    if (trailing == l.paramCount())
        trailing = l.paramCount() - 1; // a one-word reason without ":"
    QStringList subject;
    for (qsizetype i = 1; i < trailing; ++i)
        subject.append(l.param(i));
    QString reason = joinTrailing(l.params(trailing)).trimmed();
    if (reason.isEmpty())
        return false;
    if (const QString meaning = refusalMeaning(l.command()); !meaning.isEmpty())
        reason = QStringLiteral("%1 (%2)").arg(meaning, reason);

    // The newest typed command that names what the server talks about (the conversation it
    // was typed in counts as named); a refusal without a subject answers the newest one.
    for (qsizetype n = m_commandNotes.size() - 1; n >= 0; --n) {
        const CommandNote &note = m_commandNotes[n];
        const QString named = note.typed + u' ' + note.chat.toLower();
        const bool matches = std::all_of(subject.cbegin(), subject.cend(), [&](const QString &s) {
            return named.contains(s.toLower());
        });
        if (!matches)
            continue;
        const QString key = existingChatKey(note.chat);
        if (key.isEmpty())
            return false;
        const QString text = subject.isEmpty()
                                 ? QStringLiteral("⚠️ ") + reason
                                 : QStringLiteral("⚠️ %1: %2").arg(subject.join(u' '), reason);
        TLOG(QStringLiteral("⚠️ [IRCService] Comando rechazado (%1): %2")
                 .arg(l.command().toString(), text));
        addSystemMessage(key, text);
        commandRefusalListeners.notify(key, text);
        return true;
    }
    return false;
}
