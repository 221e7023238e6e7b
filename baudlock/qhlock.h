// QHLOCK, the baud-rate lock utility: the door batch file runs it right after
// the drop-file converter when the BBS keeps its serial port locked at one
// rate, and it writes that rate into line 5 of DOORFILE.QH so that the game
// programs the port with the rate the modem really uses.
//
//   QHLOCK 19200
//
// It works on DOORFILE.QH in the current directory and writes a few lines of
// status on the local screen; it never talks to the caller.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"

namespace cts {

// Runs the utility on the door file in `dir` with the command-line
// parameters `args` (program name excluded), drawing on `console` from its
// cursor row on. Returns the exit code: 0, or 106 when a number line of the
// door file is not a number at all.
int RunQhlock(LocalConsole& console, const std::filesystem::path& dir,
              const std::vector<std::string>& args);

// The console's rows first..last as text lines ended by LF, for showing the
// utility's status inline on a terminal (colour: the PC attributes as ANSI
// colours, CP437 as UTF-8) or in a log (no colour: CP437 as UTF-8 only).
std::string RenderConsoleRows(const LocalConsole& console, int first, int last, bool colour);

}  // namespace cts
