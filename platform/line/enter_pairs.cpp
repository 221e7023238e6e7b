#include "platform/line/enter_pairs.h"

#include "base/keys.h"

namespace cts {

// The key is read ahead only once the last one was taken, so the CR it
// follows is the last key handed on.
bool EnterPairLine::Take(uint8_t byte, uint8_t* key) {
  const bool second_of_enter = after_cr_ && (byte == kLineFeed || byte == 0);
  after_cr_ = !second_of_enter && byte == kEnter;
  if (second_of_enter) return false;
  *key = byte;
  return true;
}

}  // namespace cts
