/*
 * Trims a base's trailing slashes and appends a path unchanged.
 */
#include "models/web_address.h"

QString webBase(QStringView base)
{
    while (base.endsWith(u'/'))
        base.chop(1);
    return base.toString();
}

QString webAddress(QStringView base, QStringView path)
{
    return webBase(base).append(path);
}
