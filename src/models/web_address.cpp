#include "models/web_address.h"

QString webAddress(const QString &base, QStringView path)
{
    QStringView b = base;
    while (b.endsWith(u'/'))
        b.chop(1);
    return b.toString() + path.toString();
}
