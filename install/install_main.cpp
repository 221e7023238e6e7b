// INSTALL <game code>: the sysop's installer, run once in the game directory.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "install/batch.h"
#include "install/installer.h"
#include "install/kit/kit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/local_terminal.h"

namespace {

// The system clock, which while the installer waits for a key also looks for
// the signals that end a program from outside (the terminal closed, a kill,
// Ctrl-C from another shell). They are held back and taken here, so the run
// ends the ordinary way and the terminal is given back in its own modes,
// never left raw with the cursor hidden. A file being written is finished
// first.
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

  cts::ExitHandlers exits;
  cts::LocalConsole console;
  cts::LocalTerminal terminal(console);
  exits.Push([&] { terminal.Restore(); });
  WatchfulClock clock(ending);
  cts::kit::NullVideoBios bios;  // a terminal: no video services to ask
  cts::kit::Screen screen(console, terminal.LocalKeyboard(), clock, bios);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string current_dir = ".";
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) != nullptr) current_dir = buf;

  int code = 0;
  try {
    code = cts::install::RunInstall(screen, args, "", current_dir,
                                    cts::install::SystemBatchEnvironment());
  } catch (const cts::ProgramExit& e) {
    code = e.code;
  }
  exits.RunAll();
  return code;
}
