#pragma once

#include <QIcon>
#include <functional>

// An icon drawn by code at `size` logical pixels. Each device pixel ratio's pixmaps (1 and 2)
// are drawn the first time the icon is shown or asked for at that ratio: most icons only ever
// show at one, and many (in menus not opened yet) not at all. `add` puts the pixmaps of one
// ratio into the icon it is given, as QIcon::addPixmap would.
QIcon drawnIcon(int size, std::function<void(QIcon &into, qreal dpr)> add);
