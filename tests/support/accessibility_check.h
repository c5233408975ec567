#pragma once

// What a screen reader or keyboard user would stumble on in a window, for the screen tests:
// controls without a name, disabled controls that do not say why, English texts, and
// controls the Tab key reaches that show no mark when they have the focus.

#include "support/widget_test_kit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace AccessibilityCheck {

inline QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(),
             w->objectName());
}

inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTabBar *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) ||
           (qobject_cast<const QTextEdit *>(w) &&
            !static_cast<const QTextEdit *>(w)->isReadOnly());
}

// The widgets under root (root included) a user sees now.
inline QList<QWidget *> shown(QWidget *root)
{
    QList<QWidget *> out{root};
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisible() && !w->isWindow())
            out.append(w);
    }
    return out;
}

} // namespace AccessibilityCheck

// Disabled controls under root whose tooltip (or that of the disabled part around them) does
// not say why; in a menu, its disabled entries.
inline QStringList disabledWithoutReason(QWidget *root)
{
    QStringList out;
    if (auto *menu = qobject_cast<QMenu *>(root)) {
        for (QAction *a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator() && !a->isEnabled() && a->toolTip() == a->text())
                out.append(QStringLiteral("entry \"%1\"").arg(a->text()));
        }
    }
    for (QWidget *w : AccessibilityCheck::shown(root)) {
        if (w->isEnabled() || !AccessibilityCheck::isControl(w))
            continue;
        bool said = false;
        for (QWidget *p = w; p && !p->isEnabled() && !said; p = p->parentWidget())
            said = !p->toolTip().trimmed().isEmpty();
        if (!said)
            out.append(AccessibilityCheck::describe(w) + QStringLiteral(" \"") +
                       (qobject_cast<QAbstractButton *>(w)
                            ? static_cast<QAbstractButton *>(w)->text()
                            : QString()) +
                       u'"');
    }
    return out;
}

// Texts shown or read aloud under root that are in English (Qt's own untranslated button
// texts and the like), one line each.
inline QStringList englishTexts(QWidget *root)
{
    static const QRegularExpression english(QStringLiteral(
        "\\b(Cancel|Close|Apply|Save|Open|Yes|Settings|Search|Loading|Send|Delete|Edit|Remove|"
        "Add|Back|Next|Done|Select|Browse|Clear|Reset|Retry|Copy|Paste|Undo|Redo|Submit|"
        "Username|Password|Unknown|Untitled|Discard|Abort|Ignore|Details|Help|Loading|Error:|"
        "the|and|your|please|with|from|click|here)\\b"));
    static const QRegularExpression link(QStringLiteral("\\b(https?://|www\\.)\\S+"));
    QStringList texts;
    auto add = [&texts](const QString &t) {
        if (!t.trimmed().isEmpty())
            texts.append(t);
    };
    if (auto *menu = qobject_cast<QMenu *>(root)) {
        for (QAction *a : menu->actions()) {
            if (a->isVisible())
                add(a->text()), add(a->toolTip());
        }
    }
    for (QWidget *w : AccessibilityCheck::shown(root)) {
        add(w->isWindow() ? w->windowTitle() : QString());
        add(w->toolTip());
        add(w->accessibleName());
        add(w->accessibleDescription());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text())
                                                     .toPlainText()
                                               : l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b->text());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e->placeholderText());
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i));
        } else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                add(t->tabText(i));
        }
    }
    QStringList out;
    for (QString t : std::as_const(texts)) {
        t.remove(link);
        t.remove(u'&');
        if (english.match(t).hasMatch() && !out.contains(t))
            out.append(t);
    }
    return out;
}

// Enabled controls under root that the Tab key reaches but that look the same with the focus
// as without it. Moves the focus; root's window must be active.
inline QStringList focusWithoutMark(QWidget *root)
{
    QStringList out;
    for (QWidget *w : AccessibilityCheck::shown(root)) {
        if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->width() < 2 ||
            !(AccessibilityCheck::isControl(w) || qobject_cast<QAbstractItemView *>(w)))
            continue;
        if (w->hasFocus())
            w->clearFocus();
        QApplication::processEvents();
        const QImage before = w->grab().toImage();
        // As after a Tab key: styles draw the focus mark only when the keyboard moved it.
        w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!w->hasFocus())
            continue;
        const QImage after = w->grab().toImage();
        if (before == after)
            out.append(AccessibilityCheck::describe(w));
    }
    return out;
}

// All of the above for the window or menu at root, each line prefixed with what it is.
// Moves the focus (see focusWithoutMark).
inline QStringList accessibilityFaults(QWidget *root)
{
    QStringList out;
    for (const QString &s : unnamedControls(root))
        out.append(QStringLiteral("sin nombre: ") + s);
    for (const QString &s : disabledWithoutReason(root))
        out.append(QStringLiteral("desactivado sin motivo: ") + s);
    for (const QString &s : englishTexts(root))
        out.append(QStringLiteral("en inglés: ") + s);
    if (!qobject_cast<QMenu *>(root)) {
        for (const QString &s : focusWithoutMark(root))
            out.append(QStringLiteral("foco sin marca: ") + s);
    }
    return out;
}
