#pragma once

#include "base/timestamp.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace ScheduleFormat {

// 1 hora, 6 horas, 12 horas, 1 día, 7 días, in that order.
const QList<std::chrono::seconds> &offeredIntervals();

// Whole days " día", else whole hours " hora", else whole minutes " minuto"; "s" from 2 on.
// None reads as no time at all.
QString formatInterval(std::optional<std::chrono::seconds> interval);

// "dd/MM/yyyy HH:mm" in local time.
QString dateTime(Timestamp t);

// The maximum repetitions typed: none for an empty field or one that is not a number.
std::optional<int> parseMaxRecurrences(const QString &text);

} // namespace ScheduleFormat
