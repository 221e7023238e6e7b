/*
 * Turns a drop file's bytes into a Door32File, or into a refusal with a sentence for the sysop.
 * TextFileReader first splits the bytes into lines; the needed ones are then checked in file
 * order, so the first bad line is the one reported. The lambda number does the numeric checks and
 * leaves its sentence in error, which each failing call hands straight to refuse.
 */
#include "base/door32.h"

#include <limits>
#include <vector>

#include "base/doorfile.h"
#include "base/text.h"

namespace cts {

Result<Door32File> ParseDoor32(std::string_view bytes, std::string_view label) {
  std::vector<std::string> lines;
  TextFileReader in(bytes);
  while (!in.AtEnd() && lines.size() < 11) lines.push_back(in.ReadLine());
  const std::string name(label);
  auto refuse = [](std::string why, int code = kErrInvalidNumeric) {
    return Result<Door32File>(Status::Error(code, std::move(why)));
  };
  // The node number (line 11) is not needed.
  if (lines.size() < 10)
    return refuse(name + " has only " + std::to_string(lines.size()) +
                  " lines; a DOOR32.SYS has 11.  The drop file is too short.",
                  kErrDiskRead);

  std::string error;
  auto number = [&](size_t line, const char* what, int64_t minimum, int64_t maximum,
                    int64_t* out) {
    // line counts from 1, lines from 0. An empty line reaches ParseDecimal as an empty word and is
    // refused, where ReadInteger would have passed over it.
    const std::string word(TrimBlanks(lines[line - 1]));
    TextNumber<int64_t> n = ParseDecimal(word, minimum, maximum);
    if (n.ok()) {
      *out = n.value;
      return true;
    }
    error = "line " + std::to_string(line) + " of " + name + " (" + what + ") reads \"" + word +
            "\", which " +
            (n.error == TextNumberError::OutOfRange ? "is out of range." : "is not a number.");
    return false;
  };

  Door32File f;
  int64_t v = 0;
  if (!number(1, "the comm type: 0 local, 1 serial, 2 telnet", 0, 2, &v)) return refuse(error);
  // The range 0 to 2 checked above keeps this cast within the enumerators.
  f.Comm = static_cast<Door32Comm>(v);
  if (f.Comm != Door32Comm::Local) {
    if (!number(2, "the comm or socket handle", 0, std::numeric_limits<int32_t>::max(), &v))
      return refuse(error);
    f.Handle = static_cast<int32_t>(v);
  }
  if (!number(3, "the baud rate", 0, std::numeric_limits<int32_t>::max(), &f.Baud))
    return refuse(error);
  // Names go to the sysop's screen and into the node lock: no control bytes.
  f.RealName = PrintableText(lines[5]);
  f.Alias = PrintableText(lines[6]);
  if (f.Name().empty()) return refuse(name + " names no caller: lines 6 and 7 are both empty.", kErrDiskRead);
  if (!number(9, "the minutes left", std::numeric_limits<int32_t>::min(),
              std::numeric_limits<int32_t>::max(), &f.Minutes))
    return refuse(error);
  if (!number(10, "the emulation", 0, 255, &v)) return refuse(error);
  f.Emulation = static_cast<int32_t>(v);
  return f;
}

}  // namespace cts
