/*
 * Runs rounds over the current channel's members, started by a repeating timer or by a direct call
 * to refreshNow(). A round asks the source for one nick at a time, stores each score that changed
 * and signals it. m_running keeps rounds from overlapping, and it must be cleared on each way out
 * that leaves the object alive.
 */
#include "state/settings/user_score_refresher.h"

#include "services/irc/irc_service.h"

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <qcoro/qcorotimer.h>

UserScoreRefresher::UserScoreRefresher(IRCService &irc, Source source, UserScoreTimings timings,
                                       QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_source(std::move(source))
    , m_timings(timings)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_timings.periodMs);
    connect(m_timer, &QTimer::timeout, this, [this] { QCoro::connect(refreshNow(), this, [] {}); });
    m_timer->start();
}

UserScoreRefresher::~UserScoreRefresher()
{
    m_timer->stop();
}

QCoro::Task<> UserScoreRefresher::refreshNow()
{
    if (m_running || !m_source)
        co_return;
    const std::optional<QString> channel = m_irc.currentChannel();
    const ChatChannel *chat = channel ? m_irc.chat(*channel) : nullptr;
    if (!chat)
        co_return;
    // The nicks are copied because the channel and its user list may change or vanish while the
    // round waits.
    QStringList nicks;
    for (const QString &n : chat->users)
        nicks.append(n);
    QPointer<UserScoreRefresher> self(this);
    m_running = true;
    for (qsizetype i = 0; i < nicks.size(); ++i) {
        const QString nick = nicks[i];
        int score = 0;
        try {
            QCoro::Task<int> asking = m_source(nick);
            score = co_await std::move(asking);
        } catch (...) {
            if (self)
                m_running = false;
            co_return;
        }
        if (!self)
            co_return; // gone while waiting: nothing of it is touched
        const auto old = m_scores.constFind(nick);
        // Listeners hear only of new nicks and changed scores. Nothing is removed here, so a nick
        // that leaves keeps its last score.
        if (old == m_scores.cend() || *old != score) {
            m_scores.insert(nick, score);
            Q_EMIT scoreChanged(nick, score);
        }
        // No pause follows the last nick: four nicks make three pauses.
        if (i + 1 < nicks.size()) {
            QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(m_timings.pauseMs));
            co_await std::move(pause);
            if (!self)
                co_return;
        }
    }
    m_running = false;
}
