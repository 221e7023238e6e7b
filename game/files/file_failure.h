// The rule of a running game for its own files (the record files, the news,
// the reports, the settings, the pending files): a file that cannot be read
// or written ends the program with the run-time error as the exit code, and
// the sysop is told which file and why (platform/exit.h). The routines of
// this room that take a Game apply it through this one call; the record
// routines below (game/records) only report the failure, so that code that
// must go on (a packet from another board, a maintenance job) decides for
// itself.
#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/exit.h"

namespace cts {

[[noreturn]] inline void EndOnFileFailure(const Status& failure, std::string_view advice = {}) {
  EndOnFailure(failure, advice);
}

}  // namespace cts
