/*
 * Brings local profile scores in line with recorded IRC values, driven by three timers on one
 * object. The period timer calls pass, which compares recently answered members at once and queues
 * others; ask then sends one WHOIS and starts the wait timer, whose end compares that member and
 * starts the pause before the next ask. The queue and the current nick together mark a pass as
 * running, and a disconnect clears both.
 */
#include "state/profile/score_sync.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/whois_pass.h"

#include <algorithm>
#include <cmath>

namespace ScoreRules {

namespace {
// std::lround rounds halves away from zero.
int clampPercent(long value)
{
    return int(std::clamp<long>(value, 0, 100));
}
} // namespace

int ircPercent(qint64 value)
{
    return clampPercent(std::lround(double(value) / 100.0));
}

// The percent is rounded before it is scaled: 7,250 is 72.5 %, rounded to 73, and 73 * 0.4 + 30 =
// 59.2 gives 59.
int videoScore(qint64 value)
{
    return clampPercent(std::lround(ircPercent(value) * 0.4 + 30.0));
}

bool closeEnough(int score, int local)
{
    return std::abs(score - local) < 5;
}

} // namespace ScoreRules

ScoreSync::ScoreSync(IRCService &irc, QObject *parent)
    : ScoreSync(irc, Timings{}, parent)
{}

ScoreSync::ScoreSync(IRCService &irc, Timings timings, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_timings(timings)
{
    connect(&m_period, &QTimer::timeout, this, &ScoreSync::pass);
    m_period.start(m_timings.periodMs);
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        if (m_current)
            compare(*std::exchange(m_current, std::nullopt));
        // A member's turn never takes less than the throttle needs for its line.
        if (!m_queue.isEmpty())
            m_pause.start(std::max(m_timings.pauseMs, paceMs() - m_timings.waitMs));
    });
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &ScoreSync::ask);
    m_irc.disconnectedListeners.add(this, [this] { stop(); });
}

// The pause and the wait are passed as one member's full turn. The wait timer's handler subtracts
// the wait from the result again, so a pace of 2,000 ms with a 500 ms wait pauses for 1,500 ms.
int ScoreSync::paceMs() const
{
    return WhoisPass::paceMs(m_irc, m_timings.pauseMs + m_timings.waitMs);
}

int ScoreSync::budget() const
{
    return WhoisPass::budget(m_timings.periodMs, paceMs());
}

bool ScoreSync::fresh(const QString &lower) const
{
    const auto stamp = m_irc.lastWhoisAt().constFind(lower);
    return stamp != m_irc.lastWhoisAt().constEnd() &&
           stamp->millisTo(m_irc.now()) <= m_irc.timings().whoisFreshMs;
}

void ScoreSync::pass()
{
    if (running()) {
        TLOG(
            QStringLiteral("⏭️ [PROFILE] Sincronización anterior aún en curso; se omite este "
                           "turno"));
        return;
    }
    if (m_irc.maintenanceSweepRunning() || (m_otherPassRunning && m_otherPassRunning())) {
        TLOG(QStringLiteral("⏭️ [PROFILE] Otra pasada de WHOIS en curso; se omite esta "
                            "sincronización"));
        return;
    }
    if (!m_irc.isConnected() || !m_irc.isConnectedNow())
        return;
    const int cap = budget();
    for (const QString &member : WhoisPass::currentMembers(m_irc)) {
        const QString lower = member.toLower();
        const auto user = m_irc.users().constFind(lower);
        const std::optional<QString> host =
            user == m_irc.users().constEnd() ? std::nullopt : user->host;
        if (m_irc.isBot(member, host))
            continue;
        // Answered a moment ago: what it said still holds, no need to ask again.
        if (fresh(lower)) {
            compare(member);
            continue;
        }
        // Still on its way: asking again would only take another's turn.
        if (m_irc.automaticPending(QStringLiteral("whois:") + lower))
            continue;
        // A full queue doesn't end the loop: members further on may still have a fresh answer to
        // compare. Those left out here wait for a later pass, which builds its queue anew.
        if (m_queue.size() < cap)
            m_queue.append(member);
    }
    if (!m_queue.isEmpty())
        ask();
}

void ScoreSync::ask()
{
    if (m_queue.isEmpty())
        return;
    const QString nick = m_queue.takeFirst();
    // Keeps running() true while the last member, already gone from the queue, is being waited
    // for.
    m_current = nick;
    m_irc.sendAutomatic(QStringLiteral("WHOIS ") + nick, QStringLiteral("whois:") + nick.toLower());
    m_wait.start(std::max(0, m_timings.waitMs));
}

void ScoreSync::compare(const QString &nick)
{
    const auto value = m_ircValues.constFind(nick.toLower());
    if (value == m_ircValues.constEnd())
        return;
    UserProfile local = m_profiles.lookup(nick).value_or(UserProfile{});
    if (local.nick.isEmpty())
        local.nick = nick;
    const int score = ScoreRules::videoScore(*value);
    if (ScoreRules::closeEnough(score, local.score))
        return;
    TLOG(QStringLiteral("🔄 [PROFILE] Sincronización con IRC (IRC: %1, Video: %2)")
             .arg(ScoreRules::ircPercent(*value))
             .arg(local.score));
    local.score = score;
    m_profiles.saveProfile(local);
    if (onRefreshed)
        onRefreshed(local);
}

// The period timer keeps going, so passes resume by themselves once the connection is back.
void ScoreSync::stop()
{
    m_queue.clear();
    m_current.reset();
    m_wait.stop();
    m_pause.stop();
}
