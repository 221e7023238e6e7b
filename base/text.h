// Small text helpers shared by every program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cts {

// Appends ch until the text is at least width long.
std::string PadRight(std::string_view text, int width, char ch = ' ');
// text followed by blanks up to width columns (longer text stays whole).
std::string PadTo(std::string_view text, size_t width);
// The text, or the number in decimal, right-aligned in width columns (never cut).
std::string RightAligned(std::string_view text, size_t width);
std::string RightAligned(int64_t n, size_t width);
std::string IntToText(int64_t n);
// The whole text as a signed 32-bit number (leading blanks allowed, an
// optional sign, digits only); 0 when it is anything else or out of range.
int32_t TextToIntOrZero(std::string_view text);
// Strict form: false when the text is not such a number.
bool TextToInt(std::string_view text, int32_t& out);
// a..z become A..Z; every other byte stays as it is.
char UpperChar(char c);
std::string UpperText(std::string_view text);
// The text without its control bytes (0-31 and 127): text from outside that
// is shown on screens, where an ESC or a form feed would act on the terminal.
std::string WithoutControlBytes(std::string_view text);
// Some byte of the text is one of those control bytes.
bool HasControlBytes(std::string_view text);
// A name from outside as it is shown and stored: without control bytes and
// the blanks at either end.
std::string PrintableText(std::string_view text);
// The text without the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);
// The first / last n characters (all of them when the text is shorter).
std::string LeftText(std::string_view text, int n);
std::string RightText(std::string_view text, int n);

}  // namespace cts
