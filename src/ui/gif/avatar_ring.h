#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The ring around an avatar tile: a 2.5 px stroke in a square 5 px larger than the tile. An
// animated ring (robots, highlights) turns once every 3 s on the indicators' shared beat while
// it is being painted and motion is allowed; otherwise it stands still. Painting is all it
// takes: the beat starts with the first turning ring painted and stops once none is.
namespace AvatarRing {

constexpr int kTurnMs = 3000;
constexpr qreal kStroke = 2.5;

// The turn, in degrees, after `clockMs` of turning.
qreal angleAt(qint64 clockMs);
void paint(QPainter &painter, const QRectF &tile, const QColor &colour, bool animated,
           bool rounded = false);

} // namespace AvatarRing
