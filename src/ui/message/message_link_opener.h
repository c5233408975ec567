#pragma once

#include <QString>

class QWidget;

// Hands a link the user clicked to the desktop (QDesktopServices, whose URL handlers tests
// set). Only http, https and ftp targets go; when the target is none of them or the desktop
// could not open it, a note over the window of `over` (when given) says so.
bool openMessageLink(const QString &target, QWidget *over = nullptr);
