// The kinds of caller's line, one row each: the kind, the name a sysop
// knows it by, and how it is opened. The door names the line it wants with a
// LineSpec and never needs to know which protocol carries it.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/line/line.h"

namespace cts {

struct LineKindEntry {
  LineKind Kind;
  const char* Name;
  // Opens the line; on failure a run-time error with a sentence for the sysop.
  Result<std::unique_ptr<CallerLine>> (*Open)(const LineSpec& spec, Clock& clock);
};

// Opens the line through the row of its kind.
Result<std::unique_ptr<CallerLine>> OpenLine(const LineSpec& spec, Clock& clock);
// OpenLine as the door's opener.
LineOpener StandardLineOpener(Clock& clock);

}  // namespace cts
