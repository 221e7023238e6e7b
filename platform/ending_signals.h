// The signals that end a program from outside (the terminal closed, a kill,
// Ctrl-C). A program holds them back from the start and takes them while it
// waits, so that it ends the ordinary way: through its exit handlers, which
// release the node lock and give back the line and the terminal, never in
// the middle of writing a file.
#pragma once

#include <signal.h>

#include <span>

#include "platform/clock.h"

namespace cts {

// Blocks SIGHUP, SIGTERM and SIGINT for the whole process and returns that set.
sigset_t BlockEndingSignals();

// The system clock whose waits also watch for a held-back ending signal: one
// that is pending ends the wait at once, and the program with exit code 1.
// The signals are watched through a signalfd, so a wait costs one poll();
// where none can be had, the clock waits and then looks for a signal.
class WatchfulClock final : public Clock {
 public:
  explicit WatchfulClock(const sigset_t& ending);
  ~WatchfulClock() override;
  WatchfulClock(const WatchfulClock&) = delete;
  WatchfulClock& operator=(const WatchfulClock&) = delete;

  WallTime Now() override { return clock_.Now(); }
  void SleepMs(int ms) override;
  int64_t MonotonicMs() override { return clock_.MonotonicMs(); }
  void WaitForInput(int ms, std::span<const int> fds) override;
  void WaitForOutput(int ms, int fd) override;

 private:
  // Ends the program when an ending signal is pending.
  void TakeEndingSignal();

  SystemClock clock_;
  sigset_t ending_;
  int signal_fd_ = -1;
};

}  // namespace cts
