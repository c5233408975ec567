/*
 * Turns the state of a game into the texts, numbers and flags that its card or the games menu
 * shows, without touching widgets or the service. triviaView and hangmanView depend on nothing but
 * their arguments, so they can be called again after each change or clock tick. A state may come
 * from another client, so missing or wrongly typed fields fall back to defaults, and the numbers
 * that drive the drawing are clamped.
 */
#include "state/games/game_view.h"

#include "state/games/game_service.h"

#include <QJsonArray>
#include <algorithm>

QString gameTitle(const QString &kind)
{
    if (kind == QLatin1String("trivia"))
        return QStringLiteral("🧠 Trivial");
    if (kind == QLatin1String("hang"))
        return QStringLiteral("🪢 Ahorcado");
    // onGameData lets through only trivia, hangman and dice, so what is left here is dice.
    return QStringLiteral("🎲 Dados");
}

QString gameHostLine(const GameRecord &record)
{
    return (record.kind == QLatin1String("dice") ? QStringLiteral("tira ")
                                                 : QStringLiteral("dirige ")) +
           record.host;
}

namespace {

// A QJsonObject is walked in key order and the sort is stable, so equal points stay in order of
// nick and each client shows the same ranking. Scores nick1: 2, nick2: 3, nick3: 2 become nick2,
// nick1, nick3.
QList<std::pair<QString, int>> rankedScores(const QJsonObject &sc)
{
    QList<std::pair<QString, int>> out;
    for (auto it = sc.constBegin(); it != sc.constEnd(); ++it)
        out.append({it.key(), it.value().toInt()});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

} // namespace

TriviaView triviaView(const QJsonObject &st, qint64 nowMs, bool answered)
{
    TriviaView v;
    const QList<std::pair<QString, int>> ranked =
        rankedScores(st.value(QStringLiteral("sc")).toObject());
    // An ended game returns early, which leaves the options empty and disabled and the countdown
    // at -1.
    if (st.value(QStringLiteral("end")).toBool()) {
        v.ended = true;
        if (ranked.isEmpty()) {
            v.heading = QStringLiteral("🏁 Fin del Trivial: nadie ha puntuado");
            return v;
        }
        static const QStringList medals{QStringLiteral("🥇"), QStringLiteral("🥈"),
                                        QStringLiteral("🥉")};
        // Equal points share a medal, and the next place counts those ahead (1, 1, 3).
        QStringList podium;
        int place = 0;
        for (int i = 0; i < ranked.size(); ++i) {
            // The place moves to the index only when the points differ from the one before. Points
            // 5, 5, 3 give places 0, 0, 2: two golds and a bronze. Points 5, 4, 4, 4 give 0, 1, 1,
            // 1, so the podium can hold more than three names; the loop ends at the first place
            // without a medal.
            if (i == 0 || ranked.at(i).second != ranked.at(i - 1).second)
                place = i;
            if (place >= medals.size())
                break;
            podium << QStringLiteral("%1 %2 (%3)")
                          .arg(medals.at(place), ranked.at(i).first)
                          .arg(ranked.at(i).second);
        }
        v.heading = QStringLiteral("🏁 Fin del Trivial  ") + podium.join(QStringLiteral("   "));
        return v;
    }
    QStringList top;
    for (int i = 0; i < std::min<qsizetype>(5, ranked.size()); ++i)
        top << QStringLiteral("%1 %2").arg(ranked.at(i).first).arg(ranked.at(i).second);
    v.scores = top.isEmpty() ? QStringLiteral("Aún sin puntos") : top.join(QStringLiteral("  ·  "));

    const bool hasQuestion = st.value(QStringLiteral("q")).isString();
    const QJsonValue res = st.value(QStringLiteral("res"));
    if (!hasQuestion) {
        v.heading = QStringLiteral("Preparando la siguiente pregunta…");
    } else {
        v.heading = QStringLiteral("%1/%2  %3")
                        .arg(st.value(QStringLiteral("round")).toInt())
                        .arg(st.value(QStringLiteral("rounds")).toInt())
                        .arg(st.value(QStringLiteral("q")).toString());
        for (const QJsonValue &o : st.value(QStringLiteral("o")).toArray())
            v.options << o.toString();
        // The countdown runs only while the round is open; once there is a result it stays at -1.
        if (!res.isObject()) {
            const qint64 left = qint64(st.value(QStringLiteral("dl")).toDouble()) - nowMs;
            // Rounds up, so the last second shows as 1 until the deadline: 4001 ms left gives 5,
            // 4000 gives 4, 1 gives 1. The deadline is a time set by the host, so the clamp covers
            // a clock that differs from ours as well as a deadline already past.
            v.secondsLeft = int(std::clamp<qint64>((left + 999) / 1000, 0, 99));
        }
    }
    if (res.isObject()) {
        const QJsonObject r = res.toObject();
        // Without a valid index no option is marked as right.
        v.rightIndex = r.value(QStringLiteral("c")).toInt(-1);
        const QJsonValue w = r.value(QStringLiteral("w"));
        v.status = w.isString() ? QStringLiteral("✅ ¡%1 acierta!").arg(w.toString())
                                : QStringLiteral("⏰ Nadie acertó");
    } else {
        // One attempt per round: the options lock as soon as our answer is sent, before the host
        // has judged it.
        v.optionsEnabled = !answered;
        v.status = answered ? QStringLiteral("Respuesta enviada…")
                            : QStringLiteral("Elige una respuesta (un intento)");
    }
    return v;
}

HangmanView hangmanView(const QJsonObject &st)
{
    HangmanView v;
    const int lives = st.value(QStringLiteral("l")).toInt(6);
    const int maxLives = st.value(QStringLiteral("ml")).toInt(6);
    // With 6 lives at most and 4 left, two parts of the figure are drawn. The clamp keeps odd
    // numbers from the network within the figure's six parts.
    v.wrong = std::clamp(maxLives - lives, 0, 6);
    // HangmanHost adds the full word only once the game is decided; until then the mask is shown.
    const QString word = st.contains(QStringLiteral("word"))
                             ? st.value(QStringLiteral("word")).toString()
                             : st.value(QStringLiteral("m")).toString();
    QStringList chars;
    // The cut at 64 characters bounds what a received state can put on the card. "_A_A" becomes "_
    // A _ A".
    for (QChar c : word.left(64))
        chars << QString(c);
    v.word = chars.join(u' ');
    const QString res = st.value(QStringLiteral("res")).toString();
    v.lost = res == QLatin1String("lose");
    v.hits = st.value(QStringLiteral("hits")).toString().toUpper();
    v.misses = st.value(QStringLiteral("mi")).toString().toUpper();
    const QString last = st.value(QStringLiteral("last")).toString();
    const QString shownWord = st.value(QStringLiteral("word")).toString();
    if (st.value(QStringLiteral("end")).toBool()) {
        v.ended = true;
        // A win names the winner only if the state has one. HangmanHost closes an idle game as
        // "lose" with lives left, say 4, so the middle branch shows its reason; only a loss at 0
        // lives reaches the last one.
        if (res == QLatin1String("win")) {
            const QJsonValue w = st.value(QStringLiteral("w"));
            v.status = QStringLiteral("🎉 ¡Resuelto") +
                       (w.isString() ? QStringLiteral(" por ") + w.toString() : QString()) + u'!';
        } else if (res == QLatin1String("stopped") || lives > 0) {
            // A loss with lives left was no hanging: the host closed the game, and says why.
            v.status =
                QStringLiteral("⏹️ ") +
                (st.contains(QStringLiteral("last")) ? last : QStringLiteral("Partida terminada")) +
                QStringLiteral(". La palabra era ") + shownWord;
        } else {
            v.status = QStringLiteral("💀 ¡Ahorcado! La palabra era ") + shownWord;
        }
    } else {
        // Both counts are clamped because they set how often a text is repeated: 4 of 6 lives give
        // four red hearts and two black ones.
        const int l = std::clamp(lives, 0, 6);
        v.status = QStringLiteral("❤️").repeated(l) +
                   QStringLiteral("🖤").repeated(std::clamp(maxLives - lives, 0, 6)) +
                   QStringLiteral("   ") + last;
    }
    return v;
}

const QStringList &hangmanKeyboard()
{
    // Built once, on the first call. The literal is UTF-16, so "Ñ" is a single QChar and the loop
    // gives 27 keys.
    static const QStringList keys = [] {
        QStringList k;
        for (QChar c : QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ"))
            k << QString(c);
        return k;
    }();
    return keys;
}

QList<GamesMenuRow> gamesMenuRows(const GamesMenuFlags &f)
{
    using A = GamesMenuRow::Action;
    // The missing permission is told before the running game, as waiting for that game to end
    // would not help such a user.
    const QString hosted =
        !f.allowed  ? QStringLiteral("Solo en #juegos o si eres operador del canal")
        : f.running ? QStringLiteral("Ya hay una partida en marcha")
                    : QStringLiteral("Todos los del canal juegan desde el webchat");
    const bool canStart = f.allowed && !f.running;
    QList<GamesMenuRow> rows;
    // Shown only to the host of a game, and first in the menu.
    if (f.hosting)
        rows.append({QStringLiteral("⏹️"), QStringLiteral("Terminar mi partida"),
                     QStringLiteral("Cierra la partida que diriges"), true, A::stop});
    rows.append({QStringLiteral("🧠"), QStringLiteral("Trivial (10 preguntas)"), hosted, canStart,
                 A::trivia});
    rows.append({QStringLiteral("🪢"), QStringLiteral("Ahorcado"), hosted, canStart, A::hangman});
    rows.append({QStringLiteral("🎲"), QStringLiteral("Tirar dados"),
                 QStringLiteral("Los ven todos los webchats del canal"), true, A::dice});
    // A hint only: the row is disabled and has no action, as this game is started elsewhere.
    rows.append({QStringLiteral("❌⭕"), QStringLiteral("Tres en raya"),
                 QStringLiteral("Reta a alguien desde su menú de usuario o con /tresenraya nick"),
                 false, A::none});
    return rows;
}
