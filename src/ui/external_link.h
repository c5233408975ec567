#pragma once

#include <QString>

class QWidget;

// Opens a web address in the desktop's browser, never inside the app. Only http and https
// addresses with a host go; false when the address is not one, or the desktop could not open
// it (no browser).
bool openExternalLink(const QString &address);
// The same, and when the address does not open, a note over the window of `over` says so.
bool openExternalLink(const QString &address, QWidget *over);

// The note every opener shows over the window of `over` when `address` did not open.
void sayLinkNotOpened(QWidget *over, const QString &address);
QString linkNotOpenedText(const QString &address);
