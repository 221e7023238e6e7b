/*
 * Holds back the signals that end the program and acts on them only inside a clock's waits.
 * BlockEndingSignals() has to run first and its set go to the clock, since a signal left unblocked
 * is delivered in the usual way and never waits for the signalfd.
 */
#include "platform/ending_signals.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include "platform/exit.h"

namespace cts {

sigset_t BlockEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGHUP);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  return ending;
}

WatchfulClock::WatchfulClock(const sigset_t& ending)
    : ending_(ending), signal_fd_(signalfd(-1, &ending, SFD_NONBLOCK | SFD_CLOEXEC)) {}

WatchfulClock::~WatchfulClock() {
  if (signal_fd_ >= 0) close(signal_fd_);
}

void WatchfulClock::TakeEndingSignal() {
  timespec none{0, 0};
  // The zero timeout makes this a check without waiting; it also takes the signal off the pending
  // set.
  if (sigtimedwait(&ending_, nullptr, &none) > 0) EndProgram(1);
}

void WatchfulClock::SleepMs(int ms) {
  if (signal_fd_ < 0) {
    clock_.SleepMs(ms);
    TakeEndingSignal();
    return;
  }
  // The whole time, unless an ending signal comes (another signal's handler
  // only interrupts the poll).
  const int64_t until = clock_.MonotonicMs() + ms;
  // Each round polls for what is left of the wait, so interruptions don't lengthen it. Even with
  // ms at 0 or less, one poll looks for a signal.
  for (int64_t left = ms;; left = until - clock_.MonotonicMs()) {
    if (PollFor(left > 0 ? static_cast<int>(left) : 0, {}, POLLIN, signal_fd_)) {
      TakeEndingSignal();
      return;
    }
    if (until - clock_.MonotonicMs() <= 0) return;
  }
}

void WatchfulClock::WaitForInput(int ms, std::span<const int> fds) {
  if (signal_fd_ < 0) {
    clock_.WaitForInput(ms, fds);
    TakeEndingSignal();
    return;
  }
  if (PollFor(ms, fds, POLLIN, signal_fd_)) TakeEndingSignal();
}

void WatchfulClock::WaitForOutput(int ms, int fd) {
  if (signal_fd_ < 0) {
    clock_.WaitForOutput(ms, fd);
    TakeEndingSignal();
    return;
  }
  if (PollFor(ms, std::span<const int>(&fd, 1), POLLOUT, signal_fd_)) TakeEndingSignal();
}

}  // namespace cts
