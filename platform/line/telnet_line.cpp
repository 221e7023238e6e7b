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
        if (b != 0) keys->push_back(static_cast<char>(b));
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
          sub_bytes_ = 0;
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
        else if (++sub_bytes_ >= kSubLimit) mode_ = Mode::Data;  // never ended: dropped
        break;
      case Mode::SubIac:
        // IAC SE ends it; IAC IAC is a 255 inside it; anything else is taken
        // as part of it as well.
        mode_ = b == kSe ? Mode::Data : ++sub_bytes_ >= kSubLimit ? Mode::Data : Mode::Sub;
        break;
    }
  }
}

void TelnetDecoder::Encode(uint8_t byte, std::string* out) {
  out->push_back(static_cast<char>(byte));
  if (byte == kIac) out->push_back(static_cast<char>(kIac));
}

// --- the line ---

TelnetLine::TelnetLine(int fd, Clock& clock) : BufferedLine(fd, fd, true, clock) {
  queue_request_ = SIOCOUTQ;
  // The door gathers its output and hands it over before every wait: what
  // it sends goes at once, not after the caller's acknowledgement of the
  // piece before (which the caller's side may hold back for tens of ms).
  const int on = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  SendAsItIs(TelnetDecoder::Opening());
}

TelnetLine::~TelnetLine() { Close(); }

void TelnetLine::HangUp() {
  if (closed_) return;
  Send(3000);
  shutdown(in_, SHUT_RDWR);
  gone_ = true;
}

void TelnetLine::Close() {
  if (closed_) return;
  // What was written leaves first, for a bounded time.
  Send(3000);
  close(in_);
  closed_ = true;
}

Result<std::unique_ptr<CallerLine>> OpenTelnetLine(int fd, Clock& clock) {
  const std::string name = "the telnet socket " + std::to_string(fd);
  const auto not_open = [&](const std::string& why) {
    return Status::Error(kErrFileNotOpen, "Cannot use " + name + ": " + why);
  };
  if (fd < 0) return not_open("no such descriptor.");
  if (fcntl(fd, F_GETFD) < 0) return not_open(std::string(std::strerror(errno)) + ".");
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
    return not_open("it is not a connected socket.");
  sockaddr_storage peer{};
  socklen_t peer_len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0)
    return not_open("it is not a connected socket.");
  // Not handed on to programs the game might start.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<CallerLine>(std::make_unique<TelnetLine>(fd, clock));
}

}  // namespace cts
