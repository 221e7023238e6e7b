// The sysop's keyboard: the terminal the program runs on, in raw mode, with
// the terminal's escape sequences for extended keys turned into the PC's form
// (0 followed by the scan code of keyboard.h) by the one ANSI key decoder
// (platform/ansi_keys.h):
//   F1-F12 (xterm ESC O P.., vt ESC [ 11~.., linux console ESC [ [ A..),
//   arrows, Home/End, PgUp/PgDn, Insert/Delete (ESC [ A, ESC O A, ESC [ 5~ ...);
//   modifier parameters (ESC [ 1;5A) are ignored; unknown sequences are dropped,
//   and so are sequences longer than 32 bytes, however the terminal's bytes
//   were split between reads.
// A lone ESC (nothing follows within 30 ms) is the byte 27; Enter is 13
// (LF too); Backspace (127 or 8) is 8. Other characters typed on a UTF-8
// terminal become their CP437 byte, or nothing when CP437 has none. A NUL
// byte from the terminal is dropped, since 0 announces an extended key.
//
// A program sets it up once, at start:
//   TerminalKeyboard keyboard(STDIN_FILENO);   // raw mode while it lives
// and the terminal's settings come back with Restore() or the destructor.
// Reading never blocks (the descriptor's own flags are left alone, so a
// terminal shared with the screen output is not made non-blocking). Tests
// give it the read end of a pipe.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/ansi_keys.h"
#include "platform/keyboard.h"

namespace cts {

class TerminalKeyboard final : public Keyboard {
 public:
  // Milliseconds to wait for the rest of an escape sequence.
  static constexpr int kEscapeWaitMs = 30;

  explicit TerminalKeyboard(int fd);
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  bool KeyPressed() override;
  uint8_t ReadKey() override;
  // The descriptor reached its end (a file or pipe, /dev/null) or the
  // terminal hung up, and every key read before has been taken.
  bool InputEnded() override;
  // The terminal's descriptor; once its input has ended, or without one
  // (keys come only through Feed), nothing comes.
  int WaitDescriptor() override { return fd_ >= 0 && !ended_ ? fd_ : kNothingComes; }

  // Takes bytes as if the terminal had sent them (tests and the fuzzer give
  // a keyboard of descriptor -1 its input this way).
  void Feed(std::string_view bytes) {
    for (char c : bytes) Take(static_cast<uint8_t>(c));
    Decode(false);
  }

  // The terminal's settings as they were before raw mode. Safe to call twice.
  void Restore();
  bool RawMode() const { return raw_; }

 private:
  // Reads what the terminal has sent, waiting up to wait_ms for the first byte.
  bool ReadAvailable(int wait_ms);
  // One byte from the terminal: a UTF-8 character is gathered into its CP437
  // byte before it reaches the decoder.
  void Take(uint8_t byte);
  // Moves the decoded keys into keys_; once the wait is over, what is held
  // decodes as it stands (a character still incomplete is dropped).
  void Decode(bool wait_over);
  bool Holding() const { return decoder_.Holding() || !utf8_.empty(); }

  int fd_;
  bool raw_ = false;
  bool ended_ = false;  // read() said the input is over
  termios saved_{};
  std::string utf8_;  // the bytes of a UTF-8 character so far
  AnsiKeyDecoder decoder_{kEscapeWaitMs};
  std::deque<uint8_t> keys_;  // decoded keys in the PC's form
};

}  // namespace cts
