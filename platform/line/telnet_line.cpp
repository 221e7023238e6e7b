#include "platform/line/telnet_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/keys.h"
#include "platform/line/bounded_send.h"

namespace cts {

using namespace telnet;

namespace {

// The options each side may have on: ours we offer, the client's we ask for.
bool WeOffer(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool WeAccept(uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Put(std::string* out, uint8_t verb, uint8_t option) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}
}  // namespace

// --- the decoder ---

std::array<TelnetDecoder::State, 256> TelnetDecoder::Initial(bool ours) {
  std::array<State, 256> a{};
  a.fill(State::No);
  for (int o = 0; o < 256; ++o) {
    const auto option = static_cast<uint8_t>(o);
    if (ours ? WeOffer(option) : WeAccept(option)) a[static_cast<size_t>(o)] = State::Asked;
  }
  return a;
}

std::string TelnetDecoder::Opening() {
  std::string s;
  Put(&s, kWill, kEcho);
  Put(&s, kWill, kSuppressGoAhead);
  Put(&s, kDo, kSuppressGoAhead);
  Put(&s, kWill, kBinary);
  Put(&s, kDo, kBinary);
  return s;
}

// Each side of an option answers only a change, so two parties that both
// insist can never loop.
void TelnetDecoder::Negotiate(uint8_t verb, uint8_t option, std::string* replies) {
  State& ours = ours_[option];
  State& theirs = theirs_[option];
  switch (verb) {
    case kDo:
      if (ours == State::Asked) {
        ours = State::Yes;
      } else if (ours == State::No) {
        if (WeOffer(option)) {
          ours = State::Yes;
          Put(replies, kWill, option);
        } else {
          Put(replies, kWont, option);
        }
      }
      break;
    case kDont:
      if (ours == State::Yes) Put(replies, kWont, option);
      ours = State::No;
      break;
    case kWill:
      if (theirs == State::Asked) {
        theirs = State::Yes;
      } else if (theirs == State::No) {
        if (WeAccept(option)) {
          theirs = State::Yes;
          Put(replies, kDo, option);
        } else {
          Put(replies, kDont, option);
        }
      }
      break;
    case kWont:
      if (theirs == State::Yes) Put(replies, kDont, option);
      theirs = State::No;
      break;
  }
}

void TelnetDecoder::Receive(const uint8_t* data, size_t size, std::string* keys,
                            std::string* replies) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    switch (mode_) {
      case Mode::Data:
        if (b == kIac) {
          mode_ = Mode::Iac;
          break;
        }
        if (after_cr_ && (b == kLineFeed || b == 0)) {
          after_cr_ = false;  // the second half of an Enter
          break;
        }
        after_cr_ = b == kEnter;
        keys->push_back(static_cast<char>(b));
        break;
      case Mode::Iac:
        if (b == kIac) {
          after_cr_ = false;
          keys->push_back(static_cast<char>(kIac));
          mode_ = Mode::Data;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          mode_ = Mode::Option;
        } else if (b == kSb) {
          mode_ = Mode::Sub;
        } else {
          mode_ = Mode::Data;  // NOP, GA, AYT, a stray SE ...: no key
        }
        break;
      case Mode::Option:
        Negotiate(verb_, b, replies);
        mode_ = Mode::Data;
        break;
      case Mode::Sub:
        if (b == kIac) mode_ = Mode::SubIac;
        break;
      case Mode::SubIac:
        // IAC SE ends it; IAC IAC is a 255 inside it; anything else is taken
        // as part of it as well.
        mode_ = b == kSe ? Mode::Data : Mode::Sub;
        break;
    }
  }
}

void TelnetDecoder::Encode(uint8_t byte, std::string* out) {
  out->push_back(static_cast<char>(byte));
  if (byte == kIac) out->push_back(static_cast<char>(kIac));
}

// --- the line ---

TelnetLine::TelnetLine(int fd, Clock& clock) : fd_(fd), clock_(clock) {
  // The door gathers its output and hands it over before every wait: what
  // it sends goes at once, not after the caller's acknowledgement of the
  // piece before (which the caller's side may hold back for tens of ms).
  const int on = 1;
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  out_ = TelnetDecoder::Opening();
  Flush();
}

TelnetLine::~TelnetLine() { Close(); }

void TelnetLine::Poll() {
  if (fd_ < 0 || gone_) return;
  uint8_t buf[512];
  std::string replies;
  // Bounded, so a flood on the line cannot keep the game here.
  for (int round = 0; round < 16; ++round) {
    const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      decoder_.Receive(buf, static_cast<size_t>(n), &keys_, &replies);
      if (static_cast<size_t>(n) < sizeof buf) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone_ = true;  // 0: the client closed the connection; otherwise it failed
    break;
  }
  if (!replies.empty()) {
    out_ += replies;
    Send(kStallLimitMs);
  }
}

bool TelnetLine::CharWaiting() {
  if (key_at_ < keys_.size()) return true;
  Poll();
  return key_at_ < keys_.size();
}

uint8_t TelnetLine::ReadChar() {
  if (!CharWaiting()) return 0;
  const auto c = static_cast<uint8_t>(keys_[key_at_++]);
  if (key_at_ == keys_.size()) {
    keys_.clear();
    key_at_ = 0;
  }
  return c;
}

void TelnetLine::WriteChar(uint8_t byte) {
  if (fd_ < 0 || gone_) return;
  TelnetDecoder::Encode(byte, &out_);
  if (out_.size() >= kSendAt) Send(kStallLimitMs);
}

void TelnetLine::Write(std::string_view bytes) {
  if (fd_ < 0 || gone_) return;
  // As WriteChar() byte by byte: IAC doubled, each 4 KiB sent once gathered.
  for (size_t at = 0; at < bytes.size();) {
    const size_t room = out_.size() < kSendAt ? kSendAt - out_.size() : 1;
    size_t end = std::min(bytes.size(), at + room);
    const size_t iac = bytes.substr(at, end - at).find(static_cast<char>(kIac));
    if (iac != std::string_view::npos) end = at + iac;
    out_.append(bytes, at, end - at);
    at = end;
    if (iac != std::string_view::npos) {
      TelnetDecoder::Encode(kIac, &out_);
      ++at;
    }
    if (out_.size() >= kSendAt && !Send(kStallLimitMs)) return;
  }
}

void TelnetLine::Flush() {
  if (!out_.empty()) Send(kStallLimitMs);
}

bool TelnetLine::Send(int64_t limit_ms) {
  if (fd_ >= 0 && !gone_ && !out_.empty() &&
      SendBounded(fd_, true, out_, clock_, limit_ms) != SendEnd::Sent)
    gone_ = true;
  out_.clear();
  return fd_ >= 0 && !gone_;
}

int64_t TelnetLine::OutputQueued() {
  int64_t queued = static_cast<int64_t>(out_.size());
  int unsent = 0;
  if (fd_ >= 0 && !gone_ && ioctl(fd_, SIOCOUTQ, &unsent) == 0 && unsent > 0) queued += unsent;
  return queued;
}

bool TelnetLine::CarrierDetect() {
  if (fd_ < 0) return false;
  Poll();
  return !gone_;
}

void TelnetLine::HangUp() {
  if (fd_ < 0) return;
  Send(3000);
  shutdown(fd_, SHUT_RDWR);
  gone_ = true;
}

void TelnetLine::Close() {
  if (fd_ < 0) return;
  // What was written leaves first, for a bounded time.
  Send(3000);
  close(fd_);
  fd_ = -1;
}

std::unique_ptr<CallerLine> OpenTelnetLine(int fd, Clock& clock, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<CallerLine>();
  };
  const std::string name = "the telnet socket " + std::to_string(fd);
  if (fd < 0) return fail("Cannot use " + name + ": no such descriptor.");
  if (fcntl(fd, F_GETFD) < 0) return fail("Cannot use " + name + ": " + std::strerror(errno) + ".");
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
    return fail("Cannot use " + name + ": it is not a connected socket.");
  sockaddr_storage peer{};
  socklen_t peer_len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0)
    return fail("Cannot use " + name + ": it is not a connected socket.");
  // Not handed on to programs the game might start.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::make_unique<TelnetLine>(fd, clock);
}

}  // namespace cts
