// CTS: the game program. The BBS's door batch file starts it for one caller;
// a job word on the command line makes it run a sysop job instead.

#include <strings.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.h"
#include "game/session/door_opening.h"
#include "game/session/program_entry.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/exit.h"
#include "platform/line/line_kinds.h"
#include "platform/local_terminal.h"
#include "platform/random.h"
#include "platform/standard_streams.h"

namespace {

// The text after a switch word such as /SCREENFILE= (any case), or nothing.
std::optional<std::string> SwitchValue(const std::vector<std::string>& args, std::string_view word) {
  std::optional<std::string> value;
  for (const std::string& arg : args)
    if (arg.size() >= word.size() && strncasecmp(arg.c_str(), word.data(), word.size()) == 0)
      value = arg.substr(word.size());
  return value;
}

// With the caller on standard input and output, the sysop's screen is not
// drawn there: its last picture goes into the file /SCREENFILE= names.
void WriteScreenFile(const cts::LocalConsole& console, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << cts::ScreenText(console);
}

}  // namespace

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  // Held back from here on and taken while the program waits (see WatchfulClock).
  const sigset_t ending = cts::BlockEndingSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Only when /STDIO is the line switch that counts: another one after it,
  // or /LOCAL, keeps the sysop's screen and keyboard on this terminal.
  const bool standard_line = cts::StandardLineChosen(args);

  cts::LocalConsole console;
  // The sysop's screen and keyboard; headless when the caller has the
  // program's own terminal.
  cts::LocalTerminal terminal(console, standard_line ? -1 : 0, standard_line ? -1 : 1);
  cts::WatchfulClock clock(ending);
  cts::StdRandom random;
  cts::Game game(cts::Platform{console, terminal.LocalKeyboard(), clock, random}, ".");
  game.args = args;
  game.door.SetLineOpener(cts::StandardLineOpener(clock));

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
  if (standard_line) {
    if (std::optional<std::string> path = SwitchValue(args, "/SCREENFILE="))
      WriteScreenFile(console, *path);
  }
  if (!fault.empty()) std::fprintf(stderr, "CTS: internal error: %s\n", fault.c_str());
  return code;
}
