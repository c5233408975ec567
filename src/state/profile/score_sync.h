#pragma once

#include "state/profile/user_profile.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class IRCService;

namespace ScoreRules {

// The IRC value in hundredths: divided by 100, rounded half away from zero, clamped to 0..100.
int ircPercent(qint64 value);
// The percent mapped onto 30..70 (times 0.4 plus 30, rounded the same way, clamped to 0..100).
int videoScore(qint64 value);
// A score this close to the local one leaves the record as it is.
bool closeEnough(int score, int local);

} // namespace ScoreRules

// Every five minutes, one pass over the current channel's members: a WHOIS for each, one at a
// time, then the IRC value recorded for the nick is compared with the local profile. The
// WHOIS are the client's own queries (they wait behind the user's lines and are coalesced per
// nick); robots, the own nick and members answered a moment ago are not asked; one pass asks
// at most what the throttle carries in half the period, and never overlaps another pass nor
// the service's own refresh.
class ScoreSync : public QObject
{
    Q_OBJECT
public:
    struct Timings
    {
        int periodMs = 300000;
        int pauseMs = 100; // between two members
        int waitMs = 500;  // after a member's WHOIS, before reading its value
    };
    explicit ScoreSync(IRCService &irc, QObject *parent = nullptr);
    ScoreSync(IRCService &irc, Timings timings, QObject *parent = nullptr);

    void pass();
    bool running() const { return m_current.has_value() || !m_queue.isEmpty(); }
    // Members one pass may ask about.
    int budget() const;
    // IRC values by lower-cased nick; nothing fills it yet, so members stay unchanged.
    QHash<QString, qint64> &ircValues() { return m_ircValues; }
    // Another pass of the client's own WHOIS; no pass starts while it runs.
    void setOtherPass(std::function<bool()> running) { m_otherPassRunning = std::move(running); }
    // Each local record the pass refreshed (the profile service keeps none yet).
    std::function<void(const UserProfile &)> onRefreshed;

private:
    int paceMs() const;
    void ask();
    void compare(const QString &nick);
    bool fresh(const QString &lower) const;
    void stop();

    IRCService &m_irc;
    Timings m_timings;
    ProfileService m_profiles;
    QHash<QString, qint64> m_ircValues;
    QTimer m_period;
    QTimer m_wait;
    QTimer m_pause;
    QStringList m_queue;
    std::optional<QString> m_current;
    std::function<bool()> m_otherPassRunning;
};
