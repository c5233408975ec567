/*
 * Checks the target first and asks the desktop second; if either refuses, it shows the note and
 * returns false.
 */
#include "ui/message/message_link_opener.h"

#include "state/messages/message_links.h"
#include "ui/external_link.h"

#include <QDesktopServices>
#include <QUrl>

bool openMessageLink(const QString &target, QWidget *over)
{
    if (MessageLinks::isOpenableTarget(target) &&
        QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode)))
        return true;
    sayLinkNotOpened(over, target);
    return false;
}
