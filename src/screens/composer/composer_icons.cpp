/*
 * Draws the line icons with QPainter from coordinates given as fractions of the icon's side, so
 * one set of shapes serves any size. pixmap() prepares a transparent canvas with a rounded pen and
 * no fill, then a switch draws the glyph. Cases that need solid parts set the brush themselves,
 * and as the painter is dropped after the switch they need not restore it. icon() wraps the same
 * drawing for use on screens of different pixel ratios. Nothing is cached here: a call to pixmap()
 * draws afresh.
 */
#include "screens/composer/composer_icons.h"

#include "ui/drawn_icon.h"

#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>

namespace ComposerIcons {

// size is the side in logical pixels; the bitmap holds size times dpr. Size 16 at ratio 2 gives 32
// x 32 device pixels that still lay out as 16 x 16.
QPixmap pixmap(Glyph glyph, const QColor &colour, int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    // Must come before the painter starts, which then scales by the ratio, so all the drawing
    // below stays in logical pixels.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents; without this the background could show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The line grows with the icon but stays at least 1.5 px: at 16 the twelfth would be 1.33 and
    // is raised, at 24 it is 2.
    QPen pen(colour, std::max<qreal>(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Takes a corner, a width and a height, not two corners: R(0.1, 0.1, 0.8, 0.8) at size 20 is a
    // 16 px square starting at (2, 2).
    auto R = [s](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * s, y * s, w * s, h * s); };
    auto P = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    // There is no default, so a compiler with switch warnings on can point out a Glyph that lacks
    // a case. Such a value would give a blank pixmap.
    switch (glyph) {
    case Glyph::bold: {
        QFont f = p.font();
        // Pixel sizes are whole numbers, so the fraction is cut: 16 gives 12.
        f.setPixelSize(int(s * 0.8));
        f.setWeight(QFont::Black);
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("B"));
        break;
    }
    case Glyph::palette: {
        QPainterPath path;
        path.addEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.drawPath(path);
        p.setBrush(colour);
        // Without the outline the dots keep their radius of 0.07; the pen would thicken them.
        p.setPen(Qt::NoPen);
        for (const QPointF &c : {P(0.35, 0.32), P(0.6, 0.3), P(0.72, 0.52), P(0.32, 0.58)})
            p.drawEllipse(c, s * 0.07, s * 0.07);
        break;
    }
    case Glyph::emojiFace:
        p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.setBrush(colour);
        p.drawEllipse(P(0.37, 0.4), s * 0.04, s * 0.04);
        p.drawEllipse(P(0.63, 0.4), s * 0.04, s * 0.04);
        p.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. From
        // 200 over 140 degrees the arc passes through 270, the bottom, which makes a smile.
        p.drawArc(R(0.3, 0.35, 0.4, 0.35), 200 * 16, 140 * 16);
        break;
    case Glyph::gif: {
        p.drawRoundedRect(R(0.06, 0.22, 0.88, 0.56), s * 0.1, s * 0.1);
        QFont f = p.font();
        f.setPixelSize(int(s * 0.34));
        f.setBold(true);
        p.setFont(f);
        p.drawText(R(0.06, 0.22, 0.88, 0.56), Qt::AlignCenter, QStringLiteral("GIF"));
        break;
    }
    case Glyph::gamepad: {
        p.drawRoundedRect(R(0.08, 0.3, 0.84, 0.44), s * 0.2, s * 0.2);
        // The two strokes cross at (0.35, 0.52) to form the direction pad.
        p.drawLine(P(0.28, 0.52), P(0.42, 0.52));
        p.drawLine(P(0.35, 0.45), P(0.35, 0.59));
        p.setBrush(colour);
        p.drawEllipse(P(0.64, 0.48), s * 0.04, s * 0.04);
        p.drawEllipse(P(0.74, 0.56), s * 0.04, s * 0.04);
        break;
    }
    case Glyph::videoCall:
    case Glyph::videoCamera: {
        p.drawRoundedRect(R(0.08, 0.28, 0.56, 0.44), s * 0.08, s * 0.08);
        QPolygonF lens{P(0.66, 0.44), P(0.92, 0.3), P(0.92, 0.7), P(0.66, 0.56)};
        p.drawPolygon(lens);
        // Both camera glyphs share the body and lens; the plus sign marks the call.
        if (glyph == Glyph::videoCall) {
            p.drawLine(P(0.36, 0.4), P(0.36, 0.6));
            p.drawLine(P(0.26, 0.5), P(0.46, 0.5));
        }
        break;
    }
    case Glyph::microphone:
        // The corner radius is half the width of 0.26, so the ends of the capsule are half
        // circles.
        p.drawRoundedRect(R(0.37, 0.1, 0.26, 0.5), s * 0.13, s * 0.13);
        // The lower half of the ellipse; its lowest point is at 0.3 + 0.42 = 0.72, where the stem
        // begins.
        p.drawArc(R(0.25, 0.3, 0.5, 0.42), 180 * 16, 180 * 16);
        p.drawLine(P(0.5, 0.72), P(0.5, 0.88));
        break;
    case Glyph::send: {
        QPainterPath plane;
        plane.moveTo(P(0.1, 0.14));
        plane.lineTo(P(0.92, 0.5));
        plane.lineTo(P(0.1, 0.86));
        // This point lies inside the left edge and cuts the notch in the plane's tail.
        plane.lineTo(P(0.2, 0.5));
        plane.closeSubpath();
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawPath(plane);
        break;
    }
    case Glyph::bell: {
        QPainterPath bell;
        bell.moveTo(P(0.22, 0.7));
        bell.cubicTo(P(0.3, 0.6), P(0.25, 0.2), P(0.5, 0.18));
        bell.cubicTo(P(0.75, 0.2), P(0.7, 0.6), P(0.78, 0.7));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(P(0.44, 0.8), P(0.56, 0.8));
        // Sound waves on both sides: 110 to 250 degrees bulges to the left, -70 to 70 to the
        // right.
        p.drawArc(R(0.04, 0.15, 0.2, 0.4), 110 * 16, 140 * 16);
        p.drawArc(R(0.76, 0.15, 0.2, 0.4), -70 * 16, 140 * 16);
        break;
    }
    case Glyph::speechBubble: {
        QPainterPath bubble;
        bubble.addRoundedRect(R(0.1, 0.16, 0.8, 0.54), s * 0.14, s * 0.14);
        p.drawPath(bubble);
        // The tail starts and ends on the bubble's lower edge, 0.16 + 0.54 = 0.7.
        p.drawLine(P(0.3, 0.7), P(0.24, 0.88));
        p.drawLine(P(0.24, 0.88), P(0.46, 0.7));
        break;
    }
    case Glyph::musicQueue:
        p.drawLine(P(0.1, 0.25), P(0.6, 0.25));
        p.drawLine(P(0.1, 0.45), P(0.6, 0.45));
        // Shorter than the lines above to leave room for the note's head, which starts at 0.58.
        p.drawLine(P(0.1, 0.65), P(0.4, 0.65));
        // The stem stands on the right edge of the head, 0.68 + 0.1.
        p.drawLine(P(0.78, 0.2), P(0.78, 0.72));
        p.setBrush(colour);
        p.drawEllipse(P(0.68, 0.74), s * 0.1, s * 0.08);
        break;
    case Glyph::clearFormat: {
        QFont f = p.font();
        f.setPixelSize(int(s * 0.62));
        f.setBold(true);
        p.setFont(f);
        // The box stops short of the right and bottom edges, which shifts the letter away from the
        // corner where the cross goes.
        p.drawText(R(0, 0, 0.8, 0.9), Qt::AlignCenter, QStringLiteral("T"));
        p.drawLine(P(0.55, 0.6), P(0.9, 0.92));
        p.drawLine(P(0.9, 0.6), P(0.55, 0.92));
        break;
    }
    case Glyph::chevron:
        p.drawLine(P(0.38, 0.25), P(0.64, 0.5));
        p.drawLine(P(0.64, 0.5), P(0.38, 0.75));
        break;
    case Glyph::server:
        // Two stacked units and the link down to the network.
        p.drawRoundedRect(R(0.14, 0.1, 0.72, 0.24), s * 0.05, s * 0.05);
        p.drawRoundedRect(R(0.14, 0.42, 0.72, 0.24), s * 0.05, s * 0.05);
        p.drawLine(P(0.5, 0.66), P(0.5, 0.84));
        p.drawLine(P(0.2, 0.88), P(0.8, 0.88));
        p.setBrush(colour);
        // The lights sit at mid-height of their units: 0.1 + 0.12 and 0.42 + 0.12.
        p.drawEllipse(P(0.28, 0.22), s * 0.035, s * 0.035);
        p.drawEllipse(P(0.28, 0.54), s * 0.035, s * 0.035);
        break;
    case Glyph::person:
        p.drawEllipse(P(0.5, 0.32), s * 0.18, s * 0.18);
        // The shoulders are the upper half of an ellipse whose box reaches down to 1.2, past the
        // canvas. The drawn half ends at 0.9, so nothing is cut off.
        p.drawArc(R(0.16, 0.6, 0.68, 0.6), 0, 180 * 16);
        break;
    case Glyph::shield: {
        QPainterPath path(P(0.5, 0.08));
        path.lineTo(P(0.86, 0.22));
        path.cubicTo(P(0.86, 0.6), P(0.7, 0.8), P(0.5, 0.92));
        path.cubicTo(P(0.3, 0.8), P(0.14, 0.6), P(0.14, 0.22));
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(P(0.36, 0.5), P(0.46, 0.6));
        p.drawLine(P(0.46, 0.6), P(0.66, 0.38));
        break;
    }
    case Glyph::terminal:
        // A console window with a prompt: the operator's commands.
        p.drawRoundedRect(R(0.08, 0.16, 0.84, 0.68), s * 0.08, s * 0.08);
        p.drawLine(P(0.24, 0.38), P(0.4, 0.5));
        p.drawLine(P(0.4, 0.5), P(0.24, 0.62));
        p.drawLine(P(0.48, 0.64), P(0.72, 0.64));
        break;
    case Glyph::headset:
        p.drawArc(R(0.16, 0.12, 0.68, 0.7), 0, 180 * 16);
        p.drawRoundedRect(R(0.12, 0.46, 0.16, 0.3), s * 0.05, s * 0.05);
        p.drawRoundedRect(R(0.72, 0.46, 0.16, 0.3), s * 0.05, s * 0.05);
        // A quarter arc from the bottom to the right side: the microphone boom, ending inside the
        // right ear cup.
        p.drawArc(R(0.4, 0.5, 0.4, 0.38), 270 * 16, 90 * 16);
        break;
    case Glyph::info:
        p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.drawLine(P(0.5, 0.46), P(0.5, 0.72));
        p.setBrush(colour);
        p.drawEllipse(P(0.5, 0.31), s * 0.04, s * 0.04);
        break;
    case Glyph::hashTag:
        p.drawLine(P(0.4, 0.14), P(0.32, 0.86));
        p.drawLine(P(0.68, 0.14), P(0.6, 0.86));
        p.drawLine(P(0.16, 0.38), P(0.86, 0.38));
        p.drawLine(P(0.14, 0.62), P(0.84, 0.62));
        break;
    case Glyph::power:
        p.drawArc(R(0.16, 0.18, 0.68, 0.68), 120 * 16, -300 * 16);
        p.drawLine(P(0.5, 0.1), P(0.5, 0.48));
        break;
    case Glyph::sliders:
        // Three faders at different settings.
        for (const auto &[y, knob] : {std::pair{0.25, 0.65}, {0.5, 0.3}, {0.75, 0.55}}) {
            p.drawLine(P(0.1, y), P(0.9, y));
            p.setBrush(colour);
            // knob is the horizontal position of the fader on its line.
            p.drawEllipse(P(knob, y), s * 0.07, s * 0.07);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Glyph::gear: {
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart. As y grows downwards, i = 2 gives the tooth from
            // (0.5, 0.78) to (0.5, 0.92), at the bottom.
            const double a = i * M_PI / 4;
            p.drawLine(P(0.5 + 0.28 * std::cos(a), 0.5 + 0.28 * std::sin(a)),
                       P(0.5 + 0.42 * std::cos(a), 0.5 + 0.42 * std::sin(a)));
        }
        // The same radius at which the teeth begin, so they stand on the rim.
        p.drawEllipse(P(0.5, 0.5), s * 0.28, s * 0.28);
        p.drawEllipse(P(0.5, 0.5), s * 0.1, s * 0.1);
        break;
    }
    case Glyph::bin:
        p.drawLine(P(0.14, 0.24), P(0.86, 0.24));
        p.drawLine(P(0.4, 0.24), P(0.42, 0.12));
        p.drawLine(P(0.42, 0.12), P(0.58, 0.12));
        p.drawLine(P(0.58, 0.12), P(0.6, 0.24));
        // The body narrows from 0.56 at the top to 0.44 at the bottom, under a lid line that
        // overhangs it on both sides.
        p.drawPolygon(QPolygonF{P(0.22, 0.24), P(0.28, 0.9), P(0.72, 0.9), P(0.78, 0.24)});
        p.drawLine(P(0.42, 0.38), P(0.43, 0.76));
        p.drawLine(P(0.58, 0.38), P(0.57, 0.76));
        break;
    case Glyph::quickReply: {
        // A speech bubble with a lightning bolt: a phrase ready to go.
        QPainterPath bubble;
        bubble.addRoundedRect(R(0.08, 0.12, 0.84, 0.6), s * 0.14, s * 0.14);
        p.drawPath(bubble);
        // As in speechBubble, the tail meets the lower edge, here 0.12 + 0.6 = 0.72.
        p.drawLine(P(0.28, 0.72), P(0.22, 0.9));
        p.drawLine(P(0.22, 0.9), P(0.44, 0.72));
        QPolygonF bolt;
        bolt << P(0.54, 0.22) << P(0.38, 0.46) << P(0.5, 0.46) << P(0.44, 0.62) << P(0.62, 0.38)
             << P(0.5, 0.38);
        p.setBrush(colour);
        p.drawPolygon(bolt);
        break;
    }
    case Glyph::addCircle:
    case Glyph::removeCircle:
        p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.drawLine(P(0.32, 0.5), P(0.68, 0.5));
        // The horizontal stroke alone is a minus; this one turns it into a plus.
        if (glyph == Glyph::addCircle)
            p.drawLine(P(0.5, 0.32), P(0.5, 0.68));
        break;
    case Glyph::pageSearch:
        p.drawRoundedRect(R(0.14, 0.08, 0.56, 0.78), s * 0.06, s * 0.06);
        for (const qreal y : {0.26, 0.4, 0.54})
            p.drawLine(P(0.26, y), P(0.58, y));
        // The lens spans 0.49 to 0.79 and so overlaps the page's right edge at 0.7. It has no
        // fill, so the edge shows through.
        p.drawEllipse(P(0.64, 0.66), s * 0.15, s * 0.15);
        p.drawLine(P(0.75, 0.77), P(0.9, 0.92));
        break;
    case Glyph::picture: {
        p.drawRoundedRect(R(0.08, 0.16, 0.84, 0.68), s * 0.08, s * 0.08);
        QPolygonF hills{P(0.14, 0.76), P(0.38, 0.46), P(0.56, 0.66), P(0.68, 0.54), P(0.86, 0.76)};
        // An open line: a polygon would add a base line under the hills.
        p.drawPolyline(hills);
        p.drawEllipse(P(0.68, 0.34), s * 0.07, s * 0.07);
        break;
    }
    case Glyph::clock:
        p.drawEllipse(P(0.5, 0.5), s * 0.4, s * 0.4);
        p.drawLine(P(0.5, 0.5), P(0.5, 0.26));
        // With the other hand straight up, the clock reads about four.
        p.drawLine(P(0.5, 0.5), P(0.68, 0.6));
        break;
    case Glyph::clockList:
        for (const qreal y : {0.24, 0.5, 0.76}) {
            p.drawEllipse(P(0.2, y), s * 0.1, s * 0.1);
            // A single short hand, since two would run together in a circle this small.
            p.drawLine(P(0.2, y), P(0.2, y - 0.05));
            p.drawLine(P(0.4, y), P(0.9, y));
        }
        break;
    case Glyph::magnifier:
        p.drawEllipse(P(0.42, 0.42), s * 0.27, s * 0.27);
        // The handle starts about 0.28 from the centre, just outside the lens radius of 0.27.
        p.drawLine(P(0.62, 0.62), P(0.88, 0.88));
        break;
    }
    // The painter has to let go of the pixmap before it is returned.
    p.end();
    return pm;
}

// The drawing is handed over as a function of the pixel ratio, so the shapes are rendered at that
// ratio instead of being stretched. The captures are copies, which keeps the function valid after
// this call has returned.
QIcon icon(Glyph glyph, const QColor &colour, int size)
{
    return drawnIcon(size, [glyph, colour, size](QIcon &into, qreal dpr) {
        into.addPixmap(pixmap(glyph, colour, size, dpr));
    });
}

} // namespace ComposerIcons
