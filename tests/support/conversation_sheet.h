#pragma once

// The conversation's sheet as a user opens it, for the screen tests: a right click on its row
// in the chat screen's sidebar.

#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QTest>

// Right-clicks the conversation's row in the sidebar and returns its sheet once it shows (null
// when the row is missing or no sheet opened).
inline QDialog *openConversationSheet(ChatScreen *screen, const QString &conversation)
{
    SidebarListView *side = screen->findChild<SidebarListView *>();
    if (!side)
        return nullptr;
    const auto &entries = side->sidebarModel()->entries();
    int row = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).kind == SidebarEntry::Kind::row && entries.at(i).name == conversation)
            row = i;
    }
    if (row < 0)
        return nullptr;
    const QPoint at = side->visualRect(side->sidebarModel()->index(row, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, side->viewport()->mapToGlobal(at));
    QApplication::sendEvent(side->viewport(), &click);
    QDialog *sheet = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QDialog *d :
                 screen->findChildren<QDialog *>(QStringLiteral("chatNotificationSheet"))) {
                if (d->isVisible())
                    sheet = d;
            }
            return sheet != nullptr;
        },
        10000);
    return shown ? sheet : nullptr;
}
