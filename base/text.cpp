/*
 * Pads, aligns, trims, parses and filters short pieces of text, keeping no state between calls.
 * The padding functions only lengthen and never cut. Parsing and case conversion go by ASCII byte
 * values, without a locale. Text results are new strings, except from TrimBlanks, which returns a
 * view that lives only as long as the text it was given.
 */
#include "base/text.h"

#include <limits>

namespace cts {

std::string PadRight(std::string_view text, int width, char ch) {
  std::string s(text);
  // A negative width cast to size_t would become huge, so the sign is tested first.
  if (width > 0 && s.size() < static_cast<size_t>(width)) s.append(static_cast<size_t>(width) - s.size(), ch);
  return s;
}

std::string PadTo(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string RightAligned(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string RightAligned(int64_t n, size_t width) { return RightAligned(std::to_string(n), width); }

std::string IntToText(int64_t n) { return std::to_string(n); }

bool TextToInt(std::string_view text, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stopping here keeps v far from int64_t overflow however many digits follow. The extra 1 lets
    // 2147483648 through, since -2147483648 is valid; the check after the sign refuses it when
    // positive.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t TextToIntOrZero(std::string_view text) {
  int32_t v = 0;
  return TextToInt(text, v) ? v : 0;
}

std::string WithoutControlBytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 128 up are negative and would pass for control bytes
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127) out += c;
  }
  return out;
}

bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) return true;
  }
  return false;
}

// Control bytes go first, because removing one can bring a blank to the end: ESC, blank, "Bob"
// gives "Bob".
std::string PrintableText(std::string_view text) { return std::string(TrimBlanks(WithoutControlBytes(text))); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperChar(c);
  return s;
}

std::string LeftText(std::string_view text, int n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string RightText(std::string_view text, int n) {
  if (n <= 0) return {};
  // Without this test the subtraction below would wrap when n exceeds the length.
  if (static_cast<size_t>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<size_t>(n)));
}

}  // namespace cts
