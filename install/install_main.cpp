// INSTALL <game code>: the sysop's installer, run once in the game directory.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "install/batch.h"
#include "install/installer.h"
#include "install/kit/kit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/exit.h"
#include "platform/local_terminal.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  // Held back from here on and taken while the program waits (see WatchfulClock).
  const sigset_t ending = cts::BlockEndingSignals();

  cts::ExitHandlers exits;
  cts::LocalConsole console;
  cts::LocalTerminal terminal(console);
  exits.Push([&] { terminal.Restore(); });
  cts::WatchfulClock clock(ending);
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
