#pragma once

#include <QObject>

class QAbstractButton;
class QPlainTextEdit;

// Enter in a dialog's text field does what Enter does in the composer: it presses the dialog's
// button. Shift+Enter starts a new line where the field takes several, and does nothing where
// it takes one (a topic).
class EnterSubmits : public QObject
{
public:
    static void install(QPlainTextEdit *field, QAbstractButton *button, bool lineBreaks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterSubmits(QPlainTextEdit *field, QAbstractButton *button, bool lineBreaks);

    QAbstractButton *m_button;
    bool m_lineBreaks;
};
