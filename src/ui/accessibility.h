#pragma once

#include <QString>

class QLabel;

namespace AccessiblePopups {

// Qt leaves popup windows (every QMenu, right-click or button menu alike) out of the
// application's accessible children, so a screen reader walking the window never finds an open
// menu. Once installed, the application lists its open popups after its windows. Idempotent;
// AppRoot installs it before any window shows.
void install();

// Whether the application's accessible children include the popups.
bool installed();

} // namespace AccessiblePopups

namespace AccessibleValues {

// A label that shows a value under a caption ("Usuario", "Modos activos"): the text shown is
// the value and a screen reader reads both, "caption: value" (the caption alone when empty).
void show(QLabel *label, const QString &caption, const QString &value);
QString name(const QString &caption, const QString &value);

} // namespace AccessibleValues
