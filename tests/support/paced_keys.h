// Keys a caller types, handed over one at a time: a key only counts as
// waiting once the game has begun to wait for it (the clock moved since the
// last key was read), as when a caller reads each prompt before answering
// it, so that rows a menu skips while a key is typed ahead are still drawn.
// Ahead() makes every key count as typed ahead.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"

namespace cts::test {

class PacedKeys {
 public:
  explicit PacedKeys(Clock& clock) : clock_(clock) {}
  void Push(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
  }
  void Ahead() { ahead_ = true; }
  bool Waiting() const { return !keys_.empty() && (ahead_ || clock_.MonotonicMs() > last_read_ms_); }
  uint8_t Take() {
    if (keys_.empty()) return 0;
    const uint8_t k = keys_.front();
    keys_.pop_front();
    last_read_ms_ = clock_.MonotonicMs();
    return k;
  }
  size_t Left() const { return keys_.size(); }

 private:
  Clock& clock_;
  std::deque<uint8_t> keys_;
  int64_t last_read_ms_ = 0;
  bool ahead_ = false;
};

// The paced keys on the local keyboard.
class PacedKeyboard final : public Keyboard {
 public:
  explicit PacedKeyboard(Clock& clock) : keys_(clock) {}
  void Push(std::string_view keys) { keys_.Push(keys); }
  void Ahead() { keys_.Ahead(); }
  bool KeyPressed() override { return keys_.Waiting(); }
  uint8_t ReadKey() override { return keys_.Take(); }
  size_t Left() const { return keys_.Left(); }

 private:
  PacedKeys keys_;
};

// The paced keys on the caller's line, which keeps every byte sent.
class PacedLine final : public CallerLine {
 public:
  explicit PacedLine(Clock& clock) : keys_(clock) {}
  void Type(std::string_view bytes) { keys_.Push(bytes); }
  void Ahead() { keys_.Ahead(); }
  bool CharWaiting() override { return keys_.Waiting(); }
  uint8_t ReadChar() override { return keys_.Take(); }
  void WriteChar(uint8_t byte) override { sent_.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return true; }
  void HangUp() override {}
  void Close() override {}

  std::string TakeSent() {
    std::string s;
    s.swap(sent_);
    return s;
  }
  size_t Left() const { return keys_.Left(); }

 private:
  PacedKeys keys_;
  std::string sent_;
};

}  // namespace cts::test
