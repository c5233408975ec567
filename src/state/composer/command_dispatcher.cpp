/*
 * Runs the slash commands typed in the composer. handleSlashCommand splits the text, lets the
 * user's aliases replace built-in words, and passes the rest to one method per command; these
 * check their arguments, act through ComposerActions or the IRC service, and use CommandHost for
 * dialogs and for switching conversations. An alias can produce another command, which comes back
 * through the same entry point with a higher depth. Aliases, games and the robot list are optional
 * collaborators, so the code tests for them before relying on them.
 */
#include "state/composer/command_dispatcher.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/composer/command_alias_store.h"
#include "state/composer/command_table.h"
#include "state/composer/composer_actions.h"
#include "state/composer/composer_state.h"
#include "state/games/game_service.h"
#include "state/history/stored_message.h"
#include "state/messages/message_row_values.h"
#include "state/messages/text_cleanup.h"
#include "state/people/channel_browser.h"

#include <QPointer>
#include <memory>

namespace {

const QString kNotConnected = QStringLiteral("No estás conectado al servidor");
const QString kNeedChannel = QStringLiteral("Debes estar en un canal para usar este comando");
const QString kBadNick = QStringLiteral("Por favor ingresa un nick válido");

QString joined(const QStringList &a, qsizetype from = 0)
{
    // A start past the end gives an empty list and so an empty string, which callers use as "no
    // text".
    return a.mid(from).join(u' ');
}

} // namespace

CommandWords splitCommand(const QString &text)
{
    // Drops the slash and splits on single blanks, keeping empty pieces: "/msg  ana" with two
    // blanks gives the arguments "" and "ana". The split yields at least one piece, so taking the
    // first holds even for a lone "/", whose word is then empty.
    QStringList pieces = text.mid(1).split(u' ');
    CommandWords w;
    w.word = pieces.takeFirst().toLower();
    w.args = pieces;
    return w;
}

std::optional<QString> commandRest(const QString &text)
{
    const QStringList pieces = text.mid(1).split(u' ');
    if (pieces.isEmpty() || pieces.size() <= 1)
        return std::nullopt;
    const QString rest = pieces.mid(1).join(u' ');
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

std::optional<std::pair<QString, QString>> commandWordAndRest(const QString &text)
{
    // "/msg ana hola que tal" yields "ana" and "hola que tal". With two blanks after the command
    // word the first value is empty, so callers must still check it.
    const QStringList pieces = text.mid(1).split(u' ');
    if (pieces.isEmpty() || pieces.size() <= 2)
        return std::nullopt;
    const QString rest = pieces.mid(2).join(u' ');
    if (rest.isEmpty())
        return std::nullopt;
    return std::make_pair(pieces.at(1), rest);
}

CommandDispatcher::CommandDispatcher(ComposerActions &actions, CommandHost &host, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_host(host)
{}

const QStringList &CommandDispatcher::handledWords()
{
    // handleSlashCommand does not consult this list, so a command added there has to be added here
    // as well. The game words are listed even though they run only when a game service is set.
    static const QStringList words{
        QStringLiteral("query"),    QStringLiteral("msg"),        QStringLiteral("whois"),
        QStringLiteral("nick"),     QStringLiteral("ignore"),     QStringLiteral("unignore"),
        QStringLiteral("topic"),    QStringLiteral("bienvenida"), QStringLiteral("welcome"),
        QStringLiteral("who"),      QStringLiteral("list"),       QStringLiteral("names"),
        QStringLiteral("away"),     QStringLiteral("back"),       QStringLiteral("me"),
        QStringLiteral("ame"),      QStringLiteral("notice"),     QStringLiteral("join"),
        QStringLiteral("part"),     QStringLiteral("traducir"),   QStringLiteral("tradstatus"),
        QStringLiteral("tradtest"), QStringLiteral("tradeclear"), QStringLiteral("t"),
        QStringLiteral("invite"),   QStringLiteral("quit"),       QStringLiteral("raw"),
        QStringLiteral("resumen"),  QStringLiteral("help"),       QStringLiteral("ayuda"),
        QStringLiteral("comandos"), QStringLiteral("juego"),      QStringLiteral("juegos"),
        QStringLiteral("trivial"),  QStringLiteral("ahorcado"),   QStringLiteral("dados"),
        QStringLiteral("kick"),     QStringLiteral("ban"),        QStringLiteral("unban"),
        QStringLiteral("mode"),     QStringLiteral("voice"),      QStringLiteral("v"),
        QStringLiteral("devoice"),  QStringLiteral("-v"),         QStringLiteral("halfop"),
        QStringLiteral("h"),        QStringLiteral("dehalfop"),   QStringLiteral("-h"),
        QStringLiteral("oper"),     QStringLiteral("links"),      QStringLiteral("stats"),
        QStringLiteral("trace"),    QStringLiteral("map"),        QStringLiteral("motd"),
        QStringLiteral("version"),  QStringLiteral("admin"),      QStringLiteral("lusers"),
        QStringLiteral("time"),     QStringLiteral("rehash"),     QStringLiteral("op"),
        QStringLiteral("tresenraya"), QStringLiteral("ttt"),      QStringLiteral("susurro"),
        QStringLiteral("whisper"),  QStringLiteral("susurrar"),   QStringLiteral("alias"),
        QStringLiteral("unalias")};
    return words;
}

// Tests run in a fixed order: alias management, the user's aliases, then built-in words, and
// whatever matches nothing ends in unknownCommand. The depth is 0 for typed text and grows by one
// with each alias expansion. A built-in command is reported to the service before it runs; if it
// carries a secret, just its word is reported, not its arguments.
void CommandDispatcher::handleSlashCommand(const QString &text, int depth)
{
    // Cleared for typed text only, so a command produced by an alias does not wipe a refusal
    // recorded earlier in the same run.
    if (depth == 0)
        m_refused = false;
    const CommandWords cw = splitCommand(text);
    const QString &w = cw.word;
    const QStringList &a = cw.args;
    TLOG(QStringLiteral("⌨️ [Composer] Comando: /%1").arg(w));
    // Tested before the alias lookup, so an alias that is itself named "alias" or "unalias" cannot
    // hide the commands needed to manage aliases.
    if (w == QLatin1String("alias") || w == QLatin1String("unalias"))
        return handleAliasCommand(w, a);
    // An alias takes the place of a built-in command of the same name.
    if (m_aliases && m_aliases->contains(w)) {
        // Stops aliases that call themselves or each other. Depths 0 to kMaxAliasDepth still
        // expand, so a self-calling alias is expanded kMaxAliasDepth + 1 times and then ends in
        // this notice.
        if (depth > kMaxAliasDepth)
            return toast(QStringLiteral("Alias demasiado anidado (máx. %1)").arg(kMaxAliasDepth));
        return expandAlias(m_aliases->templateOf(w), a, depth + 1);
    }
    // So that the server's refusal of it reaches the conversation it was typed in.
    m_actions.service().noteUserCommand(m_host.currentTarget().value_or(QString()),
                                        carriesSecret(text) ? QStringLiteral("/") + w : text);

    if (w == QLatin1String("query"))
        return query(a);
    if (w == QLatin1String("msg"))
        return msg(text);
    if (w == QLatin1String("whois"))
        return whois(a);
    if (w == QLatin1String("nick"))
        return nick(a);
    if (w == QLatin1String("ignore"))
        return ignore(a, true);
    if (w == QLatin1String("unignore"))
        return ignore(a, false);
    // Group handlers such as this one return true when the word was theirs; a false lets the tests
    // below go on.
    if (handleModerationCommand(w, a))
        return;
    if (w == QLatin1String("topic"))
        return topic(a);
    if (w == QLatin1String("bienvenida") || w == QLatin1String("welcome"))
        return welcome(a);
    if (w == QLatin1String("who"))
        return who(a);
    if (w == QLatin1String("list"))
        return list(a);
    if (w == QLatin1String("names"))
        return names(a);
    if (w == QLatin1String("away"))
        return away(a);
    if (w == QLatin1String("back"))
        return back();
    if (w == QLatin1String("me"))
        return me(text);
    if (w == QLatin1String("ame"))
        return ame(text);
    if (w == QLatin1String("notice"))
        return notice(a);
    if (w == QLatin1String("join"))
        return join(a);
    if (w == QLatin1String("part"))
        return part(a);
    if (handleServerInfoCommand(w, a))
        return;
    if (handleTranslatorCommand(w, text, a))
        return;
    if (w == QLatin1String("invite"))
        return invite(a);
    if (w == QLatin1String("quit"))
        return quit(a);
    if (w == QLatin1String("raw"))
        return raw(a);
    if (w == QLatin1String("op"))
        return op(a);
    if (w == QLatin1String("resumen"))
        return m_host.requestChannelSummary();
    if (w == QLatin1String("help") || w == QLatin1String("ayuda") || w == QLatin1String("comandos"))
        return m_host.showCommandHelp();
    if (w == QLatin1String("tresenraya") || w == QLatin1String("ttt")) {
        if (a.isEmpty() || a.at(0).trimmed().isEmpty())
            return toast(QStringLiteral("Uso: /tresenraya <nick>"), 2000);
        return m_host.challengeTicTacToe(a.at(0).trimmed());
    }
    if (w == QLatin1String("susurro") || w == QLatin1String("whisper") ||
        w == QLatin1String("susurrar"))
        return whisper(text);
    // Without a game service these words fall through and are answered as unknown commands.
    if (m_games && (w == QLatin1String("juego") || w == QLatin1String("juegos") ||
                    w == QLatin1String("trivial") || w == QLatin1String("ahorcado") ||
                    w == QLatin1String("dados")))
        return games(w, a);
    unknownCommand(w);
}

void CommandDispatcher::unknownCommand(const QString &word)
{
    // An operator command gets the answer about missing rights rather than being called unknown,
    // which would suggest a typing mistake. For an operator, a word that reaches this point is
    // reported as unknown like any other.
    if (CommandTable::isOperatorCommand(word) && !m_host.isIrcOperator())
        return noOperatorRights();
    m_refused = true;
    toast(QStringLiteral("Comando desconocido: /") + word);
}

void CommandDispatcher::whisper(const QString &text)
{
    const std::optional<QString> target = m_host.currentTarget();
    // A whisper is sent in the context of the channel on screen, so a private conversation or no
    // conversation at all is refused.
    if (!target || !target->startsWith(u'#'))
        return refuse(QStringLiteral("Los susurros se envían desde un canal"), 2000);
    const auto parts = commandWordAndRest(text);
    const QString nick = parts ? parts->first.trimmed() : QString();
    const QString body = parts ? parts->second.trimmed() : QString();
    // Trimming both parts also catches text made of blanks only and a doubled blank before the
    // nick, where the first part is empty.
    if (nick.isEmpty() || body.isEmpty())
        return toast(QStringLiteral("Uso: /susurro <nick> <mensaje>"), 2000);
    // One nick: "Ana,Luis" would reach both.
    if (nick.contains(u',') || !m_actions.service().sendWhisper(*target, nick, body))
        refuse(QStringLiteral("No se pudo enviar el susurro"), 2000);
}

void CommandDispatcher::games(const QString &word, QStringList a)
{
    const std::optional<QString> target = m_host.currentTarget();
    if (!target || !target->startsWith(u'#'))
        return toast(QStringLiteral("Los juegos se lanzan desde un canal"));
    // Brings both spellings to one form: "/trivial x" and "/juego trivial x" both reach the game
    // service as "trivial", "x".
    if (word != QLatin1String("juego") && word != QLatin1String("juegos"))
        a.prepend(word);
    // Copied into the callback, so the menu opens for the channel the command was typed in, even
    // if another conversation is on screen by then.
    const QString channel = *target;
    m_games->handleGamesCommand(
        channel, a, [this](const QString &text) { toast(text, 2000); },
        [this, channel] { m_host.openGamesMenu(channel); });
}

// ---- Aliases ----

void CommandDispatcher::handleAliasCommand(const QString &word, const QStringList &a)
{
    // Stands in for the map when no alias store is set, so the lookups below need no null test of
    // their own. It must outlive the reference bound to it on the next line.
    const QMap<QString, QString> none;
    const QMap<QString, QString> &map = m_aliases ? m_aliases->value() : none;
    if (word == QLatin1String("unalias")) {
        if (a.isEmpty())
            return toast(QStringLiteral("Uso: /unalias <nombre>"));
        const QString name = a.at(0).toLower();
        if (!map.contains(name))
            return toast(QStringLiteral("No existe el alias /") + name);
        // The name was just found in the map, which is empty without a store, so m_aliases is not
        // null here.
        m_aliases->remove(name);
        return toast(QStringLiteral("Alias /%1 eliminado").arg(name));
    }
    if (a.isEmpty()) {
        if (map.isEmpty())
            return toast(QStringLiteral("No hay aliases. Crea uno: /alias <nombre> <plantilla>"));
        return m_host.showAliasList(map);
    }
    const QString name = a.at(0).trimmed().toLower();
    if (!CommandAliasStore::isValidAliasName(name))
        return toast(QStringLiteral("Nombre de alias no válido (letras, números y _)"));
    // A name alone shows the alias. "/alias hola " with a trailing blank has a second, empty
    // argument, so it goes on to the empty-template notice instead.
    if (a.size() == 1) {
        if (map.contains(name))
            return toast(QStringLiteral("Alias /%1 = %2").arg(name, map.value(name)));
        return toast(QStringLiteral("No existe el alias /") + name);
    }
    // Everything after the name is the template, blanks included: "/alias s /me saluda a ${1}"
    // stores "/me saluda a ${1}" under "s".
    const QString templ = joined(a, 1).trimmed();
    if (templ.isEmpty())
        return toast(QStringLiteral("La plantilla del alias no puede estar vacía"));
    // It would be kept in the clear and shown back in notices and the alias list.
    if (carriesSecret(templ))
        return toast(QStringLiteral("Un alias no puede guardar contraseñas"));
    if (!m_aliases)
        return toast(QStringLiteral("No se pudo guardar el alias"));
    m_aliases->set(name, templ);
    toast(QStringLiteral("Alias /%1 guardado: %2").arg(name, templ));
}

void CommandDispatcher::expandAlias(const QString &templ, const QStringList &a, int depth)
{
    // With no conversation open, ${channel} is replaced by nothing.
    const QString text = CommandAliasStore::expand(templ, a, m_actions.service().nick(),
                                                   m_host.currentTarget().value_or(QString()));
    const QString trimmed = text.trimmed();
    // A template made only of placeholders can come out blank, and then nothing is sent.
    if (trimmed.isEmpty())
        return;
    // The formatting armed in the composer is not applied to what an alias produces.
    if (trimmed.startsWith(u'/'))
        return handleSlashCommand(trimmed, depth);
    m_host.sendText(trimmed);
}

bool CommandDispatcher::inChannel() const
{
    // A true result also means that there is a current target, which is why callers dereference
    // currentTarget() right after it.
    const auto target = m_host.currentTarget();
    return target && target->startsWith(u'#');
}

bool CommandDispatcher::requireConnection()
{
    if (m_actions.isConnected())
        return true;
    // The user is told here, so callers just return on false.
    refuse(kNotConnected);
    return false;
}

void CommandDispatcher::openPrivate(const QString &nick)
{
    // "/msg #sala ..." speaks in the channel: it opens when joined, and never becomes a
    // private chat named like a channel.
    if (nick.startsWith(u'#')) {
        if (m_actions.service().isJoined(nick.toLower()))
            m_host.openConversation(nick.toLower());
        return;
    }
    // The chat is created before it is opened, and it is opened by its lower-cased name while the
    // nick keeps its typed case.
    m_actions.ensurePrivateChat(nick);
    m_host.openConversation(nick.toLower());
}

bool CommandDispatcher::isBotNick(const QString &nick) const
{
    // Three fixed names count as bots everywhere. Other nicks are judged by RobotRules from the
    // robot list, empty when no provider is set, and the record of the current chat, which is null
    // when no conversation is open.
    const QString n = nick.trimmed().toLower();
    if (n == QLatin1String("robot") || n == QLatin1String("bot") || n == QLatin1String("parlanet"))
        return true;
    const auto target = m_host.currentTarget();
    const ChatChannel *record = target ? m_actions.chat(*target) : nullptr;
    return RobotRules::isRobotNick(n, m_robots ? m_robots() : QList<RobotEntry>(), record,
                                   m_actions.service().network());
}

// ---- Conversations ----

void CommandDispatcher::query(const QStringList &a)
{
    if (a.isEmpty())
        return toast(QStringLiteral("Uso: /query <nick> [mensaje]"));
    const QString n = a.at(0).trimmed();
    // A list ("ana,beto") would be one conversation for several people; a channel is no
    // private chat.
    if (n.isEmpty() || n.contains(u',') || n.startsWith(u'#'))
        return toast(kBadNick);
    // Opened before the message is sent, so the text goes out with its conversation already on
    // screen. A bare "/query ana" only opens it.
    openPrivate(n);
    const QString message = joined(a, 1);
    if (!message.isEmpty())
        m_actions.sendPrivateMessage(n, message);
    toast(QStringLiteral("Abriendo mensaje privado con %1...").arg(n));
}

void CommandDispatcher::msg(const QString &raw)
{
    // Works on the raw text because the message must keep its blanks as typed.
    const auto split = commandWordAndRest(raw);
    if (!split)
        return toast(QStringLiteral("Uso: /msg <nick> <mensaje>"));
    const QString n = split->first.trimmed();
    if (n.isEmpty() || n.contains(u','))
        return toast(kBadNick);
    // Checked before openPrivate so that an offline /msg does not leave an empty conversation
    // behind.
    if (!requireConnection())
        return;
    openPrivate(n);
    // Three routes: a nick gets a private message, a joined channel a normal channel message, and
    // a channel not joined a direct PRIVMSG. The last has no conversation to show it in, so its
    // target must be a single token and a failed send is reported.
    if (!n.startsWith(u'#'))
        m_actions.sendPrivateMessage(n, split->second);
    else if (m_actions.service().isJoined(n.toLower()))
        m_actions.sendChannelMessage(n.toLower(), split->second);
    else if (!ComposerActions::isTargetToken(n) || !m_actions.service().sendPrivmsg(n, split->second))
        return refuse(QStringLiteral("No se pudo enviar el comando"), kUsageExampleMs);
    toast(QStringLiteral("Enviando mensaje privado a %1...").arg(n));
}

void CommandDispatcher::whois(const QStringList &a)
{
    if (a.isEmpty())
        return toast(QStringLiteral("Uso: /whois <nick>"));
    const QString n = a.at(0).trimmed();
    if (n.isEmpty())
        return toast(kBadNick);
    // Asked before anything is sent, so for a bot neither a WHOIS goes out nor a dialog opens that
    // would wait for an answer.
    if (isBotNick(n))
        return toast(QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta "
                                    "para %1.")
                         .arg(n),
                     kUsageExampleMs);
    m_actions.sendWhois(n);
    m_host.showWhoisDialog(n);
    toast(QStringLiteral("Solicitando información de %1...").arg(n));
}

void CommandDispatcher::nick(const QStringList &a)
{
    if (a.isEmpty())
        return toast(QStringLiteral("Uso: /nick <nuevonick>"));
    const QString n = a.at(0).trimmed();
    if (n.isEmpty())
        return toast(kBadNick);
    if (!requireConnection())
        return;
    // Only asks for the change; the notice says it is under way, since the server can still turn
    // the nick down.
    m_actions.changeNick(n);
    toast(QStringLiteral("Cambiando nick a %1...").arg(n));
}

void CommandDispatcher::ignore(const QStringList &a, bool on)
{
    if (a.isEmpty())
        return toast(on ? QStringLiteral("Uso: /ignore <nick>")
                        : QStringLiteral("Uso: /unignore <nick>"));
    const QString n = a.at(0).trimmed();
    if (n.isEmpty())
        return toast(kBadNick);
    if (on) {
        m_actions.ignoreUser(n);
        toast(QStringLiteral("Ignorando mensajes de %1...").arg(n));
    } else {
        m_actions.unignoreUser(n);
        toast(QStringLiteral("Dejando de ignorar mensajes de %1...").arg(n));
    }
}

void CommandDispatcher::topic(const QStringList &a)
{
    if (!inChannel())
        return toast(kNeedChannel);
    const QString channel = *m_host.currentTarget();
    // Any argument makes this a change, even an empty one: "/topic " with a trailing blank passes
    // an empty text to setTopic, while "/topic" alone shows the current topic.
    if (!a.isEmpty()) {
        const QString text = joined(a);
        m_actions.setTopic(channel, text);
        return toast(
            QStringLiteral("Cambiando topic a: %1...").arg(ComposerActions::oneLine(text)));
    }
    const ChatChannel *record = m_actions.chat(channel);
    // The target and the stored name may differ in case, so when the direct lookup finds nothing
    // the names are compared ignoring case, such as "#Sala" with "#sala".
    if (!record) {
        for (const QString &name : m_actions.chatNames()) {
            if (name.compare(channel, Qt::CaseInsensitive) == 0) {
                record = m_actions.chat(name);
                break;
            }
        }
    }
    if (!record || !record->topic || record->topic->isEmpty())
        return toast(QStringLiteral("Este canal no tiene topic"));
    toast(QStringLiteral("Topic: ") + *record->topic, kResultMs);
}

void CommandDispatcher::welcome(const QStringList &a)
{
    if (!inChannel())
        return toast(QStringLiteral("Usa /bienvenida desde un canal"));
    if (!m_actions.supportsChannelMetadata())
        return toast(QStringLiteral("El servidor no admite metadatos de canal"));
    const QString channel = *m_host.currentTarget();
    // Reduced to one line and trimmed before the test below, so text of blanks only counts as
    // empty.
    const QString text = ComposerActions::oneLine(joined(a)).trimmed();
    // An empty text is passed as no value, which stands for removing the welcome rather than
    // storing an empty one.
    m_actions.setMetadata(channel, QStringLiteral("parlanet.welcome"),
                          text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    if (text.isEmpty())
        toast(QStringLiteral("Quitando la bienvenida de %1...").arg(channel));
    else
        toast(QStringLiteral("Bienvenida de %1 actualizada").arg(channel));
}

void CommandDispatcher::who(const QStringList &a)
{
    if (a.isEmpty() && !inChannel())
        return toast(QStringLiteral("Uso: /who <canal> o estar en un canal"));
    // Reached without arguments only when inChannel() held, so the dereference has a target.
    const QString target = a.isEmpty() ? *m_host.currentTarget() : a.at(0).trimmed();
    IRCService &service = m_actions.service();
    if (!service.isConnectedNow())
        return refuse(kNotConnected);
    // One answer, the one whose end names this target; then the listener goes. It dies with
    // this object.
    const QString wanted = IRCService::normalizeChannel(target);
    // The handle is known only once add() has returned, yet the callback needs it to remove
    // itself. Sharing it lets the callback read the value assigned afterwards.
    auto handle = std::make_shared<ListenerHandle>(0);
    QPointer<CommandDispatcher> self(this);
    *handle =
        service.whoEndListeners.add(this, [self, handle, target, wanted, &service](
                                              const QString &mask, const QList<WhoEntry> &entries) {
            // Other WHO queries can finish first. Their masks are compared with the normalised
            // target, and a mismatch leaves the listener waiting.
            if (mask != wanted)
                return;
            service.whoEndListeners.remove(*handle);
            if (self)
                self->m_host.showWhoList(target, entries);
        });
    // Sent after the listener is in place, so the answer cannot arrive unheard.
    m_actions.sendWho(target);
    toast(QStringLiteral("Solicitando información de usuarios..."));
}

void CommandDispatcher::list(const QStringList &a)
{
    // All words are joined again into one pattern; without arguments there is none and the whole
    // list is requested.
    const std::optional<QString> pattern =
        a.isEmpty() ? std::nullopt : std::optional<QString>(joined(a));
    IRCService &service = m_actions.service();
    if (!service.isConnectedNow())
        return refuse(kNotConnected);
    // Answers come in the order asked; this one takes its own, then goes.
    auto *request = new ChannelListRequest(service, this);
    // Whichever outcome arrives releases the request, through deleteLater because the request is
    // still emitting the signal at that moment. If neither arrives, its parent, this dispatcher,
    // deletes it.
    connect(request, &ChannelListRequest::ready, this,
            [this, request, pattern](const QList<ChannelListEntry> &entries) {
                request->deleteLater();
                m_host.showChannelList(pattern, entries);
            });
    connect(request, &ChannelListRequest::failed, this, [this, request](const QString &text) {
        request->deleteLater();
        toast(text);
    });
    // Started after both connections, so an outcome reported during start() is not lost.
    request->start(pattern);
    toast(QStringLiteral("Solicitando lista de canales") +
          (pattern ? QStringLiteral(" (patrón: %1)").arg(*pattern) : QString()) +
          QStringLiteral("..."));
}

void CommandDispatcher::names(const QStringList &a)
{
    if (a.isEmpty() && !inChannel())
        return toast(QStringLiteral("Uso: /names <canal> o estar en un canal"));
    const QString channel = a.isEmpty() ? *m_host.currentTarget() : a.at(0).trimmed();
    m_actions.requestNames(channel);
    // The user list opens at once, without waiting for the reply to the request above.
    m_host.showChannelUsers(channel);
    toast(QStringLiteral("Solicitando lista de usuarios..."));
}

void CommandDispatcher::away(const QStringList &a)
{
    // As in many IRC clients, /away without a text ends the absence, the same action as /back.
    if (a.isEmpty()) {
        m_actions.clearAway();
        return toast(QStringLiteral("Modo away desactivado"));
    }
    const QString text = joined(a);
    m_actions.setAway(text);
    toast(QStringLiteral("Mensaje de ausencia establecido: ") + ComposerActions::oneLine(text));
}

void CommandDispatcher::back()
{
    m_actions.clearAway();
    toast(QStringLiteral("Volviendo de ausencia..."));
}

void CommandDispatcher::me(const QString &raw)
{
    // Taken from the raw text so that blanks inside the action survive.
    const auto rest = commandRest(raw);
    if (!rest)
        return toast(QStringLiteral("Uso: /me <acción>\nEjemplo: /me saluda a todos"),
                     kUsageExampleMs);
    // Any open conversation will do, private ones included, so this does not use inChannel().
    const auto target = m_host.currentTarget();
    if (!target)
        return toast(QStringLiteral("Debes estar en un canal o query para usar este comando"));
    if (!requireConnection())
        return;
    TLOG(QStringLiteral("🔍 [DEBUG /me] Enviando acción a %1").arg(*target));
    m_actions.sendAction(*target, *rest);
}

void CommandDispatcher::ame(const QString &raw)
{
    const auto rest = commandRest(raw);
    if (!rest)
        return toast(QStringLiteral("Uso: /ame <acción>\nEjemplo: /ame saluda a todos"),
                     kUsageExampleMs);
    if (!requireConnection())
        return;
    TLOG(QStringLiteral("🔍 [DEBUG /ame] Enviando acción a todos los canales"));
    // Needs no current conversation, unlike /me, since the action is not tied to the one on
    // screen.
    m_actions.sendActionAll(*rest);
    toast(QStringLiteral("Enviando acción a todos los canales: ") + *rest);
}

void CommandDispatcher::notice(const QStringList &a)
{
    // Counts pieces rather than words, so a trailing blank after the target passes this test with
    // an empty message; sendNoticeLine then decides whether it goes out.
    if (a.size() < 2)
        return toast(QStringLiteral("Uso: /notice <nick/canal> <mensaje>"));
    const QString target = a.at(0).trimmed();
    // A target of several words or names is refused rather than sent as something else.
    if (!m_actions.sendNoticeLine(target, joined(a, 1)))
        return refuse(QStringLiteral("No se pudo enviar el comando"), kUsageExampleMs);
    toast(QStringLiteral("Enviando NOTICE a %1...").arg(target));
}

void CommandDispatcher::join(const QStringList &a)
{
    if (a.isEmpty())
        return toast(QStringLiteral("Uso: /join <canal> [contraseña]"));
    if (!requireConnection())
        return;
    const QString name = a.at(0).trimmed();
    if (name.isEmpty())
        return toast(QStringLiteral("Por favor ingresa un canal válido"));
    // One channel per JOIN: a list or a stray control character is refused here, where the
    // user can be told, rather than dropped further down.
    if (!IrcCodec::isChannelName(IRCService::normalizeChannel(name)))
        return toast(QStringLiteral("Nombre de canal no válido: %1").arg(name));
    // The second word is the key and further words are ignored: "/join #sala clave extra" joins
    // with "clave".
    const std::optional<QString> key =
        a.size() > 1 ? std::optional<QString>(a.at(1).trimmed()) : std::nullopt;
    m_host.joinChannel(name, key);
    toast(QStringLiteral("Uniéndose a %1...").arg(name));
}

void CommandDispatcher::leaveChannel(const QString &name)
{
    QString channel = name.trimmed();
    // Completes the name before lower-casing it, so "Sala" and "#SALA" both leave "#sala".
    if (!channel.startsWith(u'#'))
        channel.prepend(u'#');
    channel = channel.toLower();
    m_actions.partChannel(channel);
    const auto target = m_host.currentTarget();
    // The view moves only if the channel being left is the one on screen; leaving another channel
    // keeps the user where they are.
    if (target && target->compare(channel, Qt::CaseInsensitive) == 0) {
        std::optional<QString> next;
        for (const QString &chat : m_actions.chatNames()) {
            // Picks the first other channel and skips private chats. If there is none, next stays
            // empty and the host is told to open no conversation.
            if (chat.startsWith(u'#') && chat != channel) {
                next = chat;
                break;
            }
        }
        m_host.openConversation(next);
    }
    toast(QStringLiteral("Saliendo de %1...").arg(channel));
}

void CommandDispatcher::part(const QStringList &a)
{
    if (!requireConnection())
        return;
    if (a.isEmpty()) {
        if (!inChannel())
            return toast(QStringLiteral("Uso: /part [canal]\nO estar en un canal para salir"));
        return leaveChannel(*m_host.currentTarget());
    }
    // Only the first word is read: "/part #sala adiós" leaves "#sala" and ignores the rest.
    const QString name = a.at(0).trimmed();
    if (name.isEmpty())
        return toast(QStringLiteral("Por favor especifica un canal o está en uno"));
    leaveChannel(name);
}

void CommandDispatcher::invite(const QStringList &a)
{
    const QString usage = QStringLiteral("Uso: /invite <nick> [canal]");
    if (a.isEmpty())
        return toast(usage);
    if (!requireConnection())
        return;
    const QString n = a.at(0).trimmed();
    QString channel = a.size() > 1 ? a.at(1).trimmed() : QString();
    // The current conversation stands in for a missing channel. It may be a private chat or
    // nothing, which the "#" test below catches: "/invite beto" typed in a chat with ana shows the
    // usage.
    if (channel.isEmpty())
        channel = m_host.currentTarget().value_or(QString());
    if (n.isEmpty() || !channel.startsWith(u'#') || !ComposerActions::isTargetToken(n) ||
        !ComposerActions::isTargetToken(channel))
        return toast(usage + QStringLiteral("\n(indica un canal # o estando en uno)"),
                     kUsageExampleMs);
    m_actions.invite(n, channel);
    toast(QStringLiteral("Invitando a %1 a %2...").arg(n, channel));
}

void CommandDispatcher::quit(const QStringList &a)
{
    // Made a single line because an IRC message ends at a line break; a reason that comes out
    // blank gets the default.
    QString reason = ComposerActions::oneLine(joined(a)).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("Goodbye");
    m_host.logout(reason);
}

void CommandDispatcher::raw(const QStringList &a)
{
    // Joined and trimmed, so the line is sent without outer blanks, and "/raw" followed only by
    // blanks shows the usage.
    const QString line = joined(a).trimmed();
    if (line.isEmpty())
        return toast(QStringLiteral("Uso: /raw <comando IRC>\nEjemplo: /raw WHO #parlanet"),
                     kUsageExampleMs);
    if (!requireConnection())
        return;
    // A PASS or identify line is shown masked.
    if (m_actions.sendRawLine(line))
        toast(QStringLiteral("→ ") + StoredMessage::maskedText(line));
    else
        refuse(QStringLiteral("No se pudo enviar el comando"), kUsageExampleMs);
}
