#include "qhdoor/converter.h"

#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>

#include "base/door32.h"
#include "base/file.h"
#include "base/text.h"
#include "platform/file_names.h"

namespace cts::qhdoor {

namespace {

constexpr size_t kMaxFileBytes = 1 << 20;  // drop files are a few hundred bytes

const char* const kLineLabels[8] = {
    "the caller's name", "the last name", "IBM characters", "ANSI support",
    "the screen lines",  "the baud rate", "the COM port",   "the time left",
};
enum { kName, kLastName, kIbm, kAnsi, kScreenLines, kBaud, kComPort, kTimeLeft };

std::string Trim(std::string_view s) { return std::string(TrimBlanks(s)); }

// The whole number at the start of a value: an optional sign and digits,
// where anything after the digits (",N,8,1", " BAUD", ":") is passed over.
TextNumber<int64_t> LeadingNumber(std::string_view value, int64_t minimum, int64_t maximum) {
  std::string v = Trim(value);
  size_t end = 0;
  if (end < v.size() && (v[end] == '-' || v[end] == '+')) ++end;
  size_t digits_from = end;
  while (end < v.size() && v[end] >= '0' && v[end] <= '9') ++end;
  if (end == digits_from) return {0, TextNumberError::NotNumeric};
  return ParseDecimal(std::string_view(v).substr(0, end), minimum, maximum);
}

// Reads a plain file. A directory, a pipe or a device counts as no file: a
// pipe with no writer is not waited for, and a directory is not taken for an
// empty drop file.
bool ReadFile(const std::string& path, std::string* bytes) {
  return ReadWholeFile(path, *bytes, kMaxFileBytes) == ReadStatus::Ok;
}

// Opens the drop file by its name, or by the same name in another case in
// its directory (boards on this system often write door.sys).
bool ReadDropFile(const std::string& path, std::string* bytes, std::string* found) {
  const std::string file = FindFileAnyCase(path).string();
  if (!ReadFile(file, bytes)) return false;
  *found = file;
  return true;
}

Status Refuse(std::string why) { return Status::Error(kRefused, std::move(why)); }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

Status WriteDoorFile(const std::string& dir, const DoorFile& door) {
  const std::string path = dir + kDoorFileName;
  const Status st = ReplaceFile(path, FormatDoorFile(door));
  if (!st) return Status::Error(kRefused, "QHDOOR: cannot write " + path + ": " + st.reason + ".");
  return st;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
  TextFileReader in(bytes);
  std::vector<std::string> lines;
  while (!in.AtEnd()) lines.push_back(in.ReadLine(std::numeric_limits<size_t>::max()));
  return lines;
}

Result<SetupQh> ParseSetupQh(std::string_view bytes) {
  std::vector<std::string> lines = SplitLines(bytes);
  if (lines.size() < 9)
    return Refuse("QHDOOR: SETUP.QH has " + std::to_string(lines.size()) +
                    " lines; it needs the drop file and eight line numbers.  Run INSTALL again.");
  SetupQh s;
  s.DropFilePath = Trim(lines[0]);
  if (s.DropFilePath.empty())
    return Refuse("QHDOOR: the first line of SETUP.QH names no drop file.  Run INSTALL again.");
  for (int i = 0; i < 8; ++i) {
    const std::string& line = lines[static_cast<size_t>(i) + 1];
    std::string word = Trim(line);
    word = word.substr(0, word.find_first_of(" \t"));
    auto n = ParseDecimal(word, 0, 65535);
    if (!n.ok())
      return Refuse("QHDOOR: line " + std::to_string(i + 2) + " of SETUP.QH reads " +
                      Quote(line) + ", which is not a line number.  Run INSTALL again.");
    s.Lines[static_cast<size_t>(i)] = static_cast<uint16_t>(n.value);
  }
  return s;
}

bool IbmYes(std::string_view value) {
  std::string v = UpperText(Trim(value));
  if (v.empty()) return false;
  if (v == "TRUE") return true;
  return v[0] == '1' || v[0] == 'Y' || v[0] == 'G';
}

bool AnsiYes(std::string_view value) {
  std::string v = UpperText(Trim(value));
  if (v.empty()) return false;
  return IbmYes(v) || v[0] == 'C';
}

Result<DoorFile> ConvertTextDropFile(const SetupQh& setup, std::string_view drop_bytes,
                                     std::string_view file_label) {
  const std::vector<std::string> lines = SplitLines(drop_bytes);
  const std::string label(file_label);
  // Every line that SETUP.QH names must be there.
  for (int i = 0; i < 8; ++i) {
    uint16_t n = setup.Lines[static_cast<size_t>(i)];
    if (n > lines.size())
      return Refuse("QHDOOR: " + label + " has only " + std::to_string(lines.size()) +
                      " lines, but SETUP.QH names line " + std::to_string(n) + " for " +
                      kLineLabels[i] + ".  The drop file is too short.");
  }
  auto line = [&](int which) -> const std::string& {
    return lines[setup.Lines[static_cast<size_t>(which)] - 1u];
  };
  auto has = [&](int which) { return setup.Lines[static_cast<size_t>(which)] != 0; };
  std::string error;
  auto number = [&](int which, int64_t minimum, int64_t maximum, std::string_view value,
                    int64_t* out) {
    auto n = LeadingNumber(value, minimum, maximum);
    if (n.ok()) {
      *out = n.value;
      return true;
    }
    if (error.empty())
      error = "QHDOOR: line " + std::to_string(setup.Lines[static_cast<size_t>(which)]) + " of " +
              label + " (" + kLineLabels[which] + ") reads " + Quote(Trim(value)) + ", which " +
              (n.error == TextNumberError::OutOfRange ? "is out of range." : "is not a number.");
    return false;
  };

  DoorFile door;
  if (!has(kName))
    return Refuse("QHDOOR: SETUP.QH gives no line for the caller's name.  Run INSTALL again.");
  // The caller's name goes to the sysop's screen and into the node lock:
  // control characters in it (an escape sequence typed as a name) are left out.
  door.Name = PrintableText(line(kName));
  if (has(kLastName)) {
    std::string last = PrintableText(line(kLastName));
    if (!last.empty()) door.Name += (door.Name.empty() ? "" : " ") + last;
  }
  // No longer than the game reads back from DOORFILE.QH.
  if (door.Name.size() > kDoorFileNameLength) door.Name = Trim(door.Name.substr(0, kDoorFileNameLength));
  if (door.Name.empty())
    return Refuse("QHDOOR: line " + std::to_string(setup.Lines[kName]) + " of " + label +
                    " (the caller's name) is empty.");

  bool ansi = false;
  if (has(kAnsi)) ansi = AnsiYes(line(kAnsi));
  else if (has(kIbm)) ansi = IbmYes(line(kIbm));
  door.Graphics = ansi ? 1 : 0;
  door.Graphics2 = door.Graphics;

  int64_t v = 25;
  if (has(kScreenLines) && !number(kScreenLines, std::numeric_limits<int16_t>::min(),
                                   std::numeric_limits<int16_t>::max(), line(kScreenLines), &v))
    return Refuse(error);
  door.ScreenLines = static_cast<int16_t>(v);

  v = 0;
  if (has(kBaud) && !number(kBaud, 0, std::numeric_limits<int32_t>::max(), line(kBaud), &v))
    return Refuse(error);
  // The door file's baud line holds at most 65535; faster links are cut to it.
  door.Baud = static_cast<uint16_t>(v > 65535 ? 65535 : v);

  v = 0;
  if (has(kComPort)) {
    std::string port = UpperText(Trim(line(kComPort)));
    if (port.rfind("COM", 0) == 0) port = port.substr(3);  // COM1: / COM0: = local
    if (!number(kComPort, 0, 65535, port, &v)) return Refuse(error);
  }
  door.ComPort = static_cast<uint16_t>(v);

  v = 0;
  if (has(kTimeLeft) && !number(kTimeLeft, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), line(kTimeLeft), &v))
    return Refuse(error);
  // QHLOCK, run after the converter on a locked port, holds the time left in
  // 16 bits and leaves a door file with more untouched, unlocked; 32767
  // minutes (over three weeks) is as good as unlimited.
  door.Minutes = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                          std::numeric_limits<int16_t>::max()));
  return door;
}

Result<DoorFile> ConvertPcBoardSys(std::string_view bytes, uint16_t com_port) {
  // The fields taken from the fixed record: graphics mode at offset 11 ('Y'
  // for ANSI), the connect speed at 18 (5 characters, "Local" for a local
  // caller), the first name at 25 (15), the full name at 84 (25) and the
  // minutes left at 109 (16-bit little-endian).
  constexpr size_t kNeeded = 111;
  if (bytes.size() < kNeeded)
    return Refuse("QHDOOR: PCBOARD.SYS holds " + std::to_string(bytes.size()) +
                    " bytes; at least " + std::to_string(kNeeded) +
                    " are needed.  The drop file is too short.");
  auto field = [&](size_t at, size_t len) { return Trim(bytes.substr(at, len)); };
  DoorFile door;
  door.Name = PrintableText(bytes.substr(84, 25));
  if (door.Name.empty()) door.Name = PrintableText(bytes.substr(25, 15));
  if (door.Name.empty())
    return Refuse("QHDOOR: PCBOARD.SYS holds no caller's name.");
  door.Graphics = UpperChar(bytes[11]) == 'Y' ? 1 : 0;
  door.Graphics2 = door.Graphics;
  door.ScreenLines = 25;
  std::string speed = field(18, 5);
  if (UpperText(speed) == "LOCAL") {
    door.Baud = 0;
    door.ComPort = 0;
  } else {
    auto n = LeadingNumber(speed, 0, std::numeric_limits<int32_t>::max());
    if (!n.ok())
      return Refuse("QHDOOR: the connect speed in PCBOARD.SYS reads " + Quote(speed) +
                      ", which is not a number.");
    door.Baud = static_cast<uint16_t>(n.value > 65535 ? 65535 : n.value);
    door.ComPort = com_port;
  }
  door.Minutes = static_cast<int16_t>(static_cast<uint8_t>(bytes[109]) |
                                      (static_cast<uint8_t>(bytes[110]) << 8));
  return door;
}

Result<DoorFile> ConvertDoor32Sys(std::string_view bytes, std::string_view file_label) {
  Result<Door32File> r = ParseDoor32(bytes, file_label);
  if (!r.ok()) return Refuse("QHDOOR: " + r.reason());
  const Door32File& f = *r;
  DoorFile door;
  door.Name = f.Name();
  door.Graphics = f.Emulation == 2 ? 2 : (f.Ansi() ? 1 : 0);
  door.Graphics2 = door.Graphics;
  door.ScreenLines = 25;
  door.Baud = static_cast<uint16_t>(std::clamp<int64_t>(f.Baud, 0, 65535));
  door.ComPort = f.Comm == Door32Comm::Local ? 0 : 1;
  door.Minutes = static_cast<int32_t>(std::clamp<int64_t>(
      f.Minutes, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  return door;
}

Status RunQhDoor(const std::vector<std::string>& args, const std::string& dir) {
  const std::string door_path = dir + kDoorFileName;
  auto fail = [&](std::string text) {
    // A door file left from the last caller must not be taken for this one.
    std::remove(door_path.c_str());
    return Status::Error(kRefused, std::move(text));
  };

  auto convert_and_write = [&](Result<DoorFile> door) {
    if (!door.ok()) return fail(door.reason());
    const Status written = WriteDoorFile(dir, *door);
    if (!written) return fail(written.reason);
    return Status::Ok();
  };

  enum class Mode { Setup, PcBoard, GtUser } mode = Mode::Setup;
  uint16_t port = 0;
  if (!args.empty() && UpperText(args[0]) == "DOOR32") {
    if (args.size() != 2) return fail("QHDOOR: run it as QHDOOR DOOR32 path, with the path of DOOR32.SYS.");
    std::string drop, found;
    if (!ReadDropFile(args[1], &drop, &found))
      return fail("QHDOOR: cannot open the drop file " + args[1] + ".");
    return convert_and_write(ConvertDoor32Sys(drop, found));
  }
  if (!args.empty()) {
    std::string word = UpperText(args[0]);
    auto digit = args.size() == 2 ? ParseDecimal(args[1], 0, 255) : TextNumber<int64_t>{};
    if ((word != "PCBOARD2" && word != "GTUSER") || args.size() != 2 || !digit.ok())
      return fail(
          "QHDOOR: run it without parameters (it then follows SETUP.QH), or as QHDOOR GTUSER n "
          "or QHDOOR PCBOARD2 n with the COM port n, or as QHDOOR DOOR32 path.");
    mode = word == "PCBOARD2" ? Mode::PcBoard : Mode::GtUser;
    port = static_cast<uint16_t>(digit.value);
  }

  std::string setup_bytes;
  if (!ReadFile(dir + "SETUP.QH", &setup_bytes))
    return fail("QHDOOR: cannot open SETUP.QH in the game directory.  Run INSTALL first.");
  Result<SetupQh> setup = ParseSetupQh(setup_bytes);
  if (!setup.ok()) return fail(setup.reason());

  if (mode == Mode::GtUser)
    return fail(
        "QHDOOR: this converter does not read GTUSER.BBS.  Have GT BBS write DOOR.SYS and "
        "choose \"GAP - DOOR.SYS\" in INSTALL instead.");

  std::string drop, found;
  if (!ReadDropFile(setup->DropFilePath, &drop, &found))
    return fail("QHDOOR: cannot open the drop file " + setup->DropFilePath +
                " that SETUP.QH names.");

  const std::string base = std::filesystem::path(found).filename().string();
  if (mode == Mode::Setup && strcasecmp(base.c_str(), kDoor32FileName) == 0)
    return convert_and_write(ConvertDoor32Sys(drop, found));
  return convert_and_write(mode == Mode::PcBoard ? ConvertPcBoardSys(drop, port)
                                                 : ConvertTextDropFile(*setup, drop, found));
}

}  // namespace cts::qhdoor
