// The caller's line as the program's own standard input and output: for
// boards that run a door on a pseudo-terminal or on pipes, and for SSH
// forced commands. A terminal there is put in raw mode for the call and
// given back as it was found; both descriptors stop blocking for the call
// (their flags are put back at the end). The carrier is there until input
// ends or the terminal goes away; the buffers and the limits are those of
// every BufferedLine. A far side that closes its end loses the carrier
// (SIGPIPE is ignored from the line's start on). Hang-up has nothing to
// drop: it is the end of input.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/line/buffered_line.h"

namespace cts {

class StandardLine final : public BufferedLine {
 public:
  StandardLine(int in_fd, int out_fd, Clock& clock);
  ~StandardLine() override;

  void HangUp() override;
  void Close() override;

 private:
  bool FarSideGone() override;

  int in_flags_ = -1, out_flags_ = -1;
  bool raw_ = false;
  termios saved_{};
};

// The program's standard input and output as the caller's line; the run-time
// error with a sentence for the sysop when either is not open.
Result<std::unique_ptr<CallerLine>> OpenStandardLine(Clock& clock);

}  // namespace cts
