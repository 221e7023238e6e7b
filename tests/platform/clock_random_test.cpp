/*
 * Pins down the weekday arithmetic, the clocks and the random sources. The scripted clock carries
 * a wall time and a monotonic count that move on together when it sleeps or is advanced, while the
 * system clock can be held only to loose bounds. Random draws come from values queued by the test
 * or from a seeded generator, and a seed can in turn be taken from a clock.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/random.h"

namespace cts {
namespace {

// Days count from Sunday as 0, so Thursday 1 January 1970 gives 4; dates before 1970 must work
// too.
TEST(ClockTest, DayOfWeek) {
  EXPECT_EQ(DayOfWeekOf(1970, 1, 1), 4);
  EXPECT_EQ(DayOfWeekOf(2000, 2, 29), 2);
  EXPECT_EQ(DayOfWeekOf(1994, 7, 31), 0);
  EXPECT_EQ(DayOfWeekOf(1899, 12, 31), 0);
}

TEST(ScriptedClockTest, StandsStillAndSleepsByAdvancing) {
  ScriptedClock clock(WallTime{1995, 12, 31, 0, 23, 59, 59, 50});
  WallTime t = clock.Now();
  EXPECT_EQ(t.DayOfWeek, 0);  // worked out, not taken from the start value
  EXPECT_EQ(clock.Now().Second, 59);
  // 59.50 s plus 600 ms is 60.10 s: the carry runs through every field up to the year and leaves
  // 10 hundredths.
  clock.SleepMs(600);
  t = clock.Now();
  EXPECT_EQ(t.Year, 1996);
  EXPECT_EQ(t.Month, 1);
  EXPECT_EQ(t.Day, 1);
  EXPECT_EQ(t.DayOfWeek, 1);
  EXPECT_EQ(t.Hour, 0);
  EXPECT_EQ(t.Second, 0);
  EXPECT_EQ(t.Hundredths, 10);
  EXPECT_EQ(clock.MonotonicMs(), 600);
  EXPECT_EQ(clock.SleptMs(), 600);
  // From 1 January, 31 days lead to 1 February and 28 more to the 29th. The product is too big for
  // 32 bits, hence LL.
  clock.AdvanceMs(86400000LL * 59);  // through a leap February
  EXPECT_EQ(clock.Now().Month, 2);
  EXPECT_EQ(clock.Now().Day, 29);
  EXPECT_EQ(clock.SleptMs(), 600);  // advancing is not sleeping
  clock.Set(WallTime{1990, 1, 1, 0, 8, 0, 0, 0});  // wall time may go back ...
  EXPECT_EQ(clock.Now().Year, 1990);
  EXPECT_EQ(clock.MonotonicMs(), 600 + 86400000LL * 59);  // ... monotonic time not
}

TEST(SystemClockTest, NowIsAPlausibleLocalTime) {
  SystemClock clock;
  const WallTime t = clock.Now();
  EXPECT_GE(t.Year, 2020);
  EXPECT_EQ(t.DayOfWeek, DayOfWeekOf(t.Year, t.Month, t.Day));
  const int64_t a = clock.MonotonicMs();
  clock.SleepMs(20);
  EXPECT_GE(clock.MonotonicMs() - a, 19);
}

TEST(RandomTest, ScriptedDrawsReduceIntoRangeAndRecordIt) {
  ScriptedRandom r;
  r.PushInt(7);
  r.PushInt(1000);
  r.PushInt(-1);
  r.PushReal(0.25);
  r.PushReal(1.5);
  EXPECT_EQ(r.Random(10), 7);
  // 1000 leaves 0 when divided by 10; the -1 drawn next must come out as 5 in a range of 6, not as
  // a negative number.
  EXPECT_EQ(r.Random(10), 0);
  EXPECT_EQ(r.Random(6), 5);
  EXPECT_EQ(r.Random(3), 0);  // dry
  EXPECT_EQ(r.Ranges(), (std::deque<int32_t>{10, 10, 6, 3}));
  EXPECT_DOUBLE_EQ(r.RandomReal(), 0.25);
  EXPECT_LT(r.RandomReal(), 1.0);
  EXPECT_EQ(r.RandomReal(), 0.0);
}

TEST(RandomTest, StdRandomStaysInRangeAndRepeatsPerSeed) {
  StdRandom a(42), b(42);
  bool saw_top = false, saw_zero = false;
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = a.Random(5);
    ASSERT_EQ(v, b.Random(5));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    saw_top |= v == 4;
    saw_zero |= v == 0;
    const double d = a.RandomReal();
    ASSERT_EQ(d, b.RandomReal());
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  EXPECT_TRUE(saw_top && saw_zero);
  EXPECT_EQ(a.Random(0), 0);
  EXPECT_EQ(a.Random(-3), 0);
}

TEST(RandomTest, SeedFollowsTheTimeOfDay) {
  ScriptedClock clock(WallTime{1996, 3, 4, 1, 10, 20, 30, 40});
  const uint32_t s1 = SeedFromClock(clock);
  EXPECT_EQ(SeedFromClock(clock), s1);
  clock.AdvanceMs(10);
  // 10 ms moves the hundredths from 40 to 41, the smallest step a WallTime can show.
  EXPECT_NE(SeedFromClock(clock), s1);
}

}  // namespace
}  // namespace cts
