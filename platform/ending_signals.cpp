#include "platform/ending_signals.h"

#include <time.h>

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

void WatchfulClock::SleepMs(int ms) {
  clock_.SleepMs(ms);
  timespec none{0, 0};
  if (sigtimedwait(&ending_, nullptr, &none) > 0) EndProgram(1);
}

}  // namespace cts
