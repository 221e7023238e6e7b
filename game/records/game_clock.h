// The game clock: the day number every date comparison of the game uses.
#pragma once

#include "game/records/records.h"
#include "platform/clock.h"

namespace cts {

// The clock's date and time (hundredths dropped).
DateTime7 ReadClock(Clock& clock);
// Days since 31 Dec 1989 (1 Jan 1990 00:00 is 1.0), with the time of day as
// the fraction, rounded to the 6-byte real the files keep. A Month outside
// 1..12 (damaged data) counts no days before the month.
double DayNumber(const DateTime7& dt);

}  // namespace cts
