// What a caller's screen shows of the bytes sent, without colours and cursor
// moves.
#pragma once

#include <string>

namespace cts::test {

// The text without its ESC [ ... sequences.
inline std::string StripAnsi(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1B' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace cts::test
