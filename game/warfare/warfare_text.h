// Small text helpers of the warfare screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cts {

class Door;

// A colour byte as the in-text colour codes of news, reports and messages.
inline std::string TextColour(uint8_t colour) {
  return std::string(1, static_cast<char>(colour & 0x0F));
}

// Writes the prompt with its maximum and reads a number (default_value on
// Enter); an answer above the maximum is refused and asked for again. A
// negative maximum counts as 0, and the default is kept within 0..max.
int32_t ReadForceToSend(Door& d, std::string_view prompt, int32_t max, int32_t default_value);

}  // namespace cts
