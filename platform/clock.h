// Wall clock and waiting, behind one interface so that tests can script time.
#pragma once

#include <cstdint>
#include <span>

#include "platform/input_watch.h"

namespace cts {

// A moment of the local wall clock, as the PC's date and time services give it.
struct WallTime {
  int Year = 1990;
  int Month = 1;
  int Day = 1;
  int DayOfWeek = 1;  // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallTime Now() = 0;
  // Waits the given number of milliseconds (a scripted clock just advances).
  virtual void SleepMs(int ms) = 0;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual int64_t MonotonicMs() = 0;
  // Waits up to ms, and less once one of the descriptors turns readable (or
  // hangs up, or fails) or a signal arrives; negative entries are passed
  // over. A clock that cannot watch descriptors waits the whole time (a
  // scripted clock just advances).
  virtual void WaitForInput(int ms, std::span<const int> fds) {
    (void)fds;
    SleepMs(ms);
  }
  // The same for one descriptor that should turn writable (a full
  // transmitter, a peer that reads slowly).
  virtual void WaitForOutput(int ms, int fd) {
    (void)fd;
    SleepMs(ms);
  }
};

// Milliseconds of the machine's monotonic clock (what SystemClock's
// MonotonicMs gives), for code that keeps time without a Clock of its own.
int64_t SteadyNowMs();

// The machine's local time; SleepMs really waits.
class SystemClock final : public Clock {
 public:
  WallTime Now() override;
  void SleepMs(int ms) override;
  int64_t MonotonicMs() override;
  // One poll() of the descriptors; a signal ends it early.
  void WaitForInput(int ms, std::span<const int> fds) override;
  void WaitForOutput(int ms, int fd) override;
};

// One poll() for up to ms of the descriptors, each for `events` (POLLIN,
// POLLOUT), and of `extra`, when 0 or more, for input; returns whether
// `extra` turned readable. A signal ends it early.
bool PollFor(int ms, std::span<const int> fds, short events, int extra);

// A clock for tests: it stands still until told to move, and every SleepMs
// advances it by exactly that much instead of waiting.
class ScriptedClock final : public Clock {
 public:
  explicit ScriptedClock(WallTime start = {});
  WallTime Now() override;
  void SleepMs(int ms) override;
  int64_t MonotonicMs() override;

  void Set(const WallTime& t);
  void AdvanceMs(int64_t ms);
  int64_t SleptMs() const { return slept_ms_; }

 private:
  int64_t epoch_ms_ = 0;  // milliseconds since 1970-01-01 00:00 of the fake local time
  int64_t mono_ms_ = 0;
  int64_t slept_ms_ = 0;
};

// Calendar helpers shared by both clocks.
int DayOfWeekOf(int year, int month, int day);  // 0 = Sunday

}  // namespace cts
