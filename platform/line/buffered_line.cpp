/*
 * Buffers both directions of a descriptor-backed line. Looking for a key or the carrier polls the
 * descriptor, and Decode splits what arrives into keys and replies. Output passes through Encode
 * into one pending string, which Send empties through SendBounded. Both directions share gone_:
 * once it is set, reading and sending stop, but keys already buffered can still be taken.
 */
#include "platform/line/buffered_line.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/line/bounded_send.h"

namespace cts {

BufferedLine::BufferedLine(int in_fd, int out_fd, bool socket, Clock& clock)
    : in_(in_fd), out_fd_(out_fd), socket_(socket), clock_(clock) {}

void BufferedLine::Decode(const uint8_t* data, size_t size, std::string* keys, std::string*) {
  keys->append(reinterpret_cast<const char*>(data), size);
}

void BufferedLine::Poll() {
  if (!Open()) return;
  uint8_t buf[4096];
  std::string replies;
  const size_t keys_before = keys_.size();
  for (size_t taken = 0; taken < kReadBudget;) {
    const ssize_t n = socket_ ? recv(in_, buf, sizeof buf, MSG_DONTWAIT) : read(in_, buf, sizeof buf);
    if (n > 0) {
      Decode(buf, static_cast<size_t>(n), &keys_, &replies);
      taken += static_cast<size_t>(n);
      // A short read means nothing more is waiting now. Full reads that make no key go on to the
      // budget: 16 reads of 4096 bytes reach 65536.
      if (static_cast<size_t>(n) < sizeof buf || keys_.size() > keys_before) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone_ = true;  // end of input (the far side closed it), or the descriptor failed
    break;
  }
  if (!gone_ && FarSideGone()) gone_ = true;
  // Replies join the end of the pending output, so they never overtake or split bytes written
  // earlier.
  if (!replies.empty()) {
    out_ += replies;
    Send(kStallLimitMs);
  }
}

bool BufferedLine::CharWaiting() {
  if (key_at_ < keys_.size()) return true;
  Poll();
  return key_at_ < keys_.size();
}

uint8_t BufferedLine::ReadChar() {
  if (!CharWaiting()) return 0;
  const auto c = static_cast<uint8_t>(keys_[key_at_++]);
  if (key_at_ == keys_.size()) {
    keys_.clear();
    key_at_ = 0;
  }
  return c;
}

void BufferedLine::WriteChar(uint8_t byte) {
  if (!Open()) return;
  Encode(byte, &out_);
  if (out_.size() >= kSendAt) Send(kStallLimitMs);
}

void BufferedLine::Write(std::string_view bytes) {
  // Each kSendAt bytes gathered go out as they would byte by byte, so a
  // stalled caller's limit still counts per piece.
  for (size_t at = 0; at < bytes.size() && Open();) {
    // With 4000 bytes pending the next piece is at most 96. Room is never 0, so the loop always
    // advances.
    const size_t room = out_.size() < kSendAt ? kSendAt - out_.size() : 1;
    const std::string_view piece = bytes.substr(at, room);
    const size_t plain = PlainRun(piece);
    out_.append(piece.substr(0, plain));
    at += plain;
    if (plain < piece.size()) Encode(static_cast<uint8_t>(bytes[at++]), &out_);
    if (out_.size() >= kSendAt) Send(kStallLimitMs);
  }
}

void BufferedLine::Flush() {
  if (!out_.empty()) Send(kStallLimitMs);
}

bool BufferedLine::Send(int64_t limit_ms) {
  if (Open() && !out_.empty() && SendBounded(out_fd_, socket_, out_, clock_, limit_ms) != SendEnd::Sent)
    gone_ = true;
  // Cleared after a failure too: what the far side did not take is dropped, not retried.
  out_.clear();
  return Open();
}

void BufferedLine::SendAsItIs(std::string_view bytes) {
  if (!Open()) return;
  out_ += bytes;
  Send(kStallLimitMs);
}

int64_t BufferedLine::OutputQueued() {
  int64_t queued = static_cast<int64_t>(out_.size());
  int unsent = 0;
  // If the ioctl is unset or fails, only the pending string is counted.
  if (Open() && queue_request_ != 0 && ioctl(out_fd_, queue_request_, &unsent) == 0 && unsent > 0)
    queued += unsent;
  return queued;
}

bool BufferedLine::CarrierDetect() {
  if (closed_) return false;
  Poll();
  return !gone_;
}

}  // namespace cts
