/*
 * Paints the radio's glyphs as vector shapes and packs them into a QIcon. icon() gives drawnIcon a
 * callback that receives the icon to fill and a device pixel ratio, and the callback renders its
 * pixmap through draw(). Shapes are written as fractions of the icon's side, so one set of numbers
 * serves every size. Nothing is kept between calls: glyph, colour and size fully decide the
 * picture.
 */
#include "screens/radio/radio_icons.h"

#include "ui/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace RadioIcons {

namespace {

QPixmap draw(Glyph glyph, const QColor &colour, int size, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    // Set before the painter opens, so that it works in logical units: size 20 at ratio 2 gives a
    // pixmap of 40 device pixels a side, while the shapes below still span 0 to 20.
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap holds undefined pixels, so without this the area around the glyph could show
    // garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The stroke grows with the icon but not below 1.5: size 22 gives 2.0, while size 16 would
    // give about 1.45 and is raised to 1.5.
    QPen pen(colour, std::max<qreal>(1.5, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto P = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    auto R = [s](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * s, y * s, w * s, h * s); };
    // Leaves the painter with no pen and a solid brush; previous and next rely on that for the bar
    // they draw straight after their triangle.
    auto fill = [&](std::initializer_list<QPointF> points) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    // Ends with the outline pen and no brush, so the waves or the cross a volume glyph adds next
    // come out as strokes.
    auto speaker = [&] {
        fill({P(0.12, 0.38), P(0.3, 0.38), P(0.5, 0.2), P(0.5, 0.8), P(0.3, 0.62), P(0.12, 0.62)});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    switch (glyph) {
    case Glyph::previous:
        fill({P(0.8, 0.2), P(0.8, 0.8), P(0.32, 0.5)});
        p.drawRect(R(0.2, 0.2, 0.1, 0.6));
        break;
    case Glyph::next:
        fill({P(0.2, 0.2), P(0.2, 0.8), P(0.68, 0.5)});
        p.drawRect(R(0.7, 0.2, 0.1, 0.6));
        break;
    case Glyph::play:
        fill({P(0.28, 0.16), P(0.28, 0.84), P(0.84, 0.5)});
        break;
    case Glyph::pause:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(R(0.24, 0.18, 0.17, 0.64), s * 0.03, s * 0.03);
        p.drawRoundedRect(R(0.59, 0.18, 0.17, 0.64), s * 0.03, s * 0.03);
        break;
    case Glyph::stop:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(R(0.22, 0.22, 0.56, 0.56), s * 0.06, s * 0.06);
        break;
    case Glyph::volumeMuted:
        speaker();
        p.drawLine(P(0.62, 0.38), P(0.86, 0.62));
        p.drawLine(P(0.86, 0.38), P(0.62, 0.62));
        break;
    case Glyph::volumeLow:
        speaker();
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: from -60
        // over 120 degrees makes a wave that bulges to the right.
        p.drawArc(R(0.42, 0.36, 0.2, 0.28), -60 * 16, 120 * 16);
        break;
    case Glyph::volumeMedium:
        speaker();
        p.drawArc(R(0.42, 0.36, 0.2, 0.28), -60 * 16, 120 * 16);
        p.drawArc(R(0.42, 0.26, 0.34, 0.48), -60 * 16, 120 * 16);
        break;
    case Glyph::volumeFull:
        speaker();
        p.drawArc(R(0.42, 0.36, 0.2, 0.28), -60 * 16, 120 * 16);
        p.drawArc(R(0.42, 0.26, 0.34, 0.48), -60 * 16, 120 * 16);
        p.drawArc(R(0.42, 0.14, 0.5, 0.72), -60 * 16, 120 * 16);
        break;
    case Glyph::list:
        p.setPen(pen);
        for (qreal y : {0.28, 0.5, 0.72}) {
            p.drawPoint(P(0.18, y));
            p.drawLine(P(0.34, y), P(0.84, y));
        }
        break;
    case Glyph::live:
        p.setPen(pen);
        p.drawRoundedRect(R(0.1, 0.24, 0.8, 0.52), s * 0.08, s * 0.08);
        p.setPen(Qt::NoPen);
        // The dot stays this red whatever colour the caller passes; only the frame follows it.
        p.setBrush(QColor(0xF4, 0x43, 0x36));
        p.drawEllipse(P(0.5, 0.5), s * 0.11, s * 0.11);
        break;
    case Glyph::star:
    case Glyph::starOutline: {
        QPolygonF star;
        // Ten corners 36 degrees apart, even ones on the outer radius and odd ones on the inner,
        // starting straight up: at size 100, i = 0 lands on (50, 11) and i = 5 on (50, 71).
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0 ? 0.42 : 0.18) * s;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(0.5 * s + r * std::cos(a), 0.53 * s + r * std::sin(a));
        }
        p.setPen(pen);
        p.setBrush(glyph == Glyph::star ? QBrush(colour) : QBrush(Qt::NoBrush));
        p.drawPolygon(star);
        break;
    }
    case Glyph::refresh: {
        p.setPen(pen);
        // Runs from 60 degrees round to 340, which leaves an 80 degree gap at the upper right; the
        // arrowhead below sits on the arc's 60 degree end.
        p.drawArc(R(0.18, 0.18, 0.64, 0.64), 60 * 16, 280 * 16);
        fill({P(0.62, 0.1), P(0.86, 0.22), P(0.64, 0.36)});
        break;
    }
    case Glyph::close:
        p.setPen(pen);
        p.drawLine(P(0.25, 0.25), P(0.75, 0.75));
        p.drawLine(P(0.75, 0.25), P(0.25, 0.75));
        break;
    case Glyph::radio:
        p.setPen(pen);
        p.drawRoundedRect(R(0.1, 0.34, 0.8, 0.5), s * 0.08, s * 0.08);
        p.drawLine(P(0.24, 0.34), P(0.7, 0.14));
        // Set only after the body is outlined, so the body stays hollow and just the dial is
        // filled.
        p.setBrush(colour);
        p.drawEllipse(P(0.32, 0.59), s * 0.1, s * 0.1);
        p.drawLine(P(0.56, 0.52), P(0.78, 0.52));
        p.drawLine(P(0.56, 0.66), P(0.78, 0.66));
        break;
    case Glyph::brokenImage:
        // A picture frame with a mountain and a sun, struck through.
        p.setPen(pen);
        p.drawRoundedRect(R(0.14, 0.2, 0.72, 0.6), s * 0.06, s * 0.06);
        p.drawPolyline(QPolygonF({P(0.2, 0.72), P(0.4, 0.5), P(0.54, 0.62), P(0.64, 0.54),
                                  P(0.8, 0.72)}));
        p.drawEllipse(P(0.66, 0.36), s * 0.05, s * 0.05);
        p.drawLine(P(0.12, 0.12), P(0.88, 0.88));
        break;
    }
    return pm;
}

} // namespace

QIcon icon(Glyph glyph, const QColor &colour, int size)
{
    // The callback captures copies, so it does not depend on the caller's colour object staying
    // alive.
    return drawnIcon(size, [glyph, colour, size](QIcon &into, qreal dpr) {
        into.addPixmap(draw(glyph, colour, size, dpr));
        // The disabled picture is added only in the pass for ratio 1. Its alpha is scaled rather
        // than set, so a colour at 0.5 fades to 0.175 and stays fainter than its enabled form.
        if (dpr == 1.0) {
            QColor faded = colour;
            faded.setAlphaF(colour.alphaF() * 0.35);
            into.addPixmap(draw(glyph, faded, size, 1.0), QIcon::Disabled);
        }
    });
}

} // namespace RadioIcons
