#include "platform/line/standard_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>


namespace cts {

StandardLine::StandardLine(int in_fd, int out_fd, Clock& clock)
    : BufferedLine(in_fd, out_fd, false, clock) {
  // A board that closes its end of a pipe must not kill the game in the
  // middle of a write: the write fails instead, and the carrier is gone.
  signal(SIGPIPE, SIG_IGN);
  if (isatty(in_) && tcgetattr(in_, &saved_) == 0) {
    termios t = saved_;
    // One byte at least per read: with the descriptor not blocking, a read
    // of nothing is then "nothing yet", and end of input stays end of input.
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    raw_ = tcsetattr(in_, TCSANOW, &t) == 0;
  }
  in_flags_ = fcntl(in_, F_GETFL);
  if (in_flags_ >= 0) fcntl(in_, F_SETFL, in_flags_ | O_NONBLOCK);
  // How standard output tells what it still holds: a pipe the bytes its
  // reader has not taken, a socket those not sent, a terminal those not
  // transmitted (a pseudo-terminal always says none).
  struct stat st {};
  if (fstat(out_fd_, &st) == 0) {
    if (S_ISFIFO(st.st_mode)) {
      queue_request_ = FIONREAD;
    } else if (S_ISSOCK(st.st_mode)) {
      queue_request_ = SIOCOUTQ;
    } else if (isatty(out_fd_)) {
      queue_request_ = TIOCOUTQ;
    }
  }
  out_flags_ = fcntl(out_fd_, F_GETFL);
  if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_ | O_NONBLOCK);
}

StandardLine::~StandardLine() { Close(); }

bool StandardLine::FarSideGone() {
  pollfd p{out_fd_, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

void StandardLine::HangUp() { gone_ = true; }

void StandardLine::Close() {
  if (closed_) return;
  Send(3000);
  if (raw_) tcsetattr(in_, TCSANOW, &saved_);
  if (in_flags_ >= 0) fcntl(in_, F_SETFL, in_flags_);
  if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  closed_ = true;
}

Result<std::unique_ptr<CallerLine>> OpenStandardLine(Clock& clock) {
  if (fcntl(0, F_GETFL) < 0 || fcntl(1, F_GETFL) < 0)
    return Status::Error(kErrFileNotOpen,
                         "Cannot use standard input and output as the caller's line: not open.");
  return std::unique_ptr<CallerLine>(std::make_unique<StandardLine>(0, 1, clock));
}

}  // namespace cts
