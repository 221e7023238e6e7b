// QHLOCK <baud>: writes a locked baud rate into DOORFILE.QH in the current
// directory.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "baudlock/qhlock.h"
#include "platform/console.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  std::vector<std::string> args(argv + 1, argv + argc);
  cts::LocalConsole console;
  int code = cts::RunQhlock(console, ".", args);
  // The status lines, inline where the batch file runs, in colour on a
  // terminal.
  int last = console.CursorRow() - (console.CursorCol() == 1 ? 1 : 0);
  std::string shown = cts::RenderConsoleRows(console, 1, last, isatty(STDOUT_FILENO));
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  return code;
}
