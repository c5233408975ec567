#pragma once

#include "state/games/game_data.h"
#include "state/games/game_host.h"

#include <QMap>
#include <QSet>
#include <optional>

// A quiz for the whole channel: 20 s per question, the first right answer scores, the right
// option stays shown for 5 s before the next question.
class TriviaHost : public GameHost
{
    Q_OBJECT

public:
    TriviaHost(GameService &service, const QString &channel, const QString &id, int rounds);

    QString kind() const override { return QStringLiteral("trivia"); }
    QJsonObject snapshot() const override;
    void handleAction(const QString &nick, const QJsonObject &action) override;
    void stop(const QString &) override {}
    void begin() override;

    static constexpr int kMaxRounds = 30;

private:
    void nextQuestion();
    void decide(const std::optional<QString> &winner);
    void cancelTimers() override { m_roundTimer.stop(); }

    int m_rounds;
    int m_round = 0;
    QList<TriviaQuestion> m_questions;
    std::optional<TriviaQuestion> m_current;
    qint64 m_deadline = 0;
    std::optional<std::pair<int, QString>> m_result; // right index, winner (empty: nobody)
    QMap<QString, int> m_scores;
    QSet<QString> m_answeredNow;
    bool m_ended = false;
    QTimer m_roundTimer;
};
