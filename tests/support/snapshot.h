#pragma once

#include <QString>

class QWidget;

// Saves a PNG of the widget under <build>/snapshots/<name>.png for people to look at.
// The folder is TERTULIX_SNAPSHOT_DIR when set. Returns the file written, empty on failure.
QString saveSnapshot(QWidget *widget, const QString &name);
