#include "platform/ansi_keys.h"

#include "base/keys.h"

namespace cts {

namespace {

constexpr size_t kMaxSequence = 32;  // longer "sequences" are noise and dropped
constexpr uint8_t kShiftTab = 15;

}  // namespace

uint8_t ScanOfTildeSequence(int n) {
  switch (n) {
    case 1: case 7: return scan::Home;
    case 2: return scan::Insert;
    case 3: return scan::Delete;
    case 4: case 8: return scan::End;
    case 5: return scan::PgUp;
    case 6: return scan::PgDn;
    case 11: return scan::F1;
    case 12: return scan::F2;
    case 13: return scan::F3;
    case 14: return scan::F4;
    case 15: return scan::F5;
    case 17: return scan::F6;
    case 18: return scan::F7;
    case 19: return scan::F8;
    case 20: return scan::F9;
    case 21: return scan::F10;
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: return 0;
  }
}

uint8_t ScanOfLetterSequence(uint8_t letter) {
  switch (letter) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': return scan::F1;
    case 'Q': return scan::F2;
    case 'R': return scan::F3;
    case 'S': return scan::F4;
    case 'Z': return kShiftTab;
    default: return 0;
  }
}

uint8_t ScanOfLinuxFunctionKey(uint8_t letter) {
  if (letter >= 'A' && letter <= 'E') return static_cast<uint8_t>(scan::F1 + (letter - 'A'));
  return 0;
}

void AnsiKeyDecoder::Feed(uint8_t byte, int64_t now_ms) {
  in_.push_back(static_cast<char>(byte));
  last_byte_ms_ = now_ms;
}

bool AnsiKeyDecoder::KeyReady(int64_t now_ms) {
  while (keys_.empty() && !in_.empty() && DecodeOne(false)) {
  }
  if (keys_.empty() && !in_.empty() && now_ms - last_byte_ms_ >= escape_wait_ms_) Flush();
  return !keys_.empty();
}

void AnsiKeyDecoder::Flush() {
  while (keys_.empty() && !in_.empty()) DecodeOne(true);
}

AnsiKey AnsiKeyDecoder::TakeKey() {
  if (keys_.empty()) return {};
  const AnsiKey k = keys_.front();
  keys_.pop_front();
  return k;
}

bool AnsiKeyDecoder::DecodeOne(bool final_attempt) {
  const auto at = [this](size_t i) { return static_cast<uint8_t>(in_[i]); };
  const auto consume = [this](size_t n) { in_.erase(0, n); };
  const auto plain = [this](uint8_t b) { keys_.push_back({b, false}); };
  const auto extended = [this](uint8_t code) {
    if (code != 0) keys_.push_back({code, true});
  };

  if (skip_ != Skip::None) {  // the rest of a sequence too long to be a key
    const uint8_t b = at(0);
    if (skip_ == Skip::Parameters && b >= 0x30 && b <= 0x3F) {
      consume(1);
      return true;
    }
    if (b >= 0x20 && b <= 0x2F) {
      skip_ = Skip::Intermediates;
      consume(1);
      return true;
    }
    skip_ = Skip::None;
    if (b >= 0x40 && b <= 0x7E) {  // its final byte
      consume(1);
      return true;
    }
    // Anything else is a key again.
  }
  if (at(0) != kEsc) {
    plain(at(0));
    consume(1);
    return true;
  }
  if (in_.size() == 1) {
    if (!final_attempt) return false;
    plain(kEsc);
    consume(1);
    return true;
  }
  const uint8_t kind = at(1);
  if (kind != '[' && kind != 'O') {
    // ESC before an ordinary key or before another ESC: the ESC stands alone.
    plain(kEsc);
    consume(1);
    return true;
  }
  if (in_.size() == 2) {
    if (!final_attempt) return false;
    plain(kEsc);  // ESC, then the '[' or 'O' as typed
    consume(1);
    return true;
  }
  if (kind == 'O') {
    const uint8_t c = at(2);
    if (c == 'M') {
      plain(kEnter);  // keypad Enter
    } else {
      extended(ScanOfLetterSequence(c));
    }
    consume(3);
    return true;
  }
  if (at(2) == '[') {  // the linux console's F1-F5
    if (in_.size() < 4) {
      if (!final_attempt) return false;
      consume(in_.size());
      return true;
    }
    extended(ScanOfLinuxFunctionKey(at(3)));
    consume(4);
    return true;
  }
  size_t i = 2;
  while (i < in_.size() && at(i) >= 0x30 && at(i) <= 0x3F) ++i;  // parameters
  const size_t parameters_end = i;
  while (i < in_.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;  // intermediates
  if (i >= in_.size()) {
    if (!final_attempt && in_.size() < kMaxSequence) return false;
    // Noise: dropped, and so is the rest of it as it comes.
    if (!final_attempt) skip_ = i > parameters_end ? Skip::Intermediates : Skip::Parameters;
    consume(in_.size());
    return true;
  }
  const uint8_t final_byte = at(i);
  if (i >= kMaxSequence) {
    // Noise too, however its bytes came: dropped with its final byte; a byte
    // that cannot end a sequence is a key again.
    consume(final_byte >= 0x40 && final_byte <= 0x7E ? i + 1 : i);
    return true;
  }
  if (final_byte < 0x40 || final_byte > 0x7E) {
    // No sequence after all: the ESC stands alone, the rest are keys.
    plain(kEsc);
    consume(1);
    return true;
  }
  int first = 0;
  for (size_t k = 2; k < i && at(k) >= '0' && at(k) <= '9' && first < 1000; ++k)
    first = first * 10 + (at(k) - '0');
  extended(final_byte == '~' ? ScanOfTildeSequence(first) : ScanOfLetterSequence(final_byte));
  consume(i + 1);
  return true;
}

}  // namespace cts
