/*
 * Reads and writes the door file on top of a small text reader that moves one position forward and
 * never back. ReadLine takes a line; NextWord takes a word and drops the rest of its line, and
 * ReadInteger and ReadReal convert that word. ParseDoorFile must therefore take the name first and
 * then the six numbers in file order, the order in which FormatDoorFile writes them.
 */
#include "base/doorfile.h"

#include <cstdlib>
#include <limits>

namespace cts {

namespace {

constexpr char kCtrlZ = 26;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TextFileReader::TextFileReader(std::string_view bytes) : bytes_(bytes) {
  size_t z = bytes_.find(kCtrlZ);
  end_ = z == std::string_view::npos ? bytes_.size() : z;
}

void TextFileReader::SkipLine() {
  while (pos_ < end_ && !IsLineEnd(bytes_[pos_])) ++pos_;
  // CR LF is taken as one line end, so "A", CR LF, CR LF, "B" keeps its empty middle line.
  if (pos_ < end_ && bytes_[pos_] == '\r') {
    ++pos_;
    if (pos_ < end_ && bytes_[pos_] == '\n') ++pos_;
  } else if (pos_ < end_ && bytes_[pos_] == '\n') {
    ++pos_;
  }
}

std::string TextFileReader::ReadLine(size_t max_length) {
  size_t start = pos_;
  while (pos_ < end_ && !IsLineEnd(bytes_[pos_])) ++pos_;
  std::string line(bytes_.substr(start, pos_ - start));
  // Only the copy is cut; pos_ is already at the line end, so the excess cannot turn up as the
  // next line.
  if (line.size() > max_length) line.resize(max_length);
  SkipLine();
  return line;
}

// Bytes up to 32 count as blanks, line ends included. Without the casts, a byte above 127 would be
// negative where char is signed and be skipped as a blank.
std::string_view TextFileReader::NextWord() {
  while (pos_ < end_ && static_cast<unsigned char>(bytes_[pos_]) <= ' ') ++pos_;
  size_t start = pos_;
  while (pos_ < end_ && static_cast<unsigned char>(bytes_[pos_]) > ' ') ++pos_;
  std::string_view word = bytes_.substr(start, pos_ - start);
  last_word_ = word;
  SkipLine();
  return word;
}

TextNumber<int64_t> ParseDecimal(std::string_view word, int64_t minimum, int64_t maximum) {
  TextNumber<int64_t> r;
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  if (i == word.size()) {
    r.error = TextNumberError::NotNumeric;
    return r;
  }
  // Accumulate with a ceiling well above every range we read, so that a long
  // run of digits cannot overflow.
  constexpr int64_t kCeiling = int64_t{1} << 40;
  int64_t magnitude = 0;
  bool too_big = false;
  for (; i < word.size(); ++i) {
    // Digits are checked even after too_big is set, so a long run of digits ending in x is
    // NotNumeric, not OutOfRange.
    if (!IsDigit(word[i])) {
      r.error = TextNumberError::NotNumeric;
      return r;
    }
    if (!too_big) {
      // magnitude is at most 2^40 before this step, so the result stays below 1.1E13, far inside
      // int64_t.
      magnitude = magnitude * 10 + (word[i] - '0');
      if (magnitude > kCeiling) too_big = true;
    }
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (too_big || value < minimum || value > maximum) {
    r.error = TextNumberError::OutOfRange;
    return r;
  }
  r.value = value;
  return r;
}

TextNumber<int64_t> TextFileReader::ReadInteger(int64_t minimum, int64_t maximum) {
  std::string_view word = NextWord();
  // This 0 skips the range check, even where minimum is above 0.
  if (word.empty()) return {};  // the file ended: 0
  return ParseDecimal(word, minimum, maximum);
}

TextNumber<double> TextFileReader::ReadReal() {
  TextNumber<double> r;
  std::string_view word = NextWord();
  if (word.empty()) return r;
  // sign? digits ('.' digits)? (E sign? digits)?
  size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  size_t digits = 0;
  while (i < word.size() && IsDigit(word[i])) ++i, ++digits;
  bool ok = digits > 0;
  if (ok && i < word.size() && word[i] == '.') {
    ++i;
    size_t frac = 0;
    while (i < word.size() && IsDigit(word[i])) ++i, ++frac;
    ok = frac > 0;
  }
  if (ok && i < word.size() && (word[i] == 'E' || word[i] == 'e')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    size_t exp = 0;
    while (i < word.size() && IsDigit(word[i])) ++i, ++exp;
    ok = exp > 0;
  }
  if (!ok || i != word.size()) {
    r.error = TextNumberError::NotNumeric;
    return r;
  }
  // strtod needs a terminating NUL, which a view does not promise. The checks above have kept out
  // forms it would accept, such as "inf" or "0x10".
  std::string text(word);
  double v = std::strtod(text.c_str(), nullptr);
  // 1E999 comes back from strtod as infinity and is refused here.
  if (!(v <= std::numeric_limits<double>::max() && v >= -std::numeric_limits<double>::max())) {
    r.error = TextNumberError::OutOfRange;
    return r;
  }
  r.value = v;
  return r;
}

Result<DoorFile> ParseDoorFile(std::string_view bytes) {
  DoorFile file;
  TextFileReader in(bytes);
  file.Name = in.ReadLine(kDoorFileNameLength);

  struct Place {
    int64_t minimum, maximum;
  };
  constexpr Place kPlaces[6] = {
      {INT16_MIN, INT16_MAX}, {INT16_MIN, INT16_MAX}, {INT16_MIN, INT16_MAX},
      {0, UINT16_MAX},        {0, UINT16_MAX},        {INT32_MIN, INT32_MAX},
  };
  int64_t values[6] = {};
  for (int n = 0; n < 6; ++n) {
    TextNumber<int64_t> v = in.ReadInteger(kPlaces[n].minimum, kPlaces[n].maximum);
    if (!v.ok())
      return Status::Error(kErrInvalidNumeric,
                           "line " + std::to_string(n + 2) + " of " + kDoorFileName +
                               (v.error == TextNumberError::OutOfRange ? " is out of range: "
                                                                       : " is not a number: ") +
                               std::string(in.LastWord()));
    values[n] = v.value;
  }
  // The ranges in kPlaces match the types of the fields, so these casts lose nothing.
  file.Graphics = static_cast<int16_t>(values[0]);
  file.Graphics2 = static_cast<int16_t>(values[1]);
  file.ScreenLines = static_cast<int16_t>(values[2]);
  file.Baud = static_cast<uint16_t>(values[3]);
  file.ComPort = static_cast<uint16_t>(values[4]);
  file.Minutes = static_cast<int32_t>(values[5]);
  return file;
}

std::string FormatDoorFileLines(std::string_view name, const int32_t (&numbers)[6]) {
  std::string out(name);
  out += "\r\n";
  for (int32_t n : numbers) {
    out += std::to_string(n);
    out += "\r\n";
  }
  return out;
}

std::string FormatDoorFile(const DoorFile& f) {
  // int32_t holds both the signed and the unsigned 16-bit fields: a Baud of 65535 stays 65535.
  const int32_t numbers[6] = {f.Graphics, f.Graphics2, f.ScreenLines, f.Baud, f.ComPort, f.Minutes};
  return FormatDoorFileLines(f.Name, numbers);
}

}  // namespace cts
