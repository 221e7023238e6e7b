// The sysop's local keyboard, in the PC's form: an ordinary key is one byte;
// an extended key (function keys, arrows, PgUp, PgDn) is a 0 byte followed by
// its scan code.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "base/keys.h"
#include "platform/input_watch.h"

namespace cts {


class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A byte can be read without waiting.
  virtual bool KeyPressed() = 0;
  // The next byte; only called after KeyPressed() said yes.
  virtual uint8_t ReadKey() = 0;
  // The input has ended (its file or pipe is at its end, the terminal hung
  // up) and every key it gave has been read: no key will ever come.
  virtual bool InputEnded() { return false; }
  // What a wait watches for the next key: a descriptor, kAskInSteps or
  // kNothingComes (platform/input_watch.h).
  virtual int WaitDescriptor() { return kAskInSteps; }
};

// Keys pushed by a test (or nothing at all: a sysop who never types).
class ScriptedKeyboard final : public Keyboard {
 public:
  void Push(std::string_view bytes) {
    for (char c : bytes) keys_.push_back(static_cast<uint8_t>(c));
  }
  void PushByte(uint8_t b) { keys_.push_back(b); }
  void PushExtended(uint8_t scan_code) {
    keys_.push_back(0);
    keys_.push_back(scan_code);
  }
  bool KeyPressed() override { return !keys_.empty(); }
  uint8_t ReadKey() override {
    if (keys_.empty()) return 0;
    uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }
  size_t Left() const { return keys_.size(); }
  // After the keys pushed so far, the input ends (as a file would).
  void EndInput() { ended_ = true; }
  bool InputEnded() override { return ended_ && keys_.empty(); }

 private:
  std::deque<uint8_t> keys_;
  bool ended_ = false;
};

}  // namespace cts
