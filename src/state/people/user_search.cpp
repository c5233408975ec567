/*
 * Runs one WHOIS lookup at a time and words how long a user has been connected. searchUser()
 * registers a listener and starts the timer before it sends the line; a matching record, the
 * time-out or a missing connection then leads to finish(), which stops both, stores the outcome
 * and emits changed(). The listener handle doubles as the searching state, so it is cleared before
 * changed() goes out.
 */
#include "user_search.h"

#include "services/irc/irc_service.h"

#include <QLocale>

QString connectedSinceText(const QDateTime &since, const QDateTime &now)
{
    // 100,000 seconds divide down to 1 and read "Ayer"; a negative difference is raised to 0.
    const qint64 days = std::max<qint64>(0, since.secsTo(now) / 86400);
    const QString time = since.toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return QStringLiteral("Hoy a las ") + time;
    if (days == 1)
        return QStringLiteral("Ayer a las ") + time;
    if (days < 7)
        return QStringLiteral("Hace %1 días").arg(days);
    return since.toString(QStringLiteral("d/M/yyyy"));
}

UserSearch::UserSearch(IRCService &service, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finish(std::nullopt, QStringLiteral("Tiempo de espera agotado para ") + m_nick);
    });
}

UserSearch::~UserSearch()
{
    stopListening();
}

void UserSearch::searchUser(const QString &input)
{
    const QString nick = input.trimmed();
    if (nick.isEmpty())
        return;
    // A new search replaces a running one: its listener goes first, since m_listener can hold one
    // handle only.
    stopListening();
    m_nick = nick;
    m_error.clear();
    if (!m_service.isConnectedNow()) {
        // Handing m_result back keeps the last user found next to the error, whereas the time-out
        // clears it.
        finish(m_result, QStringLiteral("No estás conectado al servidor"));
        return;
    }
    m_listener = m_service.userInfoListeners.add(this, [this](const IRCUser &record) {
        // A refusal (401) announces a bare record: not an answer, the wait runs out.
        if (record.nick.compare(m_nick, Qt::CaseInsensitive) != 0 ||
            (!record.host && !record.username))
            return;
        // An away line inside the reply comes before its end, which carries the whole record.
        for (auto it = m_service.whoisInProgress().cbegin();
             it != m_service.whoisInProgress().cend(); ++it) {
            if (it.key().compare(m_nick, Qt::CaseInsensitive) == 0)
                return;
        }
        // The result is read from the service's store, not from the announced record; finding none
        // there ends the search with an error.
        const std::optional<IRCUser> known = m_service.getUser(m_nick);
        finish(known,
               known ? QString() : QStringLiteral("No se encontró información para ") + m_nick);
    });
    m_timeout.start();
    m_service.sendWhois(nick);
    Q_EMIT changed();
}

void UserSearch::finish(std::optional<IRCUser> result, const QString &error)
{
    stopListening();
    m_result = std::move(result);
    m_error = error;
    Q_EMIT changed();
}

void UserSearch::stopListening()
{
    m_timeout.stop();
    if (m_listener != 0) {
        m_service.removeUserListener(m_listener);
        m_listener = 0;
    }
}
