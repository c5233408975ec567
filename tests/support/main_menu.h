#pragma once

// The chat screen's "⋮" main menu as a user opens it, for the screen tests.

#include "screens/chat/chat_screen.h"
#include "screens/chat/top_bar.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

// Clicks the "⋮" button and returns the menu that opened (null if none did).
inline QMenu *openMainMenu(ChatScreen *screen)
{
    for (QMenu *m : screen->findChildren<QMenu *>(QStringLiteral("mainMenu")))
        m->close();
    QTest::mouseClick(screen->topBar()->overflowButton(), Qt::LeftButton);
    for (QMenu *m : screen->findChildren<QMenu *>(QStringLiteral("mainMenu"))) {
        if (m->isVisible())
            return m;
    }
    return nullptr;
}

// The entry of that value in an open menu, or null.
inline QAction *mainMenuEntry(QMenu *menu, const QString &value)
{
    for (QAction *a : menu ? menu->actions() : QList<QAction *>{}) {
        if (a->data().toString() == value)
            return a;
    }
    return nullptr;
}

// Opens the menu and chooses the entry as a click does; false when it is missing or disabled.
inline bool chooseMainMenuEntry(ChatScreen *screen, const QString &value)
{
    QMenu *menu = openMainMenu(screen);
    QAction *a = mainMenuEntry(menu, value);
    if (!a || !a->isEnabled()) {
        if (menu)
            menu->close();
        return false;
    }
    a->trigger();
    menu->close();
    return true;
}
