/*
 * Turns user requests about a channel into MODE and TOPIC lines and refuses input that could not
 * stand as one IRC parameter. Bans, flags, keys and limits all end in setMode, which checks the
 * parts, notes the line with noteUserCommand and passes it to sendUserCommand. The key and limit
 * methods also change the local ChatChannel and notify its listeners, without waiting for the
 * server's reply. Asking for the current modes goes through sendAutomatic instead, under a key
 * made from the channel name.
 */
#include "services/irc/irc_service.h"

#include "base/log.h"

namespace {

// One parameter: no separator, no line break, not read as the trailing one, no second target.
bool isToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !t.contains(u'\t') && !t.startsWith(u':') &&
           !t.contains(u',') && !IrcCodec::hasLineBreakOrNul(t);
}

bool isChannelName(const QString &ch)
{
    // The size check refuses a bare "#"; "#a" is the shortest name that passes.
    return ch.size() > 1 && ch.startsWith(u'#') && isToken(ch);
}

// A mode text as typed ("+n +t", "+k clave"): single spaces, one line, not empty.
std::optional<QString> modeText(const QString &text)
{
    // Tested before simplified(), which would turn a line break into a space and hide it.
    if (IrcCodec::hasLineBreakOrNul(text))
        return std::nullopt;
    const QString t = text.simplified();
    if (t.isEmpty() || t.startsWith(u':'))
        return std::nullopt;
    return t;
}

QString modesKey(const QString &ch)
{
    return QStringLiteral("modes:") + ch;
}

} // namespace

bool IRCService::setMode(const QString &channel, const QString &mode,
                         const std::optional<QString> &nick)
{
    const QString ch = normalizeChannel(channel);
    const std::optional<QString> modes = modeText(mode);
    const QString who = nick ? nick->trimmed() : QString();
    // A missing nick is fine, but one that is given and blank fails isToken, so a mode never goes
    // out with its argument lost.
    if (!isChannelName(ch) || !modes || (nick && !isToken(who))) {
        TLOG(QStringLiteral("⚠️ [IRCService] setMode: argumentos no válidos en %1")
                 .arg(IrcCodec::foldLineBreaks(ch)));
        return false;
    }
    QString line = QStringLiteral("MODE %1 %2").arg(ch, *modes);
    if (nick)
        line += u' ' + who;
    noteUserCommand(ch, line);
    return sendUserCommand(line, ch);
}

bool IRCService::setChannelModes(const QString &channel, const QString &modes,
                                 const std::optional<QString> &argument)
{
    const QString arg = argument ? argument->trimmed() : QString();
    // A blank argument counts as none, because setMode refuses an empty one.
    if (arg.isEmpty())
        return setMode(channel, modes);
    return setMode(channel, modes, arg);
}

bool IRCService::addBan(const QString &channel, const QString &mask)
{
    const QString m = mask.trimmed();
    if (!isToken(m))
        return false;
    return setMode(channel, QStringLiteral("+b"), m);
}

bool IRCService::removeBan(const QString &channel, const QString &mask)
{
    const QString m = mask.trimmed();
    if (!isToken(m))
        return false;
    return setMode(channel, QStringLiteral("-b"), m);
}

bool IRCService::setTopic(const QString &channel, const QString &topic)
{
    const QString ch = normalizeChannel(channel);
    // The topic is one line: breaks typed in a multi-line field become spaces.
    QString text = topic;
    // The pair goes first, so "a\r\nb" gets one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    text.remove(QChar(0));
    text = text.trimmed();
    // Blank text is refused, as "TOPIC #canal :" would clear the topic.
    if (!isChannelName(ch) || text.isEmpty())
        return false;
    const QString line = QStringLiteral("TOPIC %1 :%2").arg(ch, text);
    noteUserCommand(ch, line);
    return sendUserCommand(line, ch);
}

bool IRCService::requestChannelModes(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    if (!isChannelName(ch))
        return false;
    return sendAutomatic(QStringLiteral("MODE ") + ch, modesKey(ch));
}

bool IRCService::setChannelModeFlag(const QString &channel, QChar letter, bool enable)
{
    // isLetter() accepts letters of any script; the 0x7f bound leaves ASCII ones, so 'ñ' is
    // refused.
    if (!letter.isLetter() || letter.unicode() > 0x7f)
        return false;
    return setMode(channel, QString(enable ? u'+' : u'-') + letter);
}

// A key with text sets +k; a missing or blank one removes it.
bool IRCService::setChannelKey(const QString &channel, const std::optional<QString> &key)
{
    const QString ch = normalizeChannel(channel);
    const QString k = key ? key->trimmed() : QString();
    if (!k.isEmpty()) {
        if (!isToken(k))
            return false;
        if (!setMode(ch, QStringLiteral("+k"), k))
            return false;
        if (ChatChannel *c = chat(ch)) {
            c->key = k;
            channelListeners.notify(ch);
        }
        return true;
    }
    ChatChannel *c = chat(ch);
    const QString stored = c && c->key ? *c->key : QString();
    // The stored key goes along with -k when it is known and valid as a parameter; otherwise -k
    // goes alone.
    const bool sent = isToken(stored) ? setMode(ch, QStringLiteral("-k"), stored)
                                      : setMode(ch, QStringLiteral("-k"));
    // Looked up again, so nothing depends on c staying valid through setMode.
    if (ChatChannel *after = chat(ch); after && after->key) {
        after->key.reset();
        channelListeners.notify(ch);
    }
    return sent;
}

bool IRCService::setChannelLimit(const QString &channel, std::optional<int> limit)
{
    const QString ch = normalizeChannel(channel);
    // A missing limit and one below 1 both mean removal: 0 sends "-l", 25 sends "+l 25".
    if (limit && *limit >= 1) {
        if (!setMode(ch, QStringLiteral("+l"), QString::number(*limit)))
            return false;
        if (ChatChannel *c = chat(ch)) {
            c->limit = *limit;
            channelListeners.notify(ch);
        }
        return true;
    }
    const bool sent = setMode(ch, QStringLiteral("-l"));
    if (ChatChannel *c = chat(ch); c && c->limit) {
        c->limit.reset();
        channelListeners.notify(ch);
    }
    return sent;
}

void IRCService::on368(const IrcLine &l)
{
    // The reply that ends a ban list carries our nick first and the channel second, hence
    // param(1).
    if (l.paramCount() >= 2)
        finishAutomatic(QStringLiteral("bans:") + normalizeChannel(l.param(1)));
}
