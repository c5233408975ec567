#pragma once

#include <QString>
#include <QStringView>

// A configured base without its trailing slashes, so that a path ("/api/...") joins it once.
QString webBase(QStringView base);
// An endpoint's address: the configured base without its trailing slashes, then the path.
QString webAddress(QStringView base, QStringView path);
