#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/keys.h"
#include "platform/cp437.h"

namespace cts {

namespace {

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
  for (ssize_t i = 0; i < n; ++i) Take(static_cast<uint8_t>(buf[i]));
  return true;
}

// The keyboard keeps the wait for the rest of a sequence itself (KeyPressed),
// so the decoder is given no time: held bytes decode only at Flush.
void TerminalKeyboard::Take(uint8_t byte) {
  constexpr int64_t now = 0;
  if (utf8_.empty()) {
    if (byte < 0x80) {
      decoder_.Feed(byte, now);
      return;
    }
    if (Utf8Length(byte) == 0) return;  // not a lead byte: dropped
    utf8_.push_back(static_cast<char>(byte));
    return;
  }
  if ((byte & 0xC0) != 0x80) {  // broken: the lead byte is dropped
    utf8_.clear();
    Take(byte);
    return;
  }
  utf8_.push_back(static_cast<char>(byte));
  const uint8_t lead = static_cast<uint8_t>(utf8_[0]);
  const int len = Utf8Length(lead);
  if (utf8_.size() < static_cast<size_t>(len)) return;
  char32_t cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < utf8_.size(); ++i) cp = (cp << 6) | (static_cast<uint8_t>(utf8_[i]) & 0x3F);
  utf8_.clear();
  uint8_t pc;
  if (UnicodeToCp437(cp, &pc) && pc >= 0x80) decoder_.Feed(pc, now);
}

void TerminalKeyboard::Decode(bool wait_over) {
  const auto drain = [this] {
    while (decoder_.KeyReady(0)) {
      const AnsiKey k = decoder_.TakeKey();
      if (k.extended) {
        keys_.push_back(0);
        keys_.push_back(k.code);
      } else if (k.code == 127 || k.code == 8) {
        keys_.push_back(8);
      } else if (k.code == 10 || k.code == 13) {
        keys_.push_back(13);
      } else if (k.code != 0) {  // 0 announces an extended key
        keys_.push_back(k.code);
      }
    }
  };
  drain();
  if (!wait_over || !keys_.empty()) return;
  decoder_.Flush();
  drain();
  if (keys_.empty()) utf8_.clear();
}

bool TerminalKeyboard::KeyPressed() {
  if (!keys_.empty()) return true;
  ReadAvailable(0);
  Decode(false);
  if (keys_.empty() && Holding()) {
    // The start of a sequence: give the rest a moment to arrive.
    const auto start = std::chrono::steady_clock::now();
    while (keys_.empty() && Holding()) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
      if (waited >= kEscapeWaitMs) break;
      if (!ReadAvailable(static_cast<int>(kEscapeWaitMs - waited))) break;
      Decode(false);
    }
    Decode(true);
  }
  return !keys_.empty();
}

bool TerminalKeyboard::InputEnded() {
  return ended_ && keys_.empty() && !Holding();
}

uint8_t TerminalKeyboard::ReadKey() {
  if (keys_.empty() && !KeyPressed()) return 0;
  const uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace cts
