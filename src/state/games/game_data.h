#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One multiple-choice question: four options and the index of the right one.
struct TriviaQuestion
{
    QString text;
    QStringList options;
    int correct = 0;
};

// The fixed Spanish question bank the trivia host draws from.
const QList<TriviaQuestion> &triviaQuestionBank();
// Lower-case Spanish words for hangman, written without accents except "ñ".
const QStringList &hangmanWordList();
