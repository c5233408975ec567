#pragma once

#include "base/listener_list.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class IRCService;

// What the result dialog of a server-information or operator command shows: the next reply
// the service collects, taken once, as rows with their icon and cleaned text.
//
// Create it in the same turn of the event loop as the request it waits for (before or after
// the call). It listens once: it stops at the reply, at its own time-out (no reply at all:
// "No se recibieron resultados"), when cancel() is called and when it is destroyed.
class ServerInfoResult : public QObject
{
    Q_OBJECT
public:
    enum class Icon { Info, Success, Error };
    struct Row
    {
        QString text;
        Icon icon = Icon::Info;
        bool operator==(const Row &) const = default;
    };

    ServerInfoResult(IRCService &service, QString title, QObject *parent = nullptr);
    ~ServerInfoResult() override;

    QString title() const { return m_title; }
    bool isFinished() const { return m_finished; }
    // Finished without any reply from the service.
    bool timedOut() const { return m_timedOut; }
    // The reply's lines as received, passwords masked.
    const QStringList &lines() const { return m_lines; }
    const QList<Row> &rows() const { return m_rows; }
    bool hasResults() const { return !m_rows.isEmpty(); }
    // The dialog gave up before the reply (closed, screen gone).
    void cancel();

    static Row rowFor(const QString &line);
    // The line without a leading log tag ("[info] ", "[error] ", ...) or server stamp.
    static QString cleanLine(const QString &line);
    static Icon iconFor(const QString &line);
    // The dialog title of a command ("MOTD" -> "Mensaje del Día"); the command itself when it
    // has none.
    static QString titleFor(const QString &command);
    static QString noResultsText() { return QStringLiteral("No se recibieron resultados"); }
    static QString closeText() { return QStringLiteral("Cerrar"); }

Q_SIGNALS:
    void finished();

private:
    void finish(const QStringList &lines, bool timedOut);
    void stopListening();

    QPointer<IRCService> m_service;
    QString m_title;
    ListenerHandle m_listener = 0;
    QTimer m_timeout;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_timedOut = false;
    QStringList m_lines;
    QList<Row> m_rows;
};
