/*
 * Holds one key between the look and the read.
 */
#include "platform/line/line_in_front.h"

namespace cts {

bool KeysInFront::CharWaiting() {
  if (ahead_ >= 0) return true;
  // Take may swallow a byte, so the loop goes on until one makes a key.
  while (inner_->CharWaiting()) {
    uint8_t key = 0;
    if (Take(inner_->ReadChar(), &key)) {
      ahead_ = key;
      return true;
    }
  }
  return false;
}

uint8_t KeysInFront::ReadChar() {
  if (!CharWaiting()) return 0;
  const auto c = static_cast<uint8_t>(ahead_);
  ahead_ = -1;
  return c;
}

}  // namespace cts
