#include "platform/line/enter_pairs.h"

#include "base/keys.h"

namespace cts {

bool EnterPairLine::CharWaiting() {
  if (ahead_ >= 0) return true;
  while (inner_->CharWaiting()) {
    const uint8_t c = inner_->ReadChar();
    const bool second_of_enter = after_cr_ && (c == kLineFeed || c == 0);
    after_cr_ = false;
    if (second_of_enter) continue;
    ahead_ = c;
    return true;
  }
  return false;
}

uint8_t EnterPairLine::ReadChar() {
  if (!CharWaiting()) return 0;
  const uint8_t c = static_cast<uint8_t>(ahead_);
  ahead_ = -1;
  after_cr_ = c == kEnter;
  return c;
}

}  // namespace cts
