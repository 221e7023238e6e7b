// Small text helpers shared by the whole game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cts {

// Appends ch until the text is at least width long.
std::string PadRight(std::string_view text, int width, char ch = ' ');
std::string IntToText(int64_t n);
// The whole text as a signed 32-bit number (leading blanks allowed, an
// optional sign, digits only); 0 when it is anything else or out of range.
int32_t TextToIntOrZero(std::string_view text);
// Strict form: false when the text is not such a number.
bool TextToInt(std::string_view text, int32_t& out);
std::string UpperText(std::string_view text);
// The text without its control bytes (0-31 and 127): text from outside that
// is shown on screens, where an ESC or a form feed would act on the terminal.
std::string WithoutControlBytes(std::string_view text);
// The first / last n characters (all of them when the text is shorter).
std::string LeftText(std::string_view text, int n);
std::string RightText(std::string_view text, int n);

}  // namespace cts
