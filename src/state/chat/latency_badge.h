#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The top bar's connection latency: a coloured dot and its text. None: not measured yet (no
// connection, or no PONG since it came up); 0 ms is a measurement like any other.
namespace LatencyBadge {

// Blue at 60 % while unknown; green to 99 ms, yellow to 299, orange to 499, red from 500.
quint32 colour(std::optional<int> ms);
// "<n>ms", or "..." while unknown.
QString text(std::optional<int> ms);

} // namespace LatencyBadge
