#pragma once

#include <QString>

// Opens a web address in the desktop's browser, never inside the app. Only http and https
// addresses with a host go; false when the address is not one, or the desktop could not open
// it (no browser).
bool openExternalLink(const QString &address);
