#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppState;
class IRCService;

// What a log line tells, by the first rule its text (letter case kept) matches: "353", "NAMES"
// or "📋"; "366"; "✅"; "⚠️", "ERROR" or "❌"; "JOIN"; "🔍"; "📡" or "CONNECT"; else
// plain.
enum class ConnectionLineKind { names, namesEnd, success, error, join, search, connect, plain };
ConnectionLineKind connectionLineKind(const QString &line);

// The connection log of this run, for the "Debug (Conexión)" window: each line the server sent
// that tells of the connection (registration, numerics, joins, modes, errors), as
// "[HH:MM:SS] " + the line, oldest first, the newest 1000. Chat text (PRIVMSG, TAGMSG and
// other users' NOTICEs) and the PING/PONG heartbeat stay out; secrets are masked.
class ConnectionLog : public QObject
{
    Q_OBJECT
public:
    // The app's log, listening from its first use on.
    static ConnectionLog &of(AppState &app);
    explicit ConnectionLog(IRCService &irc, QObject *parent = nullptr);

    const QStringList &lines() const { return m_lines; }
    // Lines ever added, dropped ones included: tells a reader what is new since it looked.
    qint64 total() const { return m_total; }

    // Adds a line the server sent, when it is a connection event (several lines split at CR LF).
    void addServerData(const QString &data);
    static bool isConnectionEvent(QStringView line);

    static constexpr int kMaxLines = 1000;

Q_SIGNALS:
    void changed();

private:
    void add(QStringView line);
    QString clockText();

    QStringList m_lines;
    qint64 m_total = 0;
    int m_clockSecond = -1;
    QString m_clockText;
};
