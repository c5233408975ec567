#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class IRCService;
class QTimer;

struct UserScoreTimings
{
    int periodMs = 300'000;
    int pauseMs = 100; // between two nicks of a round
};

// Keeps a score per nick of the current channel fresh: every period the members are asked for
// one by one, a short pause apart. The source says how a nick's score is worked out; a failure
// (a throw) ends that round quietly and the next period tries again.
class UserScoreRefresher : public QObject
{
    Q_OBJECT
public:
    using Source = std::function<QCoro::Task<int>(QString nick)>;
    UserScoreRefresher(IRCService &irc, Source source, UserScoreTimings timings = {},
                       QObject *parent = nullptr);
    ~UserScoreRefresher() override;

    const QHash<QString, int> &scores() const { return m_scores; }
    // One round over the current channel's members; a round already running is left alone.
    QCoro::Task<> refreshNow();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void scoreChanged(const QString &nick, int score);

private:
    IRCService &m_irc;
    Source m_source;
    UserScoreTimings m_timings;
    QTimer *m_timer;
    QHash<QString, int> m_scores;
    bool m_running = false;
};
