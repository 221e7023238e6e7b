// The Enter key of many terminals sends CR LF, and a telnet client reached
// through a bridge to a serial line sends CR NUL. The byte right after such a
// CR is no key of its own: left waiting it would count as typed ahead (hiding
// the next menu) or answer the next pause. This line in front of another one
// takes it off; an LF or NUL that does not follow a CR is still a key, and a
// CR after a CR is another Enter.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/line/line_in_front.h"

namespace cts {

class EnterPairLine final : public KeysInFront {
 public:
  using KeysInFront::KeysInFront;

 private:
  bool Take(uint8_t byte, uint8_t* key) override;

  bool after_cr_ = false;  // the last key made was a CR
};

}  // namespace cts
