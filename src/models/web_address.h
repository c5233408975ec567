#pragma once

#include <QString>
#include <QStringView>

// An endpoint's address: the configured base without its trailing slashes, then the path.
QString webAddress(const QString &base, QStringView path);
