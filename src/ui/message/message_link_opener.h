#pragma once

#include <QString>

// Hands a link the user clicked to the desktop (QDesktopServices, whose URL handlers tests
// set). Only http, https and ftp targets go; anything else, or a failure, does nothing.
bool openMessageLink(const QString &target);
