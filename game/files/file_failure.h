// The rule of a running game for its own files (the record files, the news,
// the reports, the settings, the pending files): a file that cannot be read
// or written ends the program with the run-time error as the exit code. The
// routines of this room that take a Game apply it through this one call; the
// record routines below (game/records) only report the failure, so that code
// that must go on (a packet from another board, a maintenance job) decides
// for itself.
#pragma once

#include "base/result.h"
#include "platform/exit.h"

namespace cts {

[[noreturn]] inline void EndOnFileFailure(const Status& failure) { EndProgram(failure.code); }

}  // namespace cts
