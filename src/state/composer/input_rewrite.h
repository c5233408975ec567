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

// Empty text and commands ("/...") are left as typed. The caret keeps its distance from the
// end of the text, clamped into it; an invalid caret (negative) goes to the end.
InputRewrite rewriteInput(const QString &text, int cursor, const TextConverter &convert);
