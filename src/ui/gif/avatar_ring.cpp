/*
 * Strokes a ring just outside a tile, taking the angle of a turning ring from the shared motion
 * clock at each paint, so it keeps no state of its own.
 */
#include "ui/gif/avatar_ring.h"

#include "ui/motion.h"
#include "ui/motion/shared_ticker.h"

#include <QConicalGradient>
#include <QPainter>

namespace AvatarRing {

qreal angleAt(qint64 clockMs)
{
    // The remainder restarts each turn: 4500 ms leaves 1500 of 3000, so 180 degrees.
    return double(clockMs % kTurnMs) / kTurnMs * 360.0;
}

void paint(QPainter &p, const QRectF &tile, const QColor &colour, bool animated, bool rounded)
{
    // The pen straddles this line, which lies 1.25 px outside the tile: a 40 px tile gives a 42.5
    // px ring, painted from the tile's edge out to 45 px.
    const QRectF ring = tile.adjusted(-2.5 + kStroke / 2, -2.5 + kStroke / 2, 2.5 - kStroke / 2,
                                      2.5 - kStroke / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    if (animated && !UiMotion::animationsOff()) {
        PaintedMotion &motion = PaintedMotion::indicators();
        motion.painted(p, ring.adjusted(-kStroke, -kStroke, kStroke, kStroke));
        // A bright head fading round to a faint tail shows the turn.
        QConicalGradient sweep(ring.center(), -angleAt(motion.clockMs()));
        QColor faint = colour;
        faint.setAlphaF(0.25);
        sweep.setColorAt(0, colour);
        sweep.setColorAt(0.7, faint);
        sweep.setColorAt(1, colour);
        p.setPen(QPen(QBrush(sweep), kStroke));
    } else {
        p.setPen(QPen(colour, kStroke));
    }
    if (rounded)
        p.drawRoundedRect(ring, ring.width() * 0.28, ring.width() * 0.28);
    else
        p.drawEllipse(ring);
    p.restore();
}

} // namespace AvatarRing
