// The door of a test's game opened on a caller's line the test makes.
#pragma once

#include <memory>
#include <string>

#include "game/context.h"
#include "platform/line/line.h"

namespace cts::test {

// Opens the door on COM1 at 2400 baud; each time it opens its line, that is
// a new L made of args, and *line points at it.
template <class L = ScriptedLine, class... Args>
void OpenDoorOnLine(Game& g, L*& line, Args&... args) {
  g.door.SetLineOpener([&line, &args...](const LineSpec&) -> std::unique_ptr<CallerLine> {
    auto l = std::make_unique<L>(args...);
    line = l.get();
    return l;
  });
  g.door.AssignDoor(1, 2400);
  g.door.OpenForOutput();
}

}  // namespace cts::test
