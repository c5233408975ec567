#include "state/app/connection_log.h"

#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"

#include <QTime>

namespace {

// Where the command word starts, after the tags and the prefix; the prefix's end in `prefixEnd`.
qsizetype commandStart(QStringView line, qsizetype &prefixEnd)
{
    qsizetype at = 0;
    if (line.startsWith(u'@')) {
        at = line.indexOf(u' ');
        if (at < 0)
            return -1;
        while (at < line.size() && line.at(at) == u' ')
            ++at;
    }
    prefixEnd = at;
    if (at < line.size() && line.at(at) == u':') {
        const qsizetype space = line.indexOf(u' ', at);
        if (space < 0)
            return -1;
        prefixEnd = space;
        at = space;
        while (at < line.size() && line.at(at) == u' ')
            ++at;
    }
    return at;
}

} // namespace

ConnectionLineKind connectionLineKind(const QString &line)
{
    auto has = [&line](QStringView piece) { return line.contains(piece); };
    if (has(u"353") || has(u"NAMES") || has(u"📋"))
        return ConnectionLineKind::names;
    if (has(u"366"))
        return ConnectionLineKind::namesEnd;
    if (has(u"✅"))
        return ConnectionLineKind::success;
    if (has(u"⚠️") || has(u"ERROR") || has(u"❌"))
        return ConnectionLineKind::error;
    if (has(u"JOIN"))
        return ConnectionLineKind::join;
    if (has(u"🔍"))
        return ConnectionLineKind::search;
    if (has(u"📡") || has(u"CONNECT"))
        return ConnectionLineKind::connect;
    return ConnectionLineKind::plain;
}

ConnectionLog &ConnectionLog::of(AppState &app)
{
    if (auto *log = app.findChild<ConnectionLog *>(QString(), Qt::FindDirectChildrenOnly))
        return *log;
    auto *log = new ConnectionLog(app.irc());
    log->setParent(&app);
    return *log;
}

ConnectionLog::ConnectionLog(IRCService &irc, QObject *parent)
    : QObject(parent)
{
    irc.rawDataListeners.add(this, [this](const QString &data) { addServerData(data); });
}

bool ConnectionLog::isConnectionEvent(QStringView line)
{
    qsizetype prefixEnd = 0;
    const qsizetype at = commandStart(line, prefixEnd);
    if (at < 0 || at >= line.size())
        return false;
    qsizetype end = line.indexOf(u' ', at);
    if (end < 0)
        end = line.size();
    const QStringView command = line.mid(at, end - at);
    auto is = [&command](const char *word) {
        return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (is("PRIVMSG") || is("TAGMSG") || is("PING") || is("PONG"))
        return false;
    // A server's notice tells of the connection; a user's (nick!user@host) is chat.
    if (is("NOTICE"))
        return !line.mid(0, prefixEnd).contains(u'!');
    return true;
}

void ConnectionLog::addServerData(const QString &data)
{
    // Views: a busy channel's chat lines are turned away without a copy of each.
    for (const QStringView line : QStringView(data).tokenize(u"\r\n", Qt::SkipEmptyParts))
        add(line);
}

void ConnectionLog::add(QStringView line)
{
    if (line.isEmpty() || !isConnectionEvent(line))
        return;
    // The service masks what it wrote itself; a command echoed after the prefix is masked here.
    qsizetype prefixEnd = 0;
    const qsizetype at = commandStart(line, prefixEnd);
    const QString rest = line.mid(at).toString();
    const QString masked = IrcCodec::maskSecrets(rest);
    m_lines.append(QStringLiteral("[") + clockText() + QStringLiteral("] ") +
                   (masked == rest ? line.toString() : line.left(at).toString() + masked));
    ++m_total;
    if (m_lines.size() > kMaxLines)
        m_lines.remove(0, m_lines.size() - kMaxLines);
    Q_EMIT changed();
}

QString ConnectionLog::clockText()
{
    // Formatted once a second, not once a line.
    const QTime now = QTime::currentTime();
    const int second = now.msecsSinceStartOfDay() / 1000;
    if (second != m_clockSecond) {
        m_clockSecond = second;
        m_clockText = now.toString(QStringLiteral("HH:mm:ss"));
    }
    return m_clockText;
}
