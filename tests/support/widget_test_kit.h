#pragma once

// Driving widgets as a user would, for the screen tests.

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

// Closes every dialog still open at the top level, so the next test starts on its own window.
inline void closeOpenDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(w))
            w->close();
    }
}

// What a screen reader reads for the label under `root` that shows `text` ("" when none does).
inline QString readNameOfLabel(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>()) {
        if (l->text() == text)
            return QAccessible::queryAccessibleInterface(l)->text(QAccessible::Name);
    }
    return QString();
}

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

// Whether some character of `text` would be drawn as an empty box in `font`, after the font
// fallback Qt applies when painting (glyph 0 is the missing-glyph box).
inline bool hasMissingGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return true;
        }
    }
    return false;
}

// The interactive controls a screen reader would announce without a name under `root`: one
// line each, "role (class: object name)". Walks the accessibility tree as AT-SPI does, visible
// objects only.
inline QStringList unnamedControls(QWidget *root)
{
    static const QList<QAccessible::Role> interactive{
        QAccessible::PushButton,     QAccessible::CheckBox,
        QAccessible::RadioButton,    QAccessible::ComboBox,
        QAccessible::EditableText,   QAccessible::SpinBox,
        QAccessible::Slider,         QAccessible::List,
        QAccessible::PageTab,        QAccessible::MenuItem,
        QAccessible::ButtonMenu,     QAccessible::ButtonDropDown,
        QAccessible::ButtonDropGrid, QAccessible::Tree,
        QAccessible::Table,          QAccessible::Link};
    QStringList out;
    QList<QAccessibleInterface *> stack{QAccessible::queryAccessibleInterface(root)};
    int guard = 0;
    while (!stack.isEmpty() && ++guard < 20000) {
        QAccessibleInterface *node = stack.takeLast();
        if (!node || !node->isValid())
            continue;
        const QAccessible::State state = node->state();
        if (state.invisible || state.offscreen)
            continue;
        const QString name = node->text(QAccessible::Name);
        // A name of symbols only ("›", "⚙") says nothing read aloud.
        const bool named =
            std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
        if (interactive.contains(node->role()) && !named) {
            QObject *o = node->object();
            out.append(QStringLiteral("role %1 \"%2\" (%3: %4)")
                           .arg(int(node->role()))
                           .arg(name,
                                o ? QString::fromLatin1(o->metaObject()->className()) : QString(),
                                o ? o->objectName() : QString()));
        }
        // Rows of long lists are not walked one by one: their list is named, their text read.
        const int n = std::min(node->childCount(), 200);
        for (int i = 0; i < n; ++i)
            stack.append(node->child(i));
    }
    return out;
}

// Empty when `w` shows whole: inside every widget around it up to its window, so no scroll
// viewport, column or window edge cuts it. Otherwise what cuts it, for the failure message.
inline QString cutBy(const QWidget *w)
{
    QRect r = w->rect();
    const QWidget *inner = w;
    for (const QWidget *p = w->parentWidget(); p; inner = p, p = p->parentWidget()) {
        r.translate(inner->pos());
        if (!p->rect().contains(r))
            return QStringLiteral("%1 (%2) %3,%4 %5x%6 outside %7 (%8) %9x%10")
                .arg(w->accessibleName(), QString::fromLatin1(w->metaObject()->className()))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(p->objectName(), QString::fromLatin1(p->metaObject()->className()))
                .arg(p->width())
                .arg(p->height());
        if (p->isWindow())
            break;
    }
    return {};
}

// Runs the layout passes that are waiting, so geometries are the ones a user would see.
inline void settleLayouts()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
