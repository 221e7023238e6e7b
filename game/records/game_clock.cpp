/*
 * Turns the platform clock's wall time into the game's date record, and such a record into one
 * number of days that can be compared. The two steps share no state.
 */
#include "game/records/game_clock.h"

#include <array>
#include <cmath>

#include "game/records/codec.h"

namespace cts {

DateTime7 ReadClock(Clock& clock) {
  const WallTime t = clock.Now();
  DateTime7 dt;
  dt.Year = static_cast<int16_t>(t.Year);
  dt.Month = static_cast<int16_t>(t.Month);
  dt.Day = static_cast<int16_t>(t.Day);
  dt.DayOfWeek = static_cast<int16_t>(t.DayOfWeek);
  dt.Hour = static_cast<int16_t>(t.Hour);
  dt.Minute = static_cast<int16_t>(t.Minute);
  dt.Second = static_cast<int16_t>(t.Second);
  return dt;
}

double DayNumber(const DateTime7& dt) {
  static constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                           181, 212, 243, 273, 304, 334};
  // Noon on 2 March 1993 gives 1095.75, rounded to 1096, then 59 for the months before, 2 for the
  // day and 0.5 for the time: 1157.5.
  const double y = std::round((dt.Year - 1990) * 365.25);  // halves away from zero
  const int before = (dt.Month >= 1 && dt.Month <= 12) ? kDaysBeforeMonth[static_cast<size_t>(dt.Month - 1)] : 0;
  const int leap = (dt.Year % 4 == 0 && dt.Month > 2) ? 1 : 0;
  const double d = y + before + leap + dt.Day;
  return RoundToReal6(d + dt.Hour / 24.0 + dt.Minute / 1440.0 + dt.Second / 86400.0);
}

}  // namespace cts
