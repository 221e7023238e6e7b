/*
 * Asks the terminal, then records the answer in the door's settings and wraps the line:
 * typed-ahead bytes go on first, UTF-8 handling outermost.
 */
#include "game/door/caller_terminal.h"

#include <memory>

#include "game/door/door.h"
#include "platform/line/terminal_probe.h"
#include "platform/line/utf8_line.h"

namespace cts {

void FindCallerTerminal(Door& door) {
  CallerLine* line = door.Line();
  const LineKind kind = door.AssignedLine().Kind;
  DoorSettings& s = door.Settings();
  // Once UTF-8 has been found, a second call stops here, so Utf8Line is not stacked twice.
  if (!line || door.LocalMode() || (kind != LineKind::Telnet && kind != LineKind::Standard) || s.Utf8 ||
      s.Cp437)
    return;
  TerminalProbe probe = ProbeTerminal(*line, door.GetClock(), kTerminalAnswerMs);
  // Only ever switched on: a silent terminal keeps the ANSI setting it came with.
  if (probe.Answered) s.AnsiEnabled = true;
  // Below the UTF-8 line: what was typed on a UTF-8 terminal is UTF-8 too.
  if (!probe.TypedAhead.empty())
    door.PutInFrontOfLine([&](std::unique_ptr<CallerLine> inner) {
      return std::make_unique<ReplayLine>(std::move(inner), std::move(probe.TypedAhead));
    });
  if (probe.Utf8) {
    s.Utf8 = true;
    door.PutInFrontOfLine(
        [](std::unique_ptr<CallerLine> inner) { return std::make_unique<Utf8Line>(std::move(inner)); });
  }
}

}  // namespace cts
