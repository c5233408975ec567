/*
 * Lays out the falling emoji of the festive overlay: generate draws the fixed traits of each
 * glyph, and position derives its place at a given moment from those traits alone.
 */
#include "state/settings/festive_glyphs.h"

#include <QHash>
#include <QRandomGenerator>
#include <cmath>
#include <numbers>

namespace FestiveGlyphs {

QList<FallingGlyph> generate(const QStringList &glyphs, int count)
{
    QList<FallingGlyph> out;
    if (glyphs.isEmpty())
        return out;
    // Not a secret: a stable look per list, so a plain seeded generator is right here.
    QRandomGenerator rng(uint(qHash(glyphs.join(QString()))));
    for (int i = 0; i < count; ++i) {
        FallingGlyph g;
        // All draws share one generator, so reordering them changes every arrangement.
        g.glyph = glyphs.at(int(rng.bounded(quint32(glyphs.size()))));
        g.x = rng.generateDouble();
        g.speed = int(rng.bounded(3u)) + 1;
        g.phase = rng.generateDouble();
        g.size = rng.generateDouble() * 12 + 16;
        g.sway = rng.generateDouble() * 22 + 8;
        out.append(g);
    }
    return out;
}

QPointF position(const FallingGlyph &g, double t, double width, double height)
{
    const double raw = g.speed * t + g.phase;
    // Keeps the fraction: speed 3, phase 0.5 and t 0.5 give raw 2.0, so p is 0 and y is -40, above
    // the area. Whole speeds make t 0 and t 1 meet.
    const double p = raw - std::floor(raw);
    const double x = g.x * width + std::sin((p * 4 + g.phase) * std::numbers::pi) * g.sway;
    const double y = p * (height + 80) - 40;
    return {x, y};
}

} // namespace FestiveGlyphs
