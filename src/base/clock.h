#pragma once

#include "timestamp.h"

#include <functional>

// The source of "now" for behaviour that depends on elapsed time (throttle refill, expiry,
// queue age). Tests install a clock they move by hand; production uses the system clock.
using Clock = std::function<Timestamp()>;

Clock systemClock();
