// The signals that end a program from outside (the terminal closed, a kill,
// Ctrl-C). A program holds them back from the start and takes them while it
// waits, so that it ends the ordinary way: through its exit handlers, which
// release the node lock and give back the line and the terminal, never in
// the middle of writing a file.
#pragma once

#include <signal.h>

#include "platform/clock.h"

namespace cts {

// Blocks SIGHUP, SIGTERM and SIGINT for the whole process and returns that set.
sigset_t BlockEndingSignals();

// The system clock that, after every wait, takes a held-back ending signal
// and ends the program with exit code 1.
class WatchfulClock final : public Clock {
 public:
  explicit WatchfulClock(const sigset_t& ending) : ending_(ending) {}
  WallTime Now() override { return clock_.Now(); }
  void SleepMs(int ms) override;
  int64_t MonotonicMs() override { return clock_.MonotonicMs(); }

 private:
  SystemClock clock_;
  sigset_t ending_;
};

}  // namespace cts
