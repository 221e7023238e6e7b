// DOORFILE.QH, the door file: the caller's particulars as the drop-file
// converter or the door batch file leaves them in the game directory.
//
// Seven lines, each ended by CR LF:
//   1  the caller's name (taken whole, up to 255 characters)
//   2  graphics mode: 0 plain text, 1 ANSI, 2 AVATAR
//   3  graphics mode again (some batch files write -1)
//   4  lines on the caller's screen
//   5  baud rate (the locked rate where the BBS locks its port)
//   6  COM port, 0 for a local caller
//   7  minutes the caller has left
//
// The reader works the way the door's text files have always been read: a
// number is found by skipping blanks, control characters and line ends up to
// the first character above the blank, taken up to the next blank or line
// end, and the rest of that line is skipped. So an empty line is passed over
// and the number comes from the next line; a number missing because the file
// ends reads as 0. A word that is not a decimal number, or a number that does
// not fit its line, is an error value; the programs end with run-time error
// 106 (or refuse the file) on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cts {

// --- the low-level reader, shared with the node lock ---

enum class TextNumberError {
  None,
  NotNumeric,  // the word is not a decimal number
  OutOfRange,  // a decimal number, but too large or too small for its place
};

template <typename T>
struct TextNumber {
  T value = 0;
  TextNumberError error = TextNumberError::None;
  bool ok() const { return error == TextNumberError::None; }
};

// Reads a text file's bytes the way the game reads its text files: CR LF,
// a lone CR or a lone LF end a line; a Ctrl-Z byte ends the file.
class TextFileReader {
 public:
  explicit TextFileReader(std::string_view bytes);
  // It keeps a view of the bytes: never of a temporary.
  explicit TextFileReader(std::string&&) = delete;
  explicit TextFileReader(const char* bytes) : TextFileReader(std::string_view(bytes)) {}

  bool AtEnd() const { return pos_ >= end_; }
  // The rest of the current line (at most max_length characters are kept),
  // then moves past the line end.
  std::string ReadLine(size_t max_length = 255);
  // Skips to the next word, takes it, and skips the rest of its line. A
  // number missing because the file ends reads as 0.
  TextNumber<int64_t> ReadInteger(int64_t minimum, int64_t maximum);
  // The same for a real number ("1.2345E+04", "-3", "0.5", ...).
  TextNumber<double> ReadReal();
  // The word the last number was read from (empty at the end of the file).
  std::string_view LastWord() const { return last_word_; }

 private:
  std::string_view NextWord();  // empty at the end of the file
  void SkipLine();

  std::string_view bytes_;
  size_t pos_ = 0;
  size_t end_ = 0;
  std::string_view last_word_;
};

// Converts a whole word to a decimal whole number: an optional sign and one
// or more digits, nothing else.
TextNumber<int64_t> ParseDecimal(std::string_view word, int64_t minimum, int64_t maximum);

// --- the door file ---

// The seven lines, with the value ranges the game reads them in.
struct DoorFile {
  std::string Name;        // line 1, as written (no case change, no trimming)
  int16_t Graphics = 0;    // line 2
  int16_t Graphics2 = 0;   // line 3
  int16_t ScreenLines = 0; // line 4
  uint16_t Baud = 0;       // line 5
  uint16_t ComPort = 0;    // line 6
  int32_t Minutes = 0;     // line 7
  bool operator==(const DoorFile&) const = default;
};

// Reads the door file's bytes: line 1 whole, lines 2-4 as 16-bit signed,
// 5 and 6 as 16-bit unsigned and 7 as 32-bit signed numbers. The first bad
// number refuses the file with kErrInvalidNumeric and a reason that names its
// line and the word found there ("line 5 of DOORFILE.QH is not a number:
// 2400x", "... is out of range: 65536").
Result<DoorFile> ParseDoorFile(std::string_view bytes);

// The door file's bytes: the seven lines, each ended by CR LF, the numbers
// in decimal without leading blanks or zeros.
std::string FormatDoorFile(const DoorFile& file);
// The same for a name and six numbers held as read by a program that keeps
// other ranges (the baud-lock utility).
std::string FormatDoorFileLines(std::string_view name, const int32_t (&numbers)[6]);

// The file's name in the game directory.
inline constexpr const char* kDoorFileName = "DOORFILE.QH";
// The most of line 1 that ParseDoorFile keeps: a writer cuts a longer name
// here, so that what it writes reads back the same.
inline constexpr size_t kDoorFileNameLength = 255;

}  // namespace cts
