// The divider the door writes for a width, as the caller sees it without
// colour: five single lines, a fifth of the width double, the rest single,
// then the line end.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace cts::test {

inline std::string Divider(int width, std::string_view line_end = "\r\n") {
  const int doubles = width / 5;
  const int singles_after = std::max(0, width - doubles - 5);
  return std::string(5, '\xC4') + std::string(static_cast<size_t>(std::max(0, doubles)), '\xCD') +
         std::string(static_cast<size_t>(singles_after), '\xC4') + std::string(line_end);
}

}  // namespace cts::test
