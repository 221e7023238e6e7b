// CTS: the game program. The BBS's door batch file starts it for one caller;
// a job word on the command line makes it run a sysop job instead.

#include <cstdio>
#include <exception>
#include <string>

#include "game/context.h"
#include "game/door/serial_driver.h"
#include "game/session/program_entry.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/exit.h"
#include "platform/local_terminal.h"
#include "platform/random.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  // Held back from here on and taken while the program waits (see WatchfulClock).
  const sigset_t ending = cts::BlockEndingSignals();

  cts::LocalConsole console;
  cts::LocalTerminal terminal(console);  // the sysop's screen and keyboard
  cts::WatchfulClock clock(ending);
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
    cts::ReportFatalError(game, e);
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
