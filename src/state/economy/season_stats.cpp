/*
 * Keeps one calendar month's gift points, counters and achievements in the preferences and reports
 * the points to a web leaderboard. The methods that read or change these stored values call
 * ensureSeason first, so the first use in a new month clears the old month's figures. recordGift
 * drives the main path: count, points, achievements, then submitScore, which lets one postScore
 * coroutine run at a time. The members hold only the clock, the timings, the network manager and
 * the posting state.
 */
#include "state/economy/season_stats.h"

#include "base/log.h"
#include "models/web_address.h"
#include "services/web/web_request.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/level_curve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <limits>

namespace {

const QString kSeasonKey = QStringLiteral("economy_season_v1");
const QString kPointsKey = QStringLiteral("economy_rank_v1");
const QString kSentKey = QStringLiteral("economy_gifts_sent_v1");
const QString kReceivedKey = QStringLiteral("economy_gifts_received_v1");
const QString kAchievementsKey = QStringLiteral("economy_achievements_v1");

// The leaderboard is a list to look at, not a store: its length is bounded here.
constexpr int kMaxLeaderboardEntries = 100;

} // namespace

// Looks for an instance among the app's direct children and otherwise creates one with the app as
// its parent, so the next call finds it and the app deletes it.
SeasonStats &SeasonStats::of(AppState &app)
{
    if (auto *s = app.findChild<SeasonStats *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    const IRCService &irc = app.irc();
    // The base address is passed as a function, not a string, so each request asks for the
    // network's present value.
    return *new SeasonStats(
        app.preferences(), [&irc] { return irc.network().webApiBase; }, &app);
}

GpWallet &SeasonStats::walletOf(AppState &app)
{
    if (auto *w = app.findChild<GpWallet *>(QString(), Qt::FindDirectChildrenOnly))
        return *w;
    return *new GpWallet(systemClock(), {}, &app);
}

SeasonStats::SeasonStats(PreferenceStore &preferences, std::function<QString()> webApiBase,
                         QObject *parent)
    : StateNotifier(parent)
    , m_prefs(preferences)
    , m_base(std::move(webApiBase))
{}

SeasonStats::~SeasonStats() = default;

const QList<SeasonAchievement> &SeasonStats::achievementTable()
{
    static const QList<SeasonAchievement> table{
        {QStringLiteral("first_gift"), QStringLiteral("🎁"), QStringLiteral("Regalo estreno"),
         QStringLiteral("Envía tu primer regalo")},
        {QStringLiteral("gifts_10"), QStringLiteral("💝"), QStringLiteral("Generoso"),
         QStringLiteral("Envía 10 regalos en una temporada")},
        {QStringLiteral("received_10"), QStringLiteral("🫶"), QStringLiteral("Querido"),
         QStringLiteral("Recibe 10 regalos en una temporada")},
        {QStringLiteral("level_5"), QStringLiteral("⭐"), QStringLiteral("Nivel 5"),
         QStringLiteral("Alcanza el nivel 5 de la temporada")},
        {QStringLiteral("level_10"), QStringLiteral("🌟"), QStringLiteral("Nivel 10"),
         QStringLiteral("Alcanza el nivel 10 de la temporada")},
        {QStringLiteral("level_25"), QStringLiteral("🏆"), QStringLiteral("Veterano"),
         QStringLiteral("Alcanza el nivel 25 de la temporada")},
    };
    return table;
}

QString SeasonStats::season() const
{
    return LevelCurve::monthKey(m_clock().toLocalDateTime());
}

// Compares by inequality, so any other month, even an earlier one after a clock change, resets the
// values.
void SeasonStats::ensureSeason()
{
    const QString now = season();
    if (m_prefs.getString(kSeasonKey) == now)
        return;
    // The new month is stored before changed() goes out: a listener that reads the points comes
    // back through here, finds the key equal and returns instead of resetting again.
    m_prefs.setString(kSeasonKey, now);
    m_prefs.setInt(kPointsKey, 0);
    m_prefs.setInt(kSentKey, 0);
    m_prefs.setInt(kReceivedKey, 0);
    m_prefs.setStringList(kAchievementsKey, {});
    Q_EMIT changed();
}

int SeasonStats::seasonPoints()
{
    ensureSeason();
    return std::max(0, m_prefs.getInt(kPointsKey));
}

void SeasonStats::addPoints(int n)
{
    ensureSeason();
    if (n <= 0)
        return;
    // Added in 64 bits and then capped, since an int sum could overflow: 2147483600 + 100 is
    // stored as 2147483647. A negative stored value counts as 0.
    const qint64 sum = qint64(std::max(0, m_prefs.getInt(kPointsKey))) + n;
    m_prefs.setInt(kPointsKey, int(std::min<qint64>(sum, std::numeric_limits<int>::max())));
    Q_EMIT changed();
}

void SeasonStats::countGift(bool sent)
{
    ensureSeason();
    const QString key = sent ? kSentKey : kReceivedKey;
    const int n = std::max(0, m_prefs.getInt(key));
    if (n < std::numeric_limits<int>::max())
        m_prefs.setInt(key, n + 1);
    Q_EMIT changed();
}

int SeasonStats::giftCount(bool sent)
{
    ensureSeason();
    return std::max(0, m_prefs.getInt(sent ? kSentKey : kReceivedKey));
}

// The list keeps the order of unlocking and holds an id once; the id is not checked against
// achievementTable.
bool SeasonStats::unlock(const QString &id)
{
    ensureSeason();
    QStringList list = m_prefs.getStringList(kAchievementsKey);
    if (list.contains(id))
        return false;
    list.append(id);
    m_prefs.setStringList(kAchievementsKey, list);
    Q_EMIT changed();
    return true;
}

QStringList SeasonStats::achievements()
{
    ensureSeason();
    return m_prefs.getStringList(kAchievementsKey);
}

// Count and points are stored first because the checks below read them back. A received gift is
// worth its full price, a sent one half of it rounded down: a price of 25 gives 25 or 12 points.
void SeasonStats::recordGift(bool received, int price, const QString &ownNick)
{
    countGift(!received);
    addPoints(received ? price : price / 2);
    if (received) {
        if (giftCount(false) > 9)
            unlock(QStringLiteral("received_10"));
    } else {
        const int sent = giftCount(true);
        if (sent == 1)
            unlock(QStringLiteral("first_gift"));
        if (sent > 9)
            unlock(QStringLiteral("gifts_10"));
    }
    // Level 5 takes 80 + 211 + 372 + 557 = 1220 points, the costs of levels 1 to 4. One gift may
    // cross several marks, hence separate tests; unlock ignores an id it already holds.
    const int level = LevelCurve::levelFor(seasonPoints());
    if (level > 4)
        unlock(QStringLiteral("level_5"));
    if (level > 9)
        unlock(QStringLiteral("level_10"));
    if (level > 24)
        unlock(QStringLiteral("level_25"));
    if (!ownNick.trimmed().isEmpty())
        submitScore(ownNick.trimmed());
}

QString SeasonStats::endpoint() const
{
    return webAddress(m_base ? m_base() : QString(), u"/leaderboard.php");
}

QNetworkAccessManager &SeasonStats::network()
{
    if (!m_network)
        m_network = std::make_shared<QNetworkAccessManager>();
    return *m_network;
}

void SeasonStats::submitScore(const QString &nick)
{
    if (nick.isEmpty())
        return;
    // Only the latest nick is kept, so three calls during one post lead to a single further post.
    if (m_submitting) {
        // The points are read when it goes, so the latest reach the board.
        m_nextNick = nick;
        return;
    }
    m_submitting = true;
    QCoro::connect(postScore(nick), this, [] {});
}

// The nick is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> SeasonStats::postScore(QString nick)
{
    // This object can be deleted while the reply is awaited: self tells whether it was, and keep
    // holds the network manager alive until the coroutine ends.
    const QPointer<SeasonStats> self(this);
    network();
    const std::shared_ptr<QNetworkAccessManager> keep = m_network;
    for (;;) {
        // Built anew in each round, so a queued post carries the points and season of its own
        // moment.
        const QJsonObject body{{QStringLiteral("nick"), nick},
                               {QStringLiteral("points"), seasonPoints()},
                               {QStringLiteral("season"), season()}};
        QNetworkRequest request{QUrl(endpoint())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const WebResponse response =
            co_await webPost(*keep, request, QJsonDocument(body).toJson(QJsonDocument::Compact),
                             m_timings.submitTimeoutMs);
        if (!self)
            co_return;
        if (!response.status)
            TLOG(QStringLiteral("⚠️ [Economy] Puntos no enviados al ranking: %1")
                     .arg(response.timedOut ? QStringLiteral("tiempo agotado") : response.error));
        // Nothing is awaited between this check and clearing m_submitting, so a nick queued from
        // the same thread cannot slip in between and be left waiting.
        if (!m_nextNick)
            break;
        nick = *std::exchange(m_nextNick, std::nullopt);
    }
    m_submitting = false;
}

// Without an "entries" array the list is empty. An item that is not an object, or is an empty one,
// is skipped without counting towards the limit; absent fields read as an empty nick, 0 points and
// level 1.
QList<LeaderboardEntry> SeasonStats::parseLeaderboard(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return {};
    QList<LeaderboardEntry> out;
    for (const QJsonValue &v : doc.object().value(QLatin1String("entries")).toArray()) {
        if (out.size() >= kMaxLeaderboardEntries)
            break;
        const QJsonObject o = v.toObject();
        if (o.isEmpty())
            continue;
        LeaderboardEntry e;
        e.nick = o.value(QLatin1String("nick")).toString();
        e.points = qint64(o.value(QLatin1String("points")).toDouble(0));
        e.level = int(o.value(QLatin1String("level")).toDouble(1));
        out.append(e);
    }
    return out;
}

QCoro::Task<QList<LeaderboardEntry>> SeasonStats::fetchLeaderboard()
{
    const QPointer<SeasonStats> self(this);
    network();
    const std::shared_ptr<QNetworkAccessManager> keep = m_network;
    QUrl url(endpoint());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("season"), season());
    url.setQuery(query);
    const WebResponse response =
        co_await webGet(*keep, QNetworkRequest(url), m_timings.fetchTimeoutMs);
    if (!self || response.status != 200)
        co_return {};
    co_return parseLeaderboard(response.body);
}
