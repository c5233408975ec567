#pragma once

#include "base/clock.h"
#include "state/app/state_notifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class GpWallet;
class PreferenceStore;
class QNetworkAccessManager;

struct SeasonAchievement
{
    QString id;
    QString icon;
    QString name;
    QString description;
};

struct LeaderboardEntry
{
    QString nick;
    qint64 points = 0;
    int level = 1;
    bool operator==(const LeaderboardEntry &) const = default;
};

struct SeasonStatsTimings
{
    int submitTimeoutMs = 5000;
    int fetchTimeoutMs = 6000;
};

// The month's season: points earned with gifts, the gifts sent and received, the achievements
// unlocked, all kept in the preferences and reset together when a new month begins; and the
// network's leaderboard, which hears of our points after every gift.
class SeasonStats : public StateNotifier
{
    Q_OBJECT
public:
    using Timings = SeasonStatsTimings;

    // The economy of the app: the session's wallet and the season, created on first use.
    static SeasonStats &of(AppState &app);
    static GpWallet &walletOf(AppState &app);

    SeasonStats(PreferenceStore &preferences, std::function<QString()> webApiBase,
                QObject *parent = nullptr);
    ~SeasonStats() override;
    // The month comes from this clock (local time).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTimings(Timings timings) { m_timings = timings; }

    static const QList<SeasonAchievement> &achievementTable();

    // "2026-03" for the clock's month.
    QString season() const;
    // A new month starts a new season: every value below begins again.
    void ensureSeason();
    int seasonPoints();
    void addPoints(int n);
    void countGift(bool sent);
    int giftCount(bool sent);
    // False when the achievement was unlocked already.
    bool unlock(const QString &id);
    QStringList achievements();
    // A gift sent or received: counted, its points added, achievements unlocked, the score
    // posted for the own nick (when known).
    void recordGift(bool received, int price, const QString &ownNick);

    // POST <webApiBase>/leaderboard.php {"nick", "points", "season"}. One at a time: asked
    // again meanwhile, it posts once more when the first is done, with the points of then.
    void submitScore(const QString &nick);
    bool submitting() const { return m_submitting; }
    // GET <webApiBase>/leaderboard.php?season=<season>; empty on any failure.
    QCoro::Task<QList<LeaderboardEntry>> fetchLeaderboard();
    // The body of a leaderboard answer; empty when it is not one.
    static QList<LeaderboardEntry> parseLeaderboard(const QByteArray &body);

private:
    QCoro::Task<> postScore(QString nick);
    QNetworkAccessManager &network();
    QString endpoint() const;

    PreferenceStore &m_prefs;
    std::function<QString()> m_base;
    Clock m_clock = systemClock();
    Timings m_timings;
    std::shared_ptr<QNetworkAccessManager> m_network;
    bool m_submitting = false;
    std::optional<QString> m_nextNick;
};
