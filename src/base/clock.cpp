/*
 * Supplies a Clock that reads Timestamp::now() afresh at every call.
 */
#include "clock.h"

Clock systemClock()
{
    return [] { return Timestamp::now(); };
}
