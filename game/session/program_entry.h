// The start of the game program: start values, the sysop jobs named on the
// command line, and for a caller the door session up to the main menu.
#pragma once

#include <string_view>

#include "platform/exit.h"

namespace cts {

struct Game;
struct PlanetaryStatus;

// The program's title and version as the sysop's top status line shows them.
inline constexpr std::string_view kGameTitle = "Cinder Thrones Supreme";
inline constexpr std::string_view kGameVersion = "v0.0601\xE2";

// True when at least one command-line parameter, upper-cased, begins with
// `word` (parameters reset and RESETNOW both count as RESET).
bool CommandWordPresent(const Game& g, std::string_view word);

// Runs the sysop job the command line names and ends the program, or sets the
// session switches the command line asks for and returns.
void DispatchCommandLine(Game& g);

// Ends the program for what stopped a planetary step: a refusal with its
// line on the sysop's screen and exit code 0, or a failed file with its
// run-time error.
[[noreturn]] void EndForPlanetaryStop(Game& g, const PlanetaryStatus& stop);

// The whole run of the game program for g.args: start values, the command
// line, the game files, the door, the two display questions, the status
// lines and the main menu. Returns normally at the caller's normal end (exit
// code 0); every other end throws ProgramExit.
void RunGameProgram(Game& g);

// A program ended by a fatal error (any exit code but 0 and 1) tells the
// sysop: one line on the local screen naming the file and the reason, and
// the same line appended to ERRORS.LOG when that can be written.
void ReportFatalError(Game& g, const ProgramExit& e);

}  // namespace cts
