/*
 * Asks the web service whether a nick is staff and remembers one answer, for the last nick
 * checked. isStaffCached replies at once and may start check in the background; check does the
 * request and updates nick, answer and time together. m_inFlight keeps it to one request,
 * whichever nick it is for.
 */
#include "staff_check_service.h"

#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

StaffCheckService::StaffCheckService(QString webApiBase, QNetworkAccessManager *network,
                                     StaffCheckTimings timings, Clock clock, QObject *parent)
    : QObject(parent)
    , m_base(std::move(webApiBase))
    , m_timings(timings)
    , m_clock(std::move(clock))
{
    // The empty deleter leaves a manager passed in with its owner, who must keep it alive; one
    // made later in check is owned here.
    if (network)
        m_network = std::shared_ptr<QNetworkAccessManager>(network, [](QNetworkAccessManager *) {});
}

StaffCheckService::~StaffCheckService() = default;

// An answer exactly cacheMs old is already stale.
bool StaffCheckService::freshFor(const QString &nick) const
{
    return m_lastNick && m_lastNick->compare(nick, Qt::CaseInsensitive) == 0 && m_checkedAt &&
           m_checkedAt->millisTo(m_clock()) < m_timings.cacheMs;
}

bool StaffCheckService::isStaffCached(const QString &nick)
{
    const QString n = nick.trimmed();
    if (n.isEmpty())
        return false;
    if (freshFor(n))
        return m_isStaff;
    if (!m_inFlight)
        QCoro::connect(check(n), this, [](bool) {});
    return false;
}

QCoro::Task<bool> StaffCheckService::check(QString nick, bool force)
{
    const QString n = nick.trimmed();
    if (n.isEmpty())
        co_return false;
    if (!force && freshFor(n))
        co_return m_isStaff;
    // While another request runs, this call doesn't wait for it but goes straight to the last
    // line, which answers from what is stored.
    if (!m_inFlight) {
        m_inFlight = true;
        if (!m_network)
            m_network = std::make_shared<QNetworkAccessManager>();
        // The local copy keeps an owned manager alive through the wait even if the service is
        // destroyed meanwhile; self then tells that members must not be touched.
        const std::shared_ptr<QNetworkAccessManager> network = m_network;
        const QPointer<StaffCheckService> self(this);
        QUrl url(webAddress(m_base, u"/staff_check.php"));
        url.setQuery(QStringLiteral("nick=") + QString::fromLatin1(QUrl::toPercentEncoding(n)),
                     QUrl::StrictMode);
        QCoro::Task<WebResponse> getting =
            webGet(*network, QNetworkRequest(url), m_timings.timeoutMs);
        const WebResponse response = co_await std::move(getting);
        if (!self)
            co_return false;
        m_inFlight = false;
        if (response.status == 200) {
            const QJsonDocument doc = QJsonDocument::fromJson(response.body);
            if (doc.isObject()) {
                // Only a JSON true counts; "true" as text, 1 or a missing member give false.
                m_isStaff = doc.object().value(QLatin1String("isStaff")) == QJsonValue(true);
                m_lastNick = n;
                m_checkedAt = m_clock();
                Q_EMIT result(m_isStaff);
            }
        }
    }
    co_return m_lastNick && m_lastNick->compare(n, Qt::CaseInsensitive) == 0 ? m_isStaff : false;
}
