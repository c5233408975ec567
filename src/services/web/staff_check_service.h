#pragma once

#include "base/clock.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct StaffCheckTimings
{
    int timeoutMs = 6000;
    qint64 cacheMs = 600'000;
};

// Whether a nick belongs to the network's staff, asked of the web service
// (GET <webApiBase>/staff_check.php?nick=<nick>, JSON {"isStaff": true}) and kept ten minutes.
// The answer only decides what the client shows; the server still judges every command.
// One request at a time; failures leave the last answer.
class StaffCheckService : public QObject
{
    Q_OBJECT
public:
    explicit StaffCheckService(QString webApiBase, QNetworkAccessManager *network = nullptr,
                               StaffCheckTimings timings = {}, Clock clock = systemClock(),
                               QObject *parent = nullptr);
    ~StaffCheckService() override;

    // The answer for the nick (trimmed, any letter case) when it is fresh; else false, and a
    // check starts in the background unless one runs.
    bool isStaffCached(const QString &nick);
    // Asks unless a fresh answer for the nick is kept (force: asks anyway); the answer for that
    // nick, false when none was had.
    QCoro::Task<bool> check(QString nick, bool force = false);
    QCoro::Task<bool> forceRecheck(QString nick) { return check(std::move(nick), true); }
    bool inFlight() const { return m_inFlight; }
    // The nick of the last answer (as checked) and that answer, however old.
    std::optional<QString> lastNick() const { return m_lastNick; }
    bool lastAnswer() const { return m_isStaff; }

Q_SIGNALS:
    // A fresh answer arrived.
    void result(bool isStaff);

private:
    bool freshFor(const QString &nick) const;

    QString m_base;
    StaffCheckTimings m_timings;
    Clock m_clock;
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::optional<QString> m_lastNick;
    bool m_isStaff = false;
    std::optional<Timestamp> m_checkedAt;
    bool m_inFlight = false;
};
