/*
 * Judges one hangman game on the client that hosts it. begin starts the idle timer and publishes
 * the first state, handleAction applies each guess, and snapshot encodes what the channel may see.
 * m_result marks the phase: empty while the game runs, and once it is set no further guess counts.
 * The deciding state must be published before finish ends the host.
 */
#include "state/games/hangman_host.h"

#include "state/games/game_service.h"

#include <QRegularExpression>

// The word is kept as given and compared with normalized guesses, so it must already be in lower
// case, without accents or spaces, or it could not be solved.
HangmanHost::HangmanHost(GameService &service, const QString &channel, const QString &id,
                         QString word)
    : GameHost(service, channel, id)
    , m_word(std::move(word))
{
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        if (closed() || m_result)
            return;
        m_result = QStringLiteral("lose");
        m_last = QStringLiteral("Partida cerrada por inactividad");
        publish();
        finish();
    });
}

void HangmanHost::begin()
{
    armInactivityTimer();
    publish();
}

void HangmanHost::armInactivityTimer()
{
    // Starting a running timer restarts it, so the idle time counts from the last valid guess.
    m_inactivity.start(m_service.timings().hangmanIdleMs);
}

QString HangmanHost::normalizedGuess(const QString &text)
{
    static const QList<std::pair<QString, QChar>> folds{{QStringLiteral("áàä"), u'a'},
                                                        {QStringLiteral("éèë"), u'e'},
                                                        {QStringLiteral("íìï"), u'i'},
                                                        {QStringLiteral("óòö"), u'o'},
                                                        {QStringLiteral("úùü"), u'u'}};
    // " Árbol " becomes "arbol" and "sol y mar" becomes "solymar", while "ñ" stays a letter of its
    // own. Anything else, such as "a1", gives an empty string, which handleAction ignores. The
    // length is measured after the spaces are gone.
    QString g = text.toLower().trimmed();
    for (const auto &[from, to] : folds) {
        for (QChar c : from)
            g.replace(c, to);
    }
    g.remove(u' ');
    static const QRegularExpression letters(QStringLiteral("^[a-zñ]+$"));
    if (g.size() > kMaxGuess || !letters.match(g).hasMatch())
        return {};
    return g;
}

bool HangmanHost::solved() const
{
    for (QChar c : m_word) {
        if (!m_hits.contains(QString(c)))
            return false;
    }
    return true;
}

void HangmanHost::handleAction(const QString &nick, const QJsonObject &action)
{
    if (m_result || action.value(QStringLiteral("a")).toString() != QLatin1String("g"))
        return;
    const QString guess = normalizedGuess(action.value(QStringLiteral("c")).toString());
    if (guess.isEmpty())
        return;
    // Comes before the check for repeats: a letter already tried costs no life and publishes
    // nothing, but still shows that someone is playing.
    armInactivityTimer();
    if (guess.size() == 1) {
        if (m_hits.contains(guess) || m_misses.contains(guess))
            return;
        const QString shown = guess.toUpper();
        if (m_word.contains(guess)) {
            m_hits.append(guess);
            m_last = QStringLiteral("%1: ✅ hay \"%2\"").arg(nick, shown);
            if (solved()) {
                m_result = QStringLiteral("win");
                m_winner = nick;
            }
        } else {
            m_misses.append(guess);
            --m_lives;
            m_last = QStringLiteral("%1: ❌ no hay \"%2\"").arg(nick, shown);
        }
    } else if (guess == m_word) {
        // Adds the letters not yet found, so that the mask shows the whole word: with "casa" and
        // "a" already hit, "c" and "s" are added.
        for (QChar c : m_word) {
            if (!m_hits.contains(QString(c)))
                m_hits.append(QString(c));
        }
        m_result = QStringLiteral("win");
        m_winner = nick;
        m_last = QStringLiteral("%1 ha adivinado la palabra").arg(nick);
    } else {
        // A wrong word costs one life like a wrong letter but is not kept among the misses, so
        // trying it again costs another.
        --m_lives;
        m_last = QStringLiteral("%1: \"%2\" no es la palabra").arg(nick, guess.toUpper());
    }
    if (m_lives < 1 && !m_result)
        m_result = QStringLiteral("lose");
    publish();
    if (m_result)
        finish();
}

void HangmanHost::stop(const QString &nick)
{
    // A result already reached is kept. Nothing is published here; GameService::stopGame posts the
    // snapshot afterwards.
    if (!m_result)
        m_result = QStringLiteral("stopped");
    m_last = QStringLiteral("Partida terminada por %1").arg(nick);
}

QJsonObject HangmanHost::snapshot() const
{
    QString mask;
    // "casa" with only "a" found gives "_A_A". The word itself is added below only with a result,
    // so a running game does not give it away.
    for (QChar c : m_word)
        mask += m_hits.contains(QString(c)) ? c.toUpper() : QChar(u'_');
    QJsonObject st{{QStringLiteral("m"), mask},
                   {QStringLiteral("hits"), m_hits.join(QString())},
                   {QStringLiteral("mi"), m_misses.join(QString())},
                   {QStringLiteral("l"), m_lives},
                   {QStringLiteral("ml"), kLives},
                   {QStringLiteral("last"), m_last}};
    if (m_result) {
        st.insert(QStringLiteral("end"), true);
        st.insert(QStringLiteral("res"), *m_result);
        st.insert(QStringLiteral("word"), m_word.toUpper());
    }
    if (m_winner)
        st.insert(QStringLiteral("w"), *m_winner);
    return st;
}
