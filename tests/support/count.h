// Counting what a test's text holds.
#pragma once

#include <string>

namespace cts::test {

// How often needle occurs in hay (overlapping ones too).
inline int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace cts::test
