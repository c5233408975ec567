/*
 * An event filter owned by the field turns Enter key presses into a button click or a line break,
 * and leaves other keys to the field.
 */
#include "ui/enter_submits.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>

void EnterSubmits::install(QPlainTextEdit *field, QAbstractButton *button, bool lineBreaks)
{
    // Owned by the field: it ends with it.
    field->installEventFilter(new EnterSubmits(field, button, lineBreaks));
}

EnterSubmits::EnterSubmits(QPlainTextEdit *field, QAbstractButton *button, bool lineBreaks)
    : QObject(field)
    , m_button(button)
    , m_lineBreaks(lineBreaks)
{}

bool EnterSubmits::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Tested before the button, so Shift+Enter never submits; returning true keeps the field from
    // handling the key as well.
    if (key->modifiers() & Qt::ShiftModifier) {
        if (!m_lineBreaks)
            return true;
        static_cast<QPlainTextEdit *>(watched)->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    // With the button disabled the key is still swallowed, so Enter never adds a line to the text.
    if (m_button->isEnabled())
        m_button->click();
    return true;
}
