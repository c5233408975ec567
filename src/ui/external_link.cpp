/*
 * Checks an address, hands it to the desktop and, in the overload that takes a widget, reports a
 * failure as a toast over it.
 */
#include "ui/external_link.h"

#include "ui/toast_notice.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

bool openExternalLink(const QString &address)
{
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare "example.org" parses as a relative path with no scheme and an empty host, so it is
    // refused here.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openExternalLink(const QString &address, QWidget *over)
{
    if (openExternalLink(address))
        return true;
    sayLinkNotOpened(over, address);
    return false;
}

QString linkNotOpenedText(const QString &address)
{
    return QStringLiteral("No se pudo abrir: ") + address.trimmed();
}

void sayLinkNotOpened(QWidget *over, const QString &address)
{
    // Said only over a screen still shown: a closed one has no one to tell.
    if (over && over->isVisible())
        ToastNotice::show(over, linkNotOpenedText(address), 3000, ToastNotice::Placement::bottom);
}
