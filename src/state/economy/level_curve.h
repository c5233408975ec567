#pragma once

#include <QDateTime>
#include <QString>

// The points economy's arithmetic: levels from season points, the month that names a season.
namespace LevelCurve {

inline constexpr int kTopLevel = 99;
inline constexpr int kMaxBalance = 9999;

// What level l costs: round(80 × l^1.4), half away from zero (level 1 costs 80).
int cost(int level);
// The points needed to reach the level: the costs of the levels below it (level 1: 0).
qint64 threshold(int level);
// The highest level 1..99 whose threshold the points reach.
int levelFor(qint64 points);
// How far into its level the points are, 0..1; full at the top level.
double progress(qint64 points);
// "Faltan <n> pts para el nivel <level + 1>"; empty at the top level.
QString remainingLine(qint64 points);

// "2026-03": the local year and month.
QString monthKey(const QDateTime &local);

// The received-points balance after n more, capped at 9999.
int addCapped(int balance, int n);

} // namespace LevelCurve
