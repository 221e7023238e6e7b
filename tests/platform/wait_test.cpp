// The waits of the system clocks: a poll of the descriptors that ends with
// input, a writable descriptor, or the time; and, for the clock a program
// runs on, a held-back ending signal that ends any wait at once.
#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/exit.h"
#include "platform/terminal_presenter.h"
#include "tests/support/exit_code.h"
#include "tests/support/pipe.h"

namespace cts {
namespace {

using test::Pipe;

double MsOf(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// The same for the plain system clock and the one that watches signals.
TEST(WaitTest, AWaitEndsWithInputOrAWritableDescriptorOrItsTime) {
  sigset_t none;
  sigemptyset(&none);
  SystemClock plain;
  WatchfulClock watchful(none);
  for (Clock* clock : std::vector<Clock*>{&plain, &watchful}) {
    Pipe p;
    const int in[] = {-1, p.ReadEnd()};  // a negative entry is passed over
    EXPECT_GE(MsOf([&] { clock->WaitForInput(30, in); }), 25.0);
    p.Send("k");
    EXPECT_LT(MsOf([&] { clock->WaitForInput(5000, in); }), 1000.0);
    EXPECT_LT(MsOf([&] { clock->WaitForOutput(5000, p.WriteEnd()); }), 1000.0);
    p.Fill();
    EXPECT_GE(MsOf([&] { clock->WaitForOutput(30, p.WriteEnd()); }), 25.0);
    EXPECT_GE(MsOf([&] { clock->SleepMs(30); }), 25.0);
  }
}

TEST(WaitTest, AHeldBackEndingSignalEndsEveryWaitAtOnce) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  const sigset_t ending = BlockEndingSignals();
  {
    WatchfulClock clock(ending);
    Pipe p;
    const std::function<void()> waits[] = {
        [&] { clock.SleepMs(5000); },
        [&] { clock.WaitForInput(5000, {}); },
        [&] { clock.WaitForOutput(5000, p.WriteEnd()); },
    };
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      for (const auto& wait : waits) {
        p.Fill();  // the output wait really waits
        ASSERT_EQ(raise(signal), 0);  // held back: pending until taken
        int code = -1;
        const double ms = MsOf([&] { code = test::ExitCodeOf(wait); });
        EXPECT_EQ(code, 1) << signal;
        EXPECT_LT(ms, 1000.0) << signal;
        sigset_t pending;
        sigpending(&pending);
        EXPECT_FALSE(sigismember(&pending, signal)) << "taken";
      }
    }
  }
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
}

// A resized terminal wakes a program that sleeps in a wait: the presenter's
// wake-up descriptor turns readable, and the next frame, which asks for the
// new size, empties it.
TEST(WaitTest, AResizeWakesAWaitForTheNextFrame) {
  Pipe screen;  // the presenter writes into it; no terminal size to ask
  LocalConsole console;
  TerminalPresenter presenter(screen.WriteEnd());
  console.SetPresenter(&presenter);
  const int wake = console.PresenterWakeDescriptor();
  ASSERT_GE(wake, 0);
  console.Present();  // takes whatever earlier resizes left
  EXPECT_FALSE(Readable(wake));
  ASSERT_EQ(raise(SIGWINCH), 0);
  EXPECT_TRUE(Readable(wake));
  SystemClock clock;
  const int fds[] = {wake};
  EXPECT_LT(MsOf([&] { clock.WaitForInput(5000, fds); }), 1000.0);
  console.Present();
  EXPECT_FALSE(Readable(wake));
  console.SetPresenter(nullptr);

  // A presenter that only collects bytes (tests) has none; nor has a console
  // without a presenter.
  std::string sink;
  TerminalPresenter collecting(&sink);
  EXPECT_EQ(collecting.WakeDescriptor(), -1);
  EXPECT_EQ(console.PresenterWakeDescriptor(), -1);
}

}  // namespace
}  // namespace cts
