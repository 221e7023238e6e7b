#include "game/door/caller_terminal.h"

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "game/door/door.h"
#include "platform/line/terminal_probe.h"
#include "platform/line/utf8_line.h"

namespace cts {

namespace {

// /UTF8 or /CP437 stands on the command line.
bool CharacterSetGiven(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::string word = UpperText(arg);
    if (word == "/UTF8" || word == "/CP437") return true;
  }
  return false;
}

}  // namespace

void FindCallerTerminal(Door& door, const std::vector<std::string>& args) {
  CallerLine* line = door.Line();
  const LineKind kind = door.AssignedLine().Kind;
  if (!line || door.LocalMode() || (kind != LineKind::Telnet && kind != LineKind::Standard) ||
      CharacterSetGiven(args))
    return;
  TerminalProbe probe = ProbeTerminal(*line, door.GetClock(), kTerminalAnswerMs);
  DoorSettings& s = door.Settings();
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
