// The scripted days of the long-game tests.
#pragma once

#include "platform/clock.h"

namespace cts::test {

// Whole days after the fixture's start, at ten in the morning.
inline WallTime DayAfterStart(int days) {
  // 1 January 2027 is day 1.
  int year = 2027, month = 1, day = 1;
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int i = 1; i < days; ++i) {
    const int in_month = kMonthDays[month - 1] + ((month == 2 && year % 4 == 0) ? 1 : 0);
    if (++day > in_month) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  return WallTime{year, month, day, DayOfWeekOf(year, month, day), 10, 0, 0, 0};
}

}  // namespace cts::test
