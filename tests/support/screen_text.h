// The local screen as text, for tests that look for what the sysop sees.
#pragma once

#include <string>

#include "platform/console.h"

namespace cts::test {

// Every row of the local screen, trailing blanks removed, joined by '\n'.
inline std::string ScreenText(const LocalConsole& console) {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string r = console.RowText(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    all += r;
    all += '\n';
  }
  return all;
}

}  // namespace cts::test
