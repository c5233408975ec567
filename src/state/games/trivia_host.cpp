/*
 * Runs the quiz as a loop of two steps on one single-shot timer: nextQuestion() publishes a
 * question and waits for answers, decide() publishes the result and waits out the pause. A right
 * answer through handleAction() or the timeout leads to decide(), whichever comes first. The loop
 * ends when the rounds or the questions run out.
 */
#include "state/games/trivia_host.h"

#include "state/games/game_service.h"

#include <QJsonArray>
#include <QRandomGenerator>

TriviaHost::TriviaHost(GameService &service, const QString &channel, const QString &id, int rounds)
    : GameHost(service, channel, id)
    , m_rounds(std::clamp(rounds, 1, kMaxRounds))
{
    m_roundTimer.setSingleShot(true);
}

void TriviaHost::begin()
{
    m_questions = triviaQuestionBank();
    // Fisher-Yates: every order equally likely.
    QRandomGenerator *rng = QRandomGenerator::global();
    // bounded() excludes its limit, hence i + 1: an entry may also stay where it is.
    for (qsizetype i = m_questions.size() - 1; i > 0; --i)
        m_questions.swapItemsAt(i, qsizetype(rng->bounded(quint32(i + 1))));
    nextQuestion();
}

QJsonObject TriviaHost::snapshot() const
{
    QJsonObject st;
    st.insert(QStringLiteral("round"), m_round);
    st.insert(QStringLiteral("rounds"), m_rounds);
    if (m_current) {
        st.insert(QStringLiteral("q"), m_current->text);
        st.insert(QStringLiteral("o"), QJsonArray::fromStringList(m_current->options));
    }
    st.insert(QStringLiteral("dl"), m_deadline);
    // The right index goes out only once the round is decided; "w" is null when nobody got it.
    if (m_result) {
        st.insert(QStringLiteral("res"),
                  QJsonObject{{QStringLiteral("c"), m_result->first},
                              {QStringLiteral("w"), m_result->second.isEmpty()
                                                        ? QJsonValue(QJsonValue::Null)
                                                        : QJsonValue(m_result->second)}});
    }
    QJsonObject scores;
    for (auto it = m_scores.cbegin(); it != m_scores.cend(); ++it)
        scores.insert(it.key(), it.value());
    st.insert(QStringLiteral("sc"), scores);
    if (m_ended)
        st.insert(QStringLiteral("end"), true);
    return st;
}

void TriviaHost::nextQuestion()
{
    if (closed())
        return;
    if (m_round < m_rounds && !m_questions.isEmpty()) {
        ++m_round;
        // Taking from the shuffled list means no entry is asked twice in a game.
        m_current = m_questions.takeLast();
        m_result.reset();
        m_answeredNow.clear();
        const int answerMs = m_service.timings().triviaAnswerMs;
        m_deadline = m_service.now().toMSecsSinceEpoch() + answerMs;
        publish();
        // The timer serves both steps, so the old connection must go first, or one timeout would
        // run both handlers.
        m_roundTimer.disconnect();
        connect(&m_roundTimer, &QTimer::timeout, this, [this] { decide(std::nullopt); });
        m_roundTimer.start(answerMs);
        return;
    }
    // Set before publishing so that the last snapshot carries "end" and no question.
    m_ended = true;
    m_current.reset();
    publish();
    finish();
}

void TriviaHost::handleAction(const QString &nick, const QJsonObject &action)
{
    if (action.value(QStringLiteral("a")).toString() != QLatin1String("ans"))
        return;
    if (!m_current || m_result)
        return;
    const QString key = nick.toLower();
    if (m_answeredNow.contains(key))
        return; // one attempt per player and round
    // Marked before the index is checked, so a malformed answer uses up the attempt too.
    m_answeredNow.insert(key);
    const QJsonValue i = action.value(QStringLiteral("i"));
    // toInt() gives 0 for a fraction, so without this test 2.5 would count as option 0.
    if (!i.isDouble() || i.toDouble() != double(i.toInt()))
        return;
    if (i.toInt() == m_current->correct)
        decide(nick);
}

void TriviaHost::decide(const std::optional<QString> &winner)
{
    // Once a result is set the round is closed, so a second call can't score again or restart the
    // pause.
    if (closed() || !m_current || m_result)
        return;
    m_roundTimer.stop();
    m_result = std::make_pair(m_current->correct, winner.value_or(QString()));
    if (winner && !winner->isEmpty())
        m_scores[*winner] += 1;
    publish();
    m_roundTimer.disconnect();
    connect(&m_roundTimer, &QTimer::timeout, this, &TriviaHost::nextQuestion);
    m_roundTimer.start(m_service.timings().triviaPauseMs);
}
