#pragma once

class QWidget;

// Dialogs open no taller (nor wider) than the window they belong to and the screen's free
// area: one built for a roomy window would otherwise open past a small window's edge. The
// dialog's own scroll area takes what no longer fits.
namespace DialogFit {

// Once per application; every dialog shown after it is fitted as it opens.
void install();

// Fits `dialog` now; a dialog already small enough keeps its size.
void fit(QWidget *dialog);

} // namespace DialogFit
