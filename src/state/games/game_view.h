#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct GameRecord;

// What the game card shows for a record, worked out below the widgets.
QString gameTitle(const QString &kind);
QString gameHostLine(const GameRecord &record);

struct TriviaView
{
    bool ended = false;
    QString heading;      // the question or "Preparando…"; the final ranking when ended
    int secondsLeft = -1; // -1: no countdown
    QStringList options;
    int rightIndex = -1; // once the round is decided
    bool optionsEnabled = false;
    QString status;
    QString scores; // after "🏆 "
};
TriviaView triviaView(const QJsonObject &st, qint64 nowMs, bool answered);

struct HangmanView
{
    bool ended = false;
    bool lost = false;
    int wrong = 0; // parts of the figure
    QString word;  // letters separated by spaces
    QString status;
    QString hits;   // upper case
    QString misses; // upper case
};
HangmanView hangmanView(const QJsonObject &st);
// The letter keyboard, "A" to "Z" with "Ñ" after "N".
const QStringList &hangmanKeyboard();

// The games menu of a channel, its flags taken when it opens.
struct GamesMenuFlags
{
    bool hosting = false;
    bool running = false;
    bool allowed = false;
};
struct GamesMenuRow
{
    enum class Action { stop, trivia, hangman, dice, none };
    QString emoji;
    QString title;
    QString subtitle;
    bool enabled = false;
    Action action = Action::none;
};
QList<GamesMenuRow> gamesMenuRows(const GamesMenuFlags &flags);
