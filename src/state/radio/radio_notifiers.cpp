/*
 * Fetches the radio's web status on a timer into an observable state, and settles on one live DJ
 * name from two separate sources. A refresh keeps the old status while it waits and when it fails,
 * and a flag lets one request run at a time. The DJ side stores each source's name on its own and
 * recomputes the published value after a change to either.
 */
#include "state/radio/radio_notifiers.h"

#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"

#include <QPointer>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

RadioStatusNotifier::RadioStatusNotifier(QNetworkAccessManager *network, QString webApiBase,
                                         RadioStatusTimings timings, QObject *parent)
    : ValueNotifier({}, parent)
    , m_network(network)
    , m_base(std::move(webApiBase))
    , m_timings(timings)
{
    connect(&m_refreshTimer, &QTimer::timeout, this,
            [this] { StartUp::runDetached(refresh(false), QStringLiteral("RadioStatus")); });
}

RadioStatusNotifier::~RadioStatusNotifier()
{
    m_refreshTimer.stop();
}

QCoro::Task<> RadioStatusNotifier::refresh(bool showLoading)
{
    // A call made while another request runs returns at once, so a slow answer can't overlap the
    // next tick.
    if (!m_network || m_inFlight)
        co_return;
    if (showLoading) {
        RadioStatusState s = value();
        s.loading = true;
        s.error.reset();
        set(std::move(s));
    }
    m_inFlight = true;
    QPointer<RadioStatusNotifier> self(this);
    QString error;
    std::optional<RadioStatus> status;
    try {
        status = co_await RadioWeb::fetchStatus(*m_network, m_base, m_timings.timeoutMs);
    } catch (const AppError &e) {
        error = e.message();
    }
    // The notifier may have been destroyed while the request was pending, so no member is touched
    // before this check.
    if (!self)
        co_return;
    m_inFlight = false;
    RadioStatusState s = value();
    s.loading = false;
    if (status) {
        s.status = std::move(status);
        s.error.reset();
        s.lastUpdated = Timestamp::now();
    } else {
        TLOG(QStringLiteral("⚠️ [RadioStatus] No se pudo leer el estado de la radio: %1")
                 .arg(error));
        s.error = error;
    }
    set(std::move(s));
}

void RadioStatusNotifier::startPolling()
{
    if (m_refreshTimer.isActive())
        return;
    m_refreshTimer.start(m_timings.pollMs);
    // This first refresh shows loading, since showLoading defaults to true; the timer's ticks pass
    // false.
    StartUp::runDetached(refresh(), QStringLiteral("RadioStatus"));
}

// A request already in flight isn't cancelled and still publishes its result.
void RadioStatusNotifier::stopPolling()
{
    m_refreshTimer.stop();
}

LiveDjNotifier::LiveDjNotifier(QObject *parent)
    : ValueNotifier(std::nullopt, parent)
{}

namespace {

std::optional<QString> cleanName(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name->trimmed();
}

} // namespace

void LiveDjNotifier::setFromStatus(const std::optional<QString> &name)
{
    m_statusName = cleanName(name);
    recompute();
}

void LiveDjNotifier::onBotEvent(const RadioBotLines::DjPresenceEvent &event)
{
    // Both other kinds clear the bot's name, whoever they concern; a name from the status still
    // stands.
    if (event.kind == RadioBotLines::DjPresenceEvent::onAir)
        m_botName = cleanName(event.name);
    else
        m_botName.reset();
    recompute();
}

bool LiveDjNotifier::isLiveDj(const QString &nick) const
{
    return value() && !nick.trimmed().isEmpty() &&
           value()->compare(nick.trimmed(), Qt::CaseInsensitive) == 0;
}

void LiveDjNotifier::recompute()
{
    // With status "nova" and bot "sol" the value is "nova"; once the status names nobody, it falls
    // back to "sol".
    std::optional<QString> next = m_statusName ? m_statusName : m_botName;
    if (next == value())
        return;
    set(std::move(next));
}

