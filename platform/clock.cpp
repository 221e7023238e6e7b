/*
 * Tells and waits out time in two ways: by the machine's clocks, and by a scripted time that moves
 * only when told. The scripted clock holds its wall time as one count of milliseconds, so setting
 * it turns a date into days and milliseconds, and reading it turns the count back into a date. The
 * system clock's waits for input and output share one poll(), which can also watch an extra
 * descriptor for another caller.
 */
#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace cts {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last, where it shifts no other month. For 2000-03-01 era is 5 and yoe, doy and
  // doe are 0, which gives 5 * 146097 - 719468 = 11017.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before the division, or the last day of a leap year would count as the
  // next year: doe 1460 gives 1459 / 365 = 3, not 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (m <= 2));
  *month = m;
  *day = d;
}

// Rounds down where / rounds toward zero, so that moments before 1970 fall on the right day: -1 ms
// is day -1 with 86399999 ms left, 23:59:59.99 on 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t EpochMsOf(const WallTime& t) {
  return DaysFromCivil(t.Year, t.Month, t.Day) * kMsPerDay +
         ((static_cast<int64_t>(t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000 +
         static_cast<int64_t>(t.Hundredths) * 10;
}

WallTime WallTimeOf(int64_t epoch_ms) {
  WallTime t;
  const int64_t days = FloorDiv(epoch_ms, kMsPerDay);
  int64_t ms = epoch_ms - days * kMsPerDay;
  CivilFromDays(days, &t.Year, &t.Month, &t.Day);
  t.DayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t.Hour = static_cast<int>(ms / 3600000);
  ms %= 3600000;
  t.Minute = static_cast<int>(ms / 60000);
  ms %= 60000;
  t.Second = static_cast<int>(ms / 1000);
  t.Hundredths = static_cast<int>((ms % 1000) / 10);
  return t;
}

}  // namespace

int DayOfWeekOf(int year, int month, int day) {
  const int64_t days = DaysFromCivil(year, month, day);
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

// --- SystemClock ---

WallTime SystemClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  WallTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.DayOfWeek = local.tm_wday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  t.Hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

void SystemClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // Receives the time not yet slept when a signal interrupts, so the loop sleeps only the
  // remainder.
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

bool PollFor(int ms, std::span<const int> fds, short events, int extra) {
  // A handful of descriptors at most: the line, the keyboard, a wake-up pipe.
  pollfd stack[8];
  std::vector<pollfd> heap;
  pollfd* set = stack;
  const size_t most = fds.size() + 1;
  if (most > std::size(stack)) {
    heap.resize(most);
    set = heap.data();
  }
  nfds_t n = 0;
  for (int fd : fds)
    if (fd >= 0) set[n++] = pollfd{fd, events, 0};
  // Negative entries were passed over, so extra's place is the number kept, not fds.size().
  const nfds_t extra_at = n;
  if (extra >= 0) set[n++] = pollfd{extra, POLLIN, 0};
  if (n == 0) {
    // Nothing to watch: a plain wait.
    timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    if (ms > 0) nanosleep(&req, nullptr);
    return false;
  }
  // EINTR (a signal's handler ran) ends the wait like input does.
  const int r = poll(set, n, ms < 0 ? 0 : ms);
  // Any event on extra counts, a hang-up or an error too; activity on fds alone returns false.
  return r > 0 && extra >= 0 && set[extra_at].revents != 0;
}

void SystemClock::WaitForInput(int ms, std::span<const int> fds) { PollFor(ms, fds, POLLIN, -1); }

void SystemClock::WaitForOutput(int ms, int fd) { PollFor(ms, std::span<const int>(&fd, 1), POLLOUT, -1); }

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t SystemClock::MonotonicMs() { return SteadyNowMs(); }

// --- ScriptedClock ---

ScriptedClock::ScriptedClock(WallTime start) : epoch_ms_(EpochMsOf(start)) {}

WallTime ScriptedClock::Now() { return WallTimeOf(epoch_ms_); }

void ScriptedClock::SleepMs(int ms) {
  if (ms <= 0) return;
  epoch_ms_ += ms;
  mono_ms_ += ms;
  slept_ms_ += ms;
}

int64_t ScriptedClock::MonotonicMs() { return mono_ms_; }

// Moves the wall time alone, backwards if asked; mono_ms_ stays, so MonotonicMs() never goes back.
void ScriptedClock::Set(const WallTime& t) { epoch_ms_ = EpochMsOf(t); }

// Moves both times as SleepMs() does but leaves slept_ms_ alone, which counts sleeps only.
void ScriptedClock::AdvanceMs(int64_t ms) {
  if (ms <= 0) return;
  epoch_ms_ += ms;
  mono_ms_ += ms;
}

}  // namespace cts
