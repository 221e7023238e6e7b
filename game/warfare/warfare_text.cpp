#include "game/warfare/warfare_text.h"

#include <algorithm>

#include "game/door/door.h"

namespace cts {

int32_t ReadForceToSend(Door& d, std::string_view prompt, int32_t max, int32_t default_value) {
  // A negative holding (a damaged record) counts as none: 0 can always be
  // answered, and Enter never sends a negative force.
  max = std::max(max, 0);
  default_value = std::clamp(default_value, 0, max);
  for (;;) {
    d.Write(std::string(prompt) + d.MaxHint(max, 0));
    const int32_t n = d.ReadNumber(default_value);
    if (n <= max) return n;
  }
}

}  // namespace cts
