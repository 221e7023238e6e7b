#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/keys.h"
#include "platform/cp437.h"
#include "platform/remote_keys.h"

namespace cts {

namespace {

constexpr size_t kMaxSequence = 32;  // longer "sequences" are noise and dropped
constexpr int kParameterCap = 9999;  // beyond every key's number

int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // not a lead byte
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {
  if (fd_ >= 0 && isatty(fd_) && tcgetattr(fd_, &saved_) == 0) {
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Output processing stays as it was: the screen is drawn with explicit
    // cursor placement, and anything else printed keeps its line ends.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &raw) == 0) raw_ = true;
  }
}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Restore() {
  if (!raw_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

bool TerminalKeyboard::ReadAvailable(int wait_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, wait_ms);
  } while (r < 0 && errno == EINTR);
  if (r > 0 && !(p.revents & (POLLIN | POLLHUP)) && (p.revents & (POLLNVAL | POLLERR)))
    ended_ = true;  // no input there at all (a closed descriptor)
  if (r <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
  char buf[256];
  ssize_t n;
  do {
    n = read(fd_, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  // poll() said there is something to read: nothing at all is the end of the
  // input, and so is an error other than "try again" (a hung-up terminal).
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ended_ = true;
  if (n <= 0) return false;
  in_.append(buf, static_cast<size_t>(n));
  return true;
}

bool TerminalKeyboard::DecodeOne(bool final_attempt) {
  const auto at = [this](size_t i) { return static_cast<uint8_t>(in_[i]); };
  const auto consume = [this](size_t n) { in_.erase(0, n); };
  const auto extended = [this](uint8_t code) {
    keys_.push_back(0);
    keys_.push_back(code);
  };

  const uint8_t b = at(0);
  if (skip_ != Skip::None) {  // the rest of a sequence too long to be a key
    if (skip_ == Skip::Parameters && b >= 0x30 && b <= 0x3F) {
      consume(1);
    } else if (b >= 0x20 && b <= 0x2F) {
      skip_ = Skip::Intermediates;
      consume(1);
    } else {
      skip_ = Skip::None;  // its final byte
      consume(1);
    }
    return true;
  }
  if (b != kEsc) {
    if (b == 0) {
      consume(1);
    } else if (b == 127 || b == 8) {
      keys_.push_back(8);
      consume(1);
    } else if (b == 10 || b == 13) {
      keys_.push_back(13);
      consume(1);
    } else if (b < 0x80) {
      keys_.push_back(b);
      consume(1);
    } else {
      const int len = Utf8Length(b);
      if (len == 0) {
        consume(1);
        return true;
      }
      if (in_.size() < static_cast<size_t>(len)) {
        if (!final_attempt) return false;
        consume(in_.size());
        return true;
      }
      char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      for (int i = 1; i < len; ++i) {
        const uint8_t cont = at(static_cast<size_t>(i));
        if ((cont & 0xC0) != 0x80) {  // broken: drop the lead byte only
          consume(1);
          return true;
        }
        cp = (cp << 6) | (cont & 0x3F);
      }
      consume(static_cast<size_t>(len));
      uint8_t pc;
      if (UnicodeToCp437(cp, &pc) && pc >= 0x80) keys_.push_back(pc);
    }
    return true;
  }

  // An escape sequence, or a lone ESC.
  if (in_.size() == 1) {
    if (!final_attempt) return false;
    keys_.push_back(kEsc);
    consume(1);
    return true;
  }
  const uint8_t kind = at(1);
  if (kind == '[') {
    if (in_.size() == 2) {
      if (!final_attempt) return false;
      keys_.push_back(kEsc);  // ESC, then '[' as typed
      consume(1);
      return true;
    }
    if (at(2) == '[') {  // the linux console's F1-F5
      if (in_.size() < 4) {
        if (!final_attempt) return false;
        consume(in_.size());
        return true;
      }
      if (uint8_t code = ScanOfLinuxFunctionKey(at(3))) extended(code);
      consume(4);
      return true;
    }
    size_t i = 2;
    while (i < in_.size() && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
    const size_t parameters_end = i;
    while (i < in_.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
    if (i >= in_.size()) {
      if (!final_attempt && in_.size() < kMaxSequence) return false;
      // Noise: dropped, and so is the rest of it when it comes.
      if (!final_attempt) skip_ = i > parameters_end ? Skip::Intermediates : Skip::Parameters;
      consume(in_.size());
      return true;
    }
    if (i + 1 > kMaxSequence) {  // noise too, whole
      consume(i + 1);
      return true;
    }
    const uint8_t final_byte = at(i);
    // The first parameter, held at kParameterCap once it is larger: no key
    // has a number that big, and a long run of digits must not overflow.
    int first = 0;
    for (size_t k = 2; k < i && at(k) >= '0' && at(k) <= '9'; ++k) {
      first = first * 10 + (at(k) - '0');
      if (first > kParameterCap) first = kParameterCap;
    }
    uint8_t code = 0;
    if (final_byte == '~') {
      code = ScanOfTildeSequence(first);
    } else {
      code = ScanOfLetterSequence(final_byte);
    }
    if (code) extended(code);
    consume(i + 1);
    return true;
  }
  if (kind == 'O') {
    if (in_.size() == 2) {
      if (!final_attempt) return false;
      keys_.push_back(kEsc);
      consume(1);
      return true;
    }
    const uint8_t c = at(2);
    if (c == 'M') {
      keys_.push_back(13);  // keypad Enter
    } else if (uint8_t code = ScanOfLetterSequence(c)) {
      extended(code);
    }
    consume(3);
    return true;
  }
  // ESC before an ordinary key (Alt+key on most terminals) or before another
  // ESC: the ESC stands alone.
  keys_.push_back(kEsc);
  consume(1);
  return true;
}

void TerminalKeyboard::Decode() {
  while (!in_.empty() && DecodeOne(false)) {
  }
}

bool TerminalKeyboard::KeyPressed() {
  if (!keys_.empty()) return true;
  ReadAvailable(0);
  Decode();
  if (keys_.empty() && !in_.empty()) {
    // The start of a sequence: give the rest a moment to arrive.
    const auto start = std::chrono::steady_clock::now();
    while (keys_.empty() && !in_.empty()) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
      if (waited >= kEscapeWaitMs) break;
      if (!ReadAvailable(static_cast<int>(kEscapeWaitMs - waited))) break;
      Decode();
    }
    while (keys_.empty() && !in_.empty()) DecodeOne(true);
  }
  return !keys_.empty();
}

bool TerminalKeyboard::InputEnded() {
  return ended_ && keys_.empty() && in_.empty();
}

uint8_t TerminalKeyboard::ReadKey() {
  if (keys_.empty() && !KeyPressed()) return 0;
  const uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace cts
