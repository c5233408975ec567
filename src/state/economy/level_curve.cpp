/*
 * Derives levels, progress and texts from one table of running sums over cost, built at first use.
 */
#include "state/economy/level_curve.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace LevelCurve {

namespace {

const QList<qint64> &thresholds()
{
    // thresholds()[n] is the threshold of level n, for 1..kTopLevel.
    static const QList<qint64> table = [] {
        // One slot more than the levels, so the index is the level; slot 0 is unused. cost(1) is
        // 80 and cost(2) is 211, so level 2 starts at 80 and level 3 at 291.
        QList<qint64> t(kTopLevel + 1, 0);
        for (int n = 2; n <= kTopLevel; ++n)
            t[n] = t[n - 1] + cost(n - 1);
        return t;
    }();
    return table;
}

} // namespace

int cost(int level)
{
    return int(std::lround(80.0 * std::pow(double(level), 1.4)));
}

qint64 threshold(int level)
{
    return thresholds()[std::clamp(level, 1, kTopLevel)];
}

int levelFor(qint64 points)
{
    const QList<qint64> &t = thresholds();
    // The first threshold above the points, one level past ours.
    const auto above = std::upper_bound(t.cbegin() + 1, t.cend(), points);
    // 100 points: the first threshold above is 291 at index 3, so level 2. Exactly 80 is level 2
    // already, and negative points give 1.
    return std::max(1, int(above - t.cbegin()) - 1);
}

double progress(qint64 points)
{
    const int level = levelFor(points);
    // Past the top, threshold clamps both levels to the same value and the span would be 0.
    if (level >= kTopLevel)
        return 1.0;
    const double span = double(threshold(level + 1) - threshold(level));
    return std::clamp(double(points - threshold(level)) / span, 0.0, 1.0);
}

QString remainingLine(qint64 points)
{
    const int level = levelFor(points);
    if (level >= kTopLevel)
        return {};
    return QStringLiteral("Faltan %1 pts para el nivel %2")
        .arg(threshold(level + 1) - points)
        .arg(level + 1);
}

QString monthKey(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyy-MM"));
}

int addCapped(int balance, int n)
{
    // Added in 64 bits, so a large sum reaches the cap instead of overflowing.
    return int(std::min<qint64>(qint64(balance) + n, kMaxBalance));
}

} // namespace LevelCurve
