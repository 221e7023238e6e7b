// The rule of a running game for its own files (the record files, the news,
// the reports, the settings, the pending files): a file that cannot be read
// or written ends the program with the run-time error as the exit code, and
// the sysop is told which file and why (platform/exit.h). The routines of
// this room that take a Game apply it through this one call; the record
// routines below (game/records) only report the failure, so that code that
// must go on (a packet from another board, a maintenance job) decides for
// itself.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/exit.h"

namespace cts {

// The end of the program for a game file, with the failure itself, so that
// the session can tell the caller the cause.
struct FileFailureExit : ProgramExit {
  Status failure;
};

// What the sysop is to do about a failure of the system, by its cause.
inline std::string AdviceFor(const Status& failure) {
  switch (failure.system_error) {
    case ENOSPC:
    case EDQUOT:
      return "The disk is full: make room on it.";
    case EIO:
      return "The disk failed: check it, and restore the file from a backup if it is damaged.";
    default:
      return "";
  }
}

[[noreturn]] inline void EndOnFileFailure(const Status& failure, std::string_view advice = {}) {
  const std::string todo = advice.empty() ? AdviceFor(failure) : std::string(advice);
  throw FileFailureExit{{failure.code, FaultLine(failure, todo)}, failure};
}

}  // namespace cts
