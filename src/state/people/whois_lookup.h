#pragma once

#include "base/listener_list.h"
#include "models/irc_user.h"

#include <QObject>
#include <QString>
#include <QTimer>

class IRCService;

struct WhoisTimings
{
    int timeoutMs = 8000;
    // The result opens this long after the waiting dialog closed.
    int openDelayMs = 100;
};

// One WHOIS wait, after the caller sent the WHOIS line: the service's cached record answers at
// once, and the first record of the same nick (any letter case) that the service announces
// answers again, replacing it; without either, the time-out. The user-info callback and the
// timers end with this object and with the wait; the owner deletes it on finished().
class WhoisLookup : public QObject
{
    Q_OBJECT
public:
    WhoisLookup(IRCService &service, const QString &nick, WhoisTimings timings = {},
                QObject *parent = nullptr);
    ~WhoisLookup() override;

    // Without a connection the wait ends at once with failed().
    void start();
    QString nick() const { return m_nick; }
    bool isWaiting() const { return m_listener != 0; }

    static QString timeoutText(const QString &nick);
    static QString notConnectedText();

Q_SIGNALS:
    // The waiting part is over (answer or time-out): the waiting dialog closes.
    void waitEnded();
    // Once for a cached record, and again for the fresh reply that replaces it.
    void answered(const IRCUser &record);
    void failed(const QString &notice);
    void finished();

private:
    void onUserInfo(const IRCUser &record);
    void onTimeout();
    void answer(const IRCUser &record, bool fresh);
    void stopListening();

    IRCService &m_service;
    QString m_nick;
    WhoisTimings m_timings;
    QTimer m_timeout;
    ListenerHandle m_listener = 0;
    bool m_answered = false;
};
