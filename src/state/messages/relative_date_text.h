#pragma once

#include <QDateTime>
#include <QString>

// A past moment in Spanish: "Hoy a las 14:30", "Ayer a las 14:30", "miércoles 5 de marzo a
// las 14:30" (2 to 6 days, or in the future beyond today), "5 de marzo de 2025 a las 14:30"
// (7 days or more). Days are whole 24-hour periods, truncated toward zero.
QString relativeDateTimeText(const QDateTime &moment,
                             const QDateTime &now = QDateTime::currentDateTime());
