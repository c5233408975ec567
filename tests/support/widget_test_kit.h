#pragma once

// Driving widgets as a user would, for the screen tests.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// Replaces the field's text by typing, so the field's signals fire as for a user.
inline void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The visible top-level dialog of that type, or null.
template<typename T> T *visibleDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}
