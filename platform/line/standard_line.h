// The caller's line as the program's own standard input and output: for
// boards that run a door on a pseudo-terminal or on pipes, and for SSH
// forced commands. A terminal there is put in raw mode for the call and
// given back as it was found; both descriptors stop blocking for the call
// (their flags are put back at the end). The carrier is there until input
// ends or the terminal goes away. A far side that stops reading holds the
// game up for at most five minutes of output; then the carrier counts as
// lost, as it is when the far side closes its end (SIGPIPE is ignored from
// the line's start on). Hang-up has nothing to drop: it is the end of input.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/line/line.h"

namespace cts {

class StandardLine final : public CallerLine {
 public:
  static constexpr int64_t kStallLimitMs = 5 * 60 * 1000;

  StandardLine(int in_fd, int out_fd, Clock& clock);
  ~StandardLine() override;
  StandardLine(const StandardLine&) = delete;
  StandardLine& operator=(const StandardLine&) = delete;

  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteChar(uint8_t byte) override;
  void Flush() override;
  bool CarrierDetect() override;
  void HangUp() override;
  void Close() override;
  // Standard input; what standard output has not passed on yet, where it
  // can tell (a pipe, a socket, a serial port: not a pseudo-terminal).
  int WaitDescriptor() override { return closed_ || gone_ ? kNothingComes : in_; }
  int64_t OutputQueued() override;

 private:
  void Poll();

  int in_;
  int out_fd_;
  Clock& clock_;
  int in_flags_ = -1, out_flags_ = -1;
  unsigned long queue_request_ = 0;  // the ioctl that tells what output holds, 0: none
  bool raw_ = false;
  termios saved_{};
  std::string keys_;
  size_t key_at_ = 0;
  std::string out_;
  bool gone_ = false;
  bool closed_ = false;
};

// The program's standard input and output as the caller's line; null with a
// sentence for the sysop in *error when either is not open.
std::unique_ptr<CallerLine> OpenStandardLine(Clock& clock, std::string* error);

}  // namespace cts
