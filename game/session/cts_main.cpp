// CTS: the game program. The BBS's door batch file starts it for one caller;
// a job word on the command line makes it run a sysop job instead.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <exception>
#include <string>

#include "game/context.h"
#include "game/door/serial_driver.h"
#include "game/session/program_entry.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/local_terminal.h"
#include "platform/random.h"

namespace {

// The system clock, which while the program waits also looks for the signals
// that end a program from outside (the sysop's terminal closed, a kill). They
// are held back and taken here, so the program ends the ordinary way: the
// node lock is released and the line and the terminal are given back.
class WatchfulClock final : public cts::Clock {
 public:
  explicit WatchfulClock(const sigset_t& ending) : ending_(ending) {}
  cts::WallTime Now() override { return clock_.Now(); }
  void SleepMs(int ms) override {
    clock_.SleepMs(ms);
    timespec none{0, 0};
    if (sigtimedwait(&ending_, nullptr, &none) > 0) cts::EndProgram(1);
  }
  int64_t MonotonicMs() override { return clock_.MonotonicMs(); }

 private:
  cts::SystemClock clock_;
  sigset_t ending_;
};

}  // namespace

int main(int argc, char** argv) {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGHUP);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);

  cts::LocalConsole console;
  cts::LocalTerminal terminal(console);  // the sysop's screen and keyboard
  WatchfulClock clock(ending);
  cts::StdRandom random;
  cts::Game game(cts::Platform{console, terminal.LocalKeyboard(), clock, random}, ".");
  game.args.assign(argv + 1, argv + argc);
  game.door.SetLineOpener(cts::SerialLineOpener(clock));

  int code = 0;
  std::string fault;
  try {
    cts::RunGameProgram(game);
  } catch (const cts::ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    fault = e.what();
    code = 255;
  }
  // Newest first: the node lock is released, then the caller's line restored.
  game.exits.RunAll();
  terminal.Restore();
  if (!fault.empty()) std::fprintf(stderr, "CTS: internal error: %s\n", fault.c_str());
  return code;
}
