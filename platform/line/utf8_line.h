// A caller whose terminal speaks UTF-8 instead of CP437 (typical over SSH):
// this line in front of another sends every CP437 byte of the game as the
// matching UTF-8 character, and turns the UTF-8 characters the caller types
// into their CP437 keys. Control bytes (below 32, and 127) pass as they are
// both ways. A typed character without a CP437 form, and bytes that are no
// UTF-8, are no key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line_in_front.h"

namespace cts {

// Turns UTF-8 bytes into CP437 keys, one byte at a time.
class Utf8KeyDecoder {
 public:
  // Takes one byte; true with the key in *key when a character is complete.
  bool Take(uint8_t byte, uint8_t* key);

 private:
  char32_t cp_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  char32_t least_ = 0;  // the smallest code point of this length (no overlong forms)
};

class Utf8Line final : public KeysInFront {
 public:
  using KeysInFront::KeysInFront;

  void WriteChar(uint8_t byte) override;
  void Write(std::string_view bytes) override;

 private:
  bool Take(uint8_t byte, uint8_t* key) override { return decoder_.Take(byte, key); }

  Utf8KeyDecoder decoder_;
};

}  // namespace cts
