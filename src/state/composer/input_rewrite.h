#pragma once

#include <QString>
#include <functional>

// The composer's rewriting of typed text (emoticons into emoji): the conversion itself comes
// from the emoji tables and is handed in; this decides when it runs and where the caret lands.
struct InputRewrite
{
    QString text;
    int cursor = 0;
    bool changed = false;
};

using TextConverter = std::function<QString(const QString &)>;

// Empty text and commands ("/...") are left as typed. The word the caret ends while a letter
// or digit is last is left for when it is finished (an emoticon converts only as a whole word)
// and the caret stays in it; otherwise the caret keeps its distance from the end of the text,
// clamped into it, and an invalid caret (negative) goes to the end.
InputRewrite rewriteInput(const QString &text, int cursor, const TextConverter &convert);
