#include "whois_lookup.h"

#include "base/log.h"
#include "services/irc/irc_service.h"

#include <utility>

WhoisLookup::WhoisLookup(IRCService &service, const QString &nick, WhoisTimings timings,
                         QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_nick(nick.trimmed())
    , m_timings(timings)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &WhoisLookup::onTimeout);
}

WhoisLookup::~WhoisLookup()
{
    stopListening();
}

QString WhoisLookup::timeoutText(const QString &nick)
{
    return QStringLiteral("No se recibió respuesta WHOIS para %1. Intenta de nuevo.").arg(nick);
}

QString WhoisLookup::notConnectedText()
{
    return QStringLiteral("No estás conectado al servidor");
}

void WhoisLookup::start()
{
    TLOG(QStringLiteral("🔍 [WHOIS] Solicitando información de: ") + m_nick);
    if (!m_service.isConnectedNow()) {
        // The line did not go out: nothing is coming back. Told on the next turn, after the
        // caller's own notice.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT waitEnded();
            Q_EMIT failed(notConnectedText());
            Q_EMIT finished();
        });
        return;
    }
    m_timeout.start(m_timings.timeoutMs);
    m_listener = m_service.userInfoListeners.add(
        this, [this](const IRCUser &record) { onUserInfo(record); });
    if (const std::optional<IRCUser> cached = m_service.getUser(m_nick))
        answer(*cached, false);
}

void WhoisLookup::onUserInfo(const IRCUser &record)
{
    TLOG(QStringLiteral("🔍 [WHOIS] Información recibida para: %1 (buscando: %2)")
             .arg(record.nick, m_nick));
    if (record.nick.toLower() != m_nick.toLower())
        return;
    // An away line inside a WHOIS reply is announced before the reply ends; the end of the
    // reply carries the whole record.
    for (auto it = m_service.whoisInProgress().cbegin(); it != m_service.whoisInProgress().cend();
         ++it) {
        if (it.key().compare(m_nick, Qt::CaseInsensitive) == 0)
            return;
    }
    answer(record, true);
}

void WhoisLookup::answer(const IRCUser &record, bool fresh)
{
    // A cached record may be old (channels since joined or left): the reply to the line just
    // sent still comes and replaces it.
    if (fresh) {
        stopListening();
        m_timeout.stop();
    }
    if (!std::exchange(m_answered, true))
        Q_EMIT waitEnded();
    QTimer::singleShot(m_timings.openDelayMs, this, [this, record, fresh] {
        Q_EMIT answered(record);
        if (fresh)
            Q_EMIT finished();
    });
}

void WhoisLookup::onTimeout()
{
    stopListening();
    // With a cached record shown, a reply that never came leaves it as it is.
    if (!m_answered) {
        Q_EMIT waitEnded();
        Q_EMIT failed(timeoutText(m_nick));
    }
    Q_EMIT finished();
}

void WhoisLookup::stopListening()
{
    if (m_listener != 0) {
        m_service.removeUserListener(m_listener);
        m_listener = 0;
    }
}
