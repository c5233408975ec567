#pragma once

class QWidget;

// Dialogs open no taller (nor wider) than the window they belong to and the screen's free
// area: one built for a roomy window would otherwise open past a small window's edge. The
// dialog's own scroll area takes what no longer fits. They open centred over the window they
// came from, title bar included, and stay inside the window they belong to.
namespace DialogFit {

// Once per application; every dialog shown after it is fitted and placed as it opens.
void install();

// Fits `dialog` now; a dialog already small enough keeps its size. A dialog on screen that
// grew past its window's edge is moved back inside it.
void fit(QWidget *dialog);

// Where `dialog` opens between the top (-1) and the bottom (1) of the window it came from;
// 0, the middle, unless set.
void setVerticalAlignment(QWidget *dialog, double alignment);

} // namespace DialogFit
