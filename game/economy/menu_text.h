// Small text and key helpers shared by the economy's menus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/text.h"
#include "game/door/door.h"

namespace cts {

constexpr char kEnterKey = static_cast<char>(kEnter);

// Reads keys (upper-cased) until one of allowed arrives; Enter is 13 and
// counts only when allowed holds it.
inline char ReadMenuKey(Door& d, std::string_view allowed) {
  for (;;) {
    const char c = UpperChar(static_cast<char>(d.GetKey()));
    if (c != 0 && allowed.find(c) != std::string_view::npos) return c;
  }
}

// The start of a "how many" question: the verb in yellow, then " how many ".
inline void WriteHowMany(Door& d, std::string_view verb) {
  d.SetColour(14);
  d.Write(verb);
  d.SetColour(7);
  d.Write(" how many ");
}

}  // namespace cts
