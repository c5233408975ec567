#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// One emoji of the festive overlay, fixed once generated.
struct FallingGlyph
{
    QString glyph;
    double x = 0;     // 0..1 of the width
    int speed = 1;    // crossings per cycle, 1..3
    double phase = 0; // 0..1
    double size = 16; // 16..28 logical pixels
    double sway = 8;  // 8..30 logical pixels
};

namespace FestiveGlyphs {

inline constexpr int kCount = 16;
inline constexpr double kOpacity = 0.35;
inline constexpr int kCycleMs = 40000;

// The same list gives the same arrangement within a run (seeded from its joined text).
QList<FallingGlyph> generate(const QStringList &glyphs, int count = kCount);
// Top-left corner of a glyph at animation value t (0..1) over a width x height area.
QPointF position(const FallingGlyph &glyph, double t, double width, double height);

} // namespace FestiveGlyphs
