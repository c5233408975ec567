#pragma once

#include "base/listener_list.h"
#include "models/irc_user.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class IRCService;

// Since when a user is connected, counted in whole 24-hour periods before now: "Hoy a las
// 14:05", "Ayer a las 09:30", "Hace 3 días", then the date ("3/2/2025"). A time slightly in
// the future (clock skew) counts as today.
QString connectedSinceText(const QDateTime &since, const QDateTime &now);

// The "Buscar Usuario" card's lookup: a WHOIS for the typed nick, answered by the first record
// of that nick (any letter case) the service announces, or the time-out. One lookup at a time;
// its callback and timer end with the lookup and with this object.
class UserSearch : public QObject
{
    Q_OBJECT
public:
    explicit UserSearch(IRCService &service, int timeoutMs = 5000, QObject *parent = nullptr);
    ~UserSearch() override;

    // Blank input does nothing; a WHOIS that cannot go out ends at once with the error.
    void searchUser(const QString &input);
    bool isSearching() const { return m_listener != 0; }
    const std::optional<IRCUser> &result() const { return m_result; }
    QString errorText() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    void finish(std::optional<IRCUser> result, const QString &error);
    void stopListening();

    IRCService &m_service;
    QTimer m_timeout;
    QString m_nick;
    ListenerHandle m_listener = 0;
    std::optional<IRCUser> m_result;
    QString m_error;
};
