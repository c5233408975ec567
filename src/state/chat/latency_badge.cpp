/*
 * Maps a measured latency to a dot colour and a short text. Each bound belongs to the slower band:
 * 100 is yellow.
 */
#include "state/chat/latency_badge.h"

namespace LatencyBadge {

quint32 colour(std::optional<int> ms)
{
    if (!ms)
        return 0x992196F3;
    if (*ms < 100)
        return 0xFF4CAF50;
    if (*ms < 300)
        return 0xFFFFEB3B;
    if (*ms < 500)
        return 0xFFFF9800;
    return 0xFFF44336;
}

QString text(std::optional<int> ms)
{
    return ms ? QString::number(*ms) + QStringLiteral("ms") : QStringLiteral("...");
}

} // namespace LatencyBadge
