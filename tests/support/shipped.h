// The files that come with the game (data/ of the source tree), and how
// their lines look on the caller's screen.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace cts::test {

// Where the shipped file name is.
inline std::filesystem::path ShippedFile(std::string_view name) {
  return std::filesystem::path(CTS_SOURCE_DIR) / "data" / std::string(name);
}

// The bytes of the shipped file name (none when it is missing).
inline std::string Shipped(std::string_view name) { return ReadText(ShippedFile(name)); }

// The lines of a text split at each CR LF; what follows the last CR LF, if
// anything, is one more line.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(bytes.substr(from, at - from));
  if (from < bytes.size()) lines.push_back(bytes.substr(from));
  return lines;
}

// The columns a line takes on the caller's screen: ANSI sequences take none.
inline size_t Columns(const std::string& line) {
  size_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    } else {
      ++n;
    }
  }
  return n;
}

}  // namespace cts::test
