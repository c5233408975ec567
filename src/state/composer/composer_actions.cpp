/*
 * Carries the composer's requests to one IRCService, held by reference, so the service must
 * outlive this object. Most methods forward the call and hand back the service's result unchanged.
 * Topic, notice, list and invite requests are built here as protocol lines: the parameters are
 * checked first, free text is flattened by oneLine, and the line goes out through sendRaw. A false
 * result can mean either a failed check here or a refusal by the service.
 */
#include "state/composer/composer_actions.h"

#include "base/log.h"
#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"

ComposerActions::ComposerActions(IRCService &service)
    : m_service(service)
{}

bool ComposerActions::isConnected() const
{
    return m_service.isConnected();
}

QString ComposerActions::ownNick() const
{
    return m_service.nick();
}

// In an IRC line a space ends a parameter, a comma separates several targets and a leading colon
// starts the trailing text. So "ana" passes, while "ana,luis", ":ana" and the empty string fail.
bool ComposerActions::isTargetToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !t.contains(u',') && !t.startsWith(u':') &&
           !IrcCodec::hasLineBreakOrNul(t);
}

QString ComposerActions::oneLine(const QString &text)
{
    QString t = text;
    // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", where replacing each
    // character alone would give two. NUL is removed rather than replaced.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(u'\r', u' ').replace(u'\n', u' ');
    t.remove(QChar(0));
    return t;
}

bool ComposerActions::sendChannelMessage(const QString &channel, const QString &text,
                                         QStringList *refused)
{
    return m_service.sendMessage(channel, text, std::nullopt, refused);
}

bool ComposerActions::sendPrivateMessage(const QString &nick, const QString &text,
                                         QStringList *refused)
{
    const QString n = nick.trimmed();
    // This line is built only to be tested: if maskSecrets changes it, the text holds a secret.
    // Both values go into a single arg() call, so a "%2" inside the nick is not taken for a
    // placeholder.
    const QString wire = QStringLiteral("PRIVMSG %1 :%2").arg(n, text);
    if (IrcCodec::maskSecrets(wire) != wire) {
        // On this path the trimmed nick is checked here before use, and `refused` is left
        // untouched. Ordinary text goes on with the nick as it was given.
        if (!isTargetToken(n))
            return false;
        return m_service.sendPrivmsg(n, text);
    }
    return m_service.sendPrivateMessage(nick, text, refused);
}

void ComposerActions::sendPrivateNotice(const QString &nick, const QString &text)
{
    m_service.sendNotice(nick, text);
}

bool ComposerActions::sendAction(const QString &target, const QString &text)
{
    return m_service.sendAction(target, text);
}

bool ComposerActions::sendActionAll(const QString &text)
{
    return m_service.sendActionAll(text);
}

void ComposerActions::ensurePrivateChat(const QString &nick)
{
    const QString key = nick.trimmed().toLower();
    // Must be read before the next call, after which the chat exists either way. Listeners are
    // notified only for a new chat, so repeated calls stay quiet.
    const bool created = !m_service.chat(key);
    m_service.ensurePrivateChat(nick);
    if (created)
        m_service.channelListeners.notify(key);
}

void ComposerActions::joinChannel(const QString &name, const std::optional<QString> &key)
{
    m_service.joinChannel(name, key);
}

bool ComposerActions::partChannel(const QString &channel)
{
    return m_service.partChannel(channel);
}

QStringList ComposerActions::chatNames() const
{
    return m_service.channels().keys();
}

// Null when there is no chat of that name, so test the result before using it.
const ChatChannel *ComposerActions::chat(const QString &name) const
{
    return m_service.chat(name);
}

void ComposerActions::sendWhois(const QString &nick)
{
    m_service.sendWhois(nick);
}

bool ComposerActions::changeNick(const QString &nick)
{
    return m_service.changeNick(nick);
}

bool ComposerActions::ignoreUser(const QString &nick)
{
    return m_service.ignoreUser(nick);
}

bool ComposerActions::unignoreUser(const QString &nick)
{
    return m_service.unignoreUser(nick);
}

bool ComposerActions::setTopic(const QString &channel, const QString &text)
{
    const QString ch = IrcCodec::normalizeChannel(channel);
    // A normalised channel of one character is a bare prefix with no name. An empty text is
    // allowed and sends "TOPIC #canal :", which in IRC clears the topic.
    if (ch.size() < 2 || !isTargetToken(ch))
        return false;
    return m_service.sendRaw(QStringLiteral("TOPIC ") + ch + QStringLiteral(" :") + oneLine(text));
}

bool ComposerActions::supportsChannelMetadata() const
{
    return m_service.supportsMetadata();
}

bool ComposerActions::setMetadata(const QString &target, const QString &key,
                                  const std::optional<QString> &value)
{
    return m_service.setMetadata(target, key, value);
}

void ComposerActions::sendWho(const QString &target)
{
    m_service.sendWho(target);
}

bool ComposerActions::requestChannelList(const std::optional<QString> &pattern)
{
    if (!pattern || pattern->isEmpty())
        return m_service.sendRaw(QStringLiteral("LIST"));
    // A pattern with a line break or NUL is refused, not flattened as a topic or notice text is.
    // No pattern, or an empty one, asks for the whole list.
    if (IrcCodec::hasLineBreakOrNul(*pattern))
        return false;
    return m_service.sendRaw(QStringLiteral("LIST ") + *pattern);
}

bool ComposerActions::requestNames(const QString &channel)
{
    return m_service.requestNames(channel);
}

bool ComposerActions::setAway(const QString &text)
{
    return m_service.setAway(text);
}

bool ComposerActions::clearAway()
{
    return m_service.clearAway();
}

bool ComposerActions::sendNoticeLine(const QString &target, const QString &text)
{
    if (!isTargetToken(target)) {
        TLOG(QStringLiteral("⚠️ [Composer] NOTICE no enviado: destino no válido"));
        return false;
    }
    // The colon marks the rest as one trailing parameter, so the text may contain blanks.
    return m_service.sendRaw(QStringLiteral("NOTICE ") + target + QStringLiteral(" :") +
                             oneLine(text));
}

bool ComposerActions::sendRawLine(const QString &line)
{
    return m_service.sendRaw(line);
}

// Both values must be single tokens, because they are placed side by side: "INVITE ana #ayuda".
// The channel is used as given, without the normalising that setTopic does.
bool ComposerActions::invite(const QString &nick, const QString &channel)
{
    if (!isTargetToken(nick) || !isTargetToken(channel))
        return false;
    return sendRawLine(QStringLiteral("INVITE ") + nick + u' ' + channel);
}
