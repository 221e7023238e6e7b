// Small text and key helpers shared by the economy's menus.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/door/door.h"

namespace cts {

constexpr char kEnterKey = 13;

// text followed by blanks up to width columns (longer text stays whole).
inline std::string PadTo(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// n right-aligned in width columns.
inline std::string RightAligned(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Reads keys (upper-cased) until one of allowed arrives; Enter is 13 and
// counts only when allowed holds it.
inline char ReadMenuKey(Door& d, std::string_view allowed) {
  for (;;) {
    const char c = static_cast<char>(std::toupper(d.GetKey()));
    if (c != 0 && allowed.find(c) != std::string_view::npos) return c;
  }
}

}  // namespace cts
