/*
 * Builds the one-line message for a failed file operation: the reason, the error code, then what
 * to do about it.
 */
#include "platform/exit.h"

namespace cts {

std::string FaultLine(const Status& failure, std::string_view advice) {
  std::string todo(advice);
  // The caller's advice wins over the advice by code; with neither, the line ends after the error
  // code.
  if (todo.empty()) {
    switch (failure.code) {
      case kErrAccessDenied:
        todo = "Check that the game directory and its files may be read and written.";
        break;
      case kErrDiskRead:
        todo = "Restore the file from a backup.";
        break;
      case kErrDiskWrite:
        todo = "Check the free space on the disk.";
        break;
      default:
        break;
    }
  }
  std::string line = failure.reason.empty() ? std::string("A file could not be used") : failure.reason;
  line += " (run-time error " + std::to_string(failure.code) + ").";
  if (!todo.empty()) line += "  " + todo;
  return line;
}

}  // namespace cts
