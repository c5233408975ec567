#include "ui/message/message_link_opener.h"

#include "state/messages/message_links.h"

#include <QDesktopServices>
#include <QUrl>

bool openMessageLink(const QString &target)
{
    if (!MessageLinks::isOpenableTarget(target))
        return false;
    const QUrl url(target, QUrl::StrictMode);
    return QDesktopServices::openUrl(url);
}
