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

#include "platform/line/bounded_send.h"

namespace cts {

StandardLine::StandardLine(int in_fd, int out_fd, Clock& clock)
    : in_(in_fd), out_fd_(out_fd), clock_(clock) {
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

void StandardLine::Poll() {
  if (closed_ || gone_) return;
  uint8_t buf[512];
  for (int round = 0; round < 16; ++round) {
    const ssize_t n = read(in_, buf, sizeof buf);
    if (n > 0) {
      keys_.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
      if (static_cast<size_t>(n) < sizeof buf) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone_ = true;  // end of input, or the terminal went away (EIO)
    break;
  }
  if (!gone_) {
    pollfd p{out_fd_, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) gone_ = true;
  }
}

bool StandardLine::CharWaiting() {
  if (key_at_ < keys_.size()) return true;
  Poll();
  return key_at_ < keys_.size();
}

uint8_t StandardLine::ReadChar() {
  if (!CharWaiting()) return 0;
  const auto c = static_cast<uint8_t>(keys_[key_at_++]);
  if (key_at_ == keys_.size()) {
    keys_.clear();
    key_at_ = 0;
  }
  return c;
}

void StandardLine::WriteChar(uint8_t byte) {
  if (closed_ || gone_) return;
  out_.push_back(static_cast<char>(byte));
  if (out_.size() >= 4096) Flush();
}

void StandardLine::Flush() {
  if (!closed_ && !gone_ && !out_.empty() &&
      SendBounded(out_fd_, false, out_, clock_, kStallLimitMs) != SendEnd::Sent)
    gone_ = true;
  out_.clear();
}

int64_t StandardLine::OutputQueued() {
  int64_t queued = static_cast<int64_t>(out_.size());
  int unsent = 0;
  if (!closed_ && !gone_ && queue_request_ != 0 && ioctl(out_fd_, queue_request_, &unsent) == 0 &&
      unsent > 0)
    queued += unsent;
  return queued;
}

bool StandardLine::CarrierDetect() {
  if (closed_) return false;
  Poll();
  return !gone_;
}

void StandardLine::HangUp() { gone_ = true; }

void StandardLine::Close() {
  if (closed_) return;
  if (!gone_ && !out_.empty()) SendBounded(out_fd_, false, out_, clock_, 3000);
  out_.clear();
  if (raw_) tcsetattr(in_, TCSANOW, &saved_);
  if (in_flags_ >= 0) fcntl(in_, F_SETFL, in_flags_);
  if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  closed_ = true;
}

std::unique_ptr<CallerLine> OpenStandardLine(Clock& clock, std::string* error) {
  if (fcntl(0, F_GETFL) < 0 || fcntl(1, F_GETFL) < 0) {
    if (error) *error = "Cannot use standard input and output as the caller's line: not open.";
    return nullptr;
  }
  return std::make_unique<StandardLine>(0, 1, clock);
}

}  // namespace cts
