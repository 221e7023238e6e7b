#include "game/warfare/warfare_text.h"

#include "game/door/door.h"

namespace cts {

int32_t ReadForceToSend(Door& d, std::string_view prompt, int32_t max, int32_t default_value) {
  for (;;) {
    d.Write(std::string(prompt) + d.MaxHint(max, 0));
    const int32_t n = d.ReadNumber(default_value);
    if (n <= max) return n;
  }
}

}  // namespace cts
