#pragma once

#include "state/composer/letter_coloured_input.h"

#include <QObject>
#include <QPointer>

class AppState;
class QPlainTextEdit;
class QTextDocument;

// Lays letter colours over a text document's layout. Only the drawn formats change: the text,
// the undo history, the cursor and the selection stay as they are. While the input method
// composes, its pre-edit text is coloured too and underlined, its own formats kept on top.
class LetterColourFormatter : public QObject
{
    Q_OBJECT
public:
    explicit LetterColourFormatter(QTextDocument *document, QObject *parent = nullptr);

    const LetterColouredInputController &controller() const { return m_controller; }
    void setPalette(std::optional<QList<QColor>> palette);
    // Recolours the whole document (also after the input method's pre-edit changed).
    void reapply();

    // Colours a field with the own messages' letter colours while that option is on and the own
    // nick is known, following both as they change.
    static LetterColourFormatter *installOwnColours(QPlainTextEdit *field, AppState &state);

private:
    QPointer<QTextDocument> m_document;
    LetterColouredInputController m_controller;
    bool m_applying = false;
};
