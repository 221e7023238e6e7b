// Keys from a terminal, the caller's or the sysop's: the one decoder of ANSI
// key sequences. Terminals send their arrow, function and
// editing keys as escape sequences (ESC [ A, ESC O P, ESC [ 21 ~ ...); the
// decoder turns each into one extended key with the PC's scan code (the
// codes of keyboard.h), the way the local keyboard gives them, so that the
// letters of a sequence never count as keys of their own. Every other byte
// is a key as it came. A lone ESC stays ESC once nothing has followed it for
// the decoder's wait (kEscapeWaitMs unless given); an unknown sequence is
// dropped whole, and so is one longer than 32 bytes, however its bytes came.
//
// The decoder is pure: bytes go in with the time they arrived, keys come out
// when asked with the time of asking. Any line (serial, telnet, a plain
// stream) and the local keyboard use it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace cts {

struct AnsiKey {
  uint8_t code = 0;       // the byte, or the scan code of an extended key
  bool extended = false;  // an arrow, function or editing key
};

class AnsiKeyDecoder {
 public:
  // How long the rest of a sequence may take after its last byte, on a
  // caller's line.
  static constexpr int64_t kEscapeWaitMs = 150;

  explicit AnsiKeyDecoder(int64_t escape_wait_ms = kEscapeWaitMs) : escape_wait_ms_(escape_wait_ms) {}

  // One byte from the caller, received at now_ms (any steady clock).
  void Feed(uint8_t byte, int64_t now_ms);
  // A key can be taken at now_ms: one is decoded, or the wait for the rest
  // of a sequence is over.
  bool KeyReady(int64_t now_ms);
  // The next key; only after KeyReady said yes.
  AnsiKey TakeKey();
  // The wait for the rest of a held sequence is over, whatever the time:
  // what is held decodes as it stands.
  void Flush();
  // Bytes of an unfinished sequence are held.
  bool Holding() const { return !in_.empty(); }
  // When the last byte came (what a held sequence's wait counts from).
  int64_t LastByteMs() const { return last_byte_ms_; }

 private:
  // Decodes one key at the front of the held bytes; false when more bytes
  // are needed (never when final_attempt).
  bool DecodeOne(bool final_attempt);

  // Dropping the rest of an escape sequence too long to be a key, as its
  // bytes come: its parameter bytes, then its intermediates.
  enum class Skip { None, Parameters, Intermediates };
  Skip skip_ = Skip::None;
  int64_t escape_wait_ms_;
  std::string in_;
  int64_t last_byte_ms_ = 0;
  std::deque<AnsiKey> keys_;
};

// The scan codes of the sequences: ESC [ n ~, ESC [ x or ESC O x with a
// letter x, and the linux console's ESC [ [ A..E. 0 for a sequence that
// names no key.
uint8_t ScanOfTildeSequence(int n);
uint8_t ScanOfLetterSequence(uint8_t letter);
uint8_t ScanOfLinuxFunctionKey(uint8_t letter);

}  // namespace cts
