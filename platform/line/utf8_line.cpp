/*
 * Translates between CP437 and UTF-8 on a caller's line. Output bytes are converted before they
 * reach the inner line. Typed bytes go one at a time through a decoder that keeps its state
 * between calls, so a character may arrive in pieces.
 */
#include "platform/line/utf8_line.h"

#include "platform/cp437.h"

namespace cts {

bool Utf8KeyDecoder::Take(uint8_t b, uint8_t* key) {
  if (needed_ > 0) {
    if ((b & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--needed_ > 0) return false;
      // An overlong form fails here: C1 81 gives cp_ 0x41, below the least_ of 0x80, and yields no
      // key.
      if (cp_ < least_ || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) return false;
      return UnicodeToCp437(cp_, key);
    }
    needed_ = 0;  // a character cut short; this byte starts afresh
  }
  if (b < 0x80) {
    *key = b;
    return true;
  }
  if ((b & 0xE0) == 0xC0) {
    cp_ = b & 0x1F;
    needed_ = 1;
    least_ = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp_ = b & 0x0F;
    needed_ = 2;
    least_ = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp_ = b & 0x07;
    needed_ = 3;
    least_ = 0x10000;
  }
  return false;  // a lead byte, or a byte that is no UTF-8
}

void Utf8Line::WriteChar(uint8_t byte) {
  if (byte < 0x80) {
    inner_->WriteChar(byte);
    return;
  }
  for (char c : Cp437ToUtf8(byte)) inner_->WriteChar(static_cast<uint8_t>(c));
}

void Utf8Line::Write(std::string_view bytes) {
  std::string piece;
  piece.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    if (static_cast<uint8_t>(c) < 0x80) {
      piece += c;
    } else {
      piece += Cp437ToUtf8(static_cast<uint8_t>(c));
    }
  }
  inner_->Write(piece);
}

}  // namespace cts
