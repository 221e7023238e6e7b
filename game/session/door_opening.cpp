#include "game/session/door_opening.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/door32.h"
#include "base/doorfile.h"
#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/door/caller_terminal.h"
#include "game/files/node_lock.h"
#include "platform/exit.h"
#include "platform/file_names.h"

namespace cts {

namespace {

// The ports the serial driver knows.
constexpr uint16_t kHighestPort = 4;

// The file's bytes, or nothing when it cannot be opened; a read that fails
// after the file was opened ends the program with the run-time error.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  Result<std::string> bytes = ReadFileText(path);
  if (bytes) return std::move(*bytes);
  if (bytes.code() != kErrDiskRead) return std::nullopt;
  EndOnFailure(bytes.status());
}

// A sentence for the sysop before the door is open towards the caller.
void LocalMessage(Game& g, std::string_view text) {
  LocalConsole& con = g.platform.console;
  con.Write(text);
  con.Write("\r\n");
  con.Present();
}

void WriteAt(LocalConsole& con, int col, uint8_t attr, std::string_view text) {
  con.GotoXY(col, 1);
  con.SetTextAttr(attr);
  con.Write(text);
}

}  // namespace

void ReadDoorFile(Game& g) {
  DoorSettings& s = g.door_settings;
  std::optional<std::string> bytes = ReadTextFile(FindFileAnyCase(g.File(kDoorFileName)));
  if (!bytes) {
    LocalMessage(g, "Can't find DOORFILE.QH.  Please run QHDOOR.");
    EndProgram(0);
  }
  Result<DoorFile> r = ParseDoorFile(*bytes);
  // A word in a number's place that is not a number, or a number too large
  // for its line: invalid numeric format. Nothing reaches the caller.
  if (!r.ok())
    EndOnFailure(Status::Error(r.code(), g.File(kDoorFileName).string() +
                                             " holds a word where a number belongs"),
                 "Please check the door set-up.");

  // The name is shown to callers and the sysop: a BBS's file must not be
  // able to put terminal commands (an ESC [ 2 J) on their screens.
  s.UserName = UpperText(WithoutControlBytes(r->Name));
  s.AnsiEnabled = r->Graphics == 1;  // 0 plain, 2 AVATAR: both plain text here
  s.BaudRate = r->Baud;
  s.ComPort = s.LocalSwitch ? 0 : r->ComPort;
  s.MinutesLeft = r->Minutes == 0 ? 60 : r->Minutes;

  ReadLineSwitches(g);
  // /LOCKED=<baud>: a positive rate that fits the line speed replaces the
  // door file's (and DOOR32.SYS's); anything else is ignored. The last valid
  // one wins.
  constexpr std::string_view kLocked = "/LOCKED=";
  for (const std::string& arg : g.args) {
    std::string word = UpperText(arg);
    if (word.compare(0, kLocked.size(), kLocked) != 0) continue;
    TextNumber<int64_t> rate = ParseDecimal(std::string_view(word).substr(kLocked.size()), 1, 65535);
    if (rate.ok()) s.BaudRate = static_cast<uint16_t>(rate.value);
  }
}

void ReadLineSwitches(Game& g) {
  DoorSettings& s = g.door_settings;
  constexpr std::string_view kTelnet = "/TELNET=";
  constexpr std::string_view kDoor32 = "/DOOR32=";
  for (const std::string& arg : g.args) {
    const std::string word = UpperText(arg);
    if (word == "/UTF8") {
      s.Utf8 = true;
    } else if (word == "/CP437") {
      s.Cp437 = true;
    } else if (word == "/STDIO") {
      s.Kind = LineKind::Standard;
      s.Descriptor = -1;
    } else if (word.compare(0, kTelnet.size(), kTelnet) == 0) {
      TextNumber<int64_t> fd =
          ParseDecimal(std::string_view(word).substr(kTelnet.size()), 0, 1 << 30);
      if (!fd.ok()) {
        LocalMessage(g, "The switch " + arg + " names no socket.  Please check the door set-up.");
        EndProgram(0);
      }
      s.Kind = LineKind::Telnet;
      s.Descriptor = static_cast<int>(fd.value);
    } else if (word.compare(0, kDoor32.size(), kDoor32) == 0) {
      // The path as the board wrote it, not upper-cased.
      const std::string path = arg.substr(kDoor32.size());
      std::optional<std::string> bytes = ReadTextFile(FindFileAnyCase(path));
      if (!bytes) {
        LocalMessage(g, "Can't find " + path + ".  Please check the door set-up.");
        EndProgram(0);
      }
      Result<Door32File> r = ParseDoor32(*bytes, path);
      if (!r.ok()) {
        LocalMessage(g, r.reason() + "  Please check the door set-up.");
        EndProgram(0);
      }
      const Door32File& f = *r;
      s.BaudRate = static_cast<uint16_t>(std::clamp<int64_t>(f.Baud, 0, 65535));
      s.Descriptor = f.Handle;
      switch (f.Comm) {
        case Door32Comm::Local:
          s.Kind = LineKind::Serial;
          s.ComPort = 0;
          s.Descriptor = -1;
          break;
        case Door32Comm::Serial:
          s.Kind = LineKind::Serial;
          break;
        case Door32Comm::Telnet:
          s.Kind = LineKind::Telnet;
          break;
      }
    }
  }
  if (s.LocalSwitch) {
    s.ComPort = 0;
    s.Kind = LineKind::Serial;
    s.Descriptor = -1;
  }
}

bool StandardLineChosen(const std::vector<std::string>& args) {
  bool standard = false;
  for (const std::string& arg : args) {
    const std::string word = UpperText(arg);
    if (word.rfind("/LOCAL", 0) == 0) return false;  // beats them all
    if (word == "/STDIO") standard = true;
    if (word.rfind("/TELNET=", 0) == 0 || word.rfind("/DOOR32=", 0) == 0) standard = false;
  }
  return standard;
}

LineSpec DoorLine(const DoorSettings& s) {
  LineSpec spec = LineSpec::ForPort(s.ComPort, s.BaudRate);
  if (s.Kind != LineKind::Serial || s.Descriptor >= 0) {
    spec.Kind = s.Kind;
    spec.Port = 0;
    spec.Descriptor = s.Descriptor;
  }
  spec.Utf8 = s.Utf8;
  return spec;
}

void OpenDoor(Game& g) {
  ReadDoorFile(g);
  const DoorSettings& s = g.door_settings;
  // Empires belong to callers by name: a caller without one would found an
  // empire that looks like a free slot, and the next new player would take
  // it over.
  if (s.UserName.find_first_not_of(' ') == std::string::npos) {
    LocalMessage(g, "DOORFILE.QH names no caller on its first line.  Please check the door set-up.");
    EndProgram(0);
  }
  const LineSpec line = DoorLine(s);
  // The serial driver knows COM1 to COM4 and needs a speed to program.
  if (line.Kind == LineKind::Serial && line.Descriptor < 0 && s.ComPort > kHighestPort) {
    LocalMessage(g, "DOORFILE.QH names COM" + std::to_string(s.ComPort) +
                        ", but this door drives only COM1 to COM4.  Please check the door set-up.");
    EndProgram(0);
  }
  if (line.Kind == LineKind::Serial && line.Descriptor < 0 && s.ComPort != 0 && s.BaudRate == 0) {
    LocalMessage(g, "DOORFILE.QH gives a speed of 0 for COM" + std::to_string(s.ComPort) +
                        ".  Please check the door set-up.");
    EndProgram(0);
  }
  g.door.AssignDoor(line);
  g.door.OpenForOutput();
  FindCallerTerminal(g.door);
  ClaimNodeLock(g);
}

void DrawTopStatusLine(Game& g, std::string_view title, std::string_view version,
                       uint8_t title_colour, uint8_t line_colour) {
  LocalConsole& con = g.platform.console;
  const DoorSettings& s = g.door_settings;
  const int col = con.CursorCol();
  const int row = con.CursorRow();
  const uint8_t saved_attr = con.TextAttr();
  con.Window(1, 1, kScreenCols, 1);
  con.SetTextAttr(line_colour);
  con.ClrScr();
  const LineSpec line = DoorLine(s);
  if (line.Kind == LineKind::Local) {
    WriteAt(con, 1, line_colour, "LOCAL      ");
  } else if (line.Kind == LineKind::Telnet) {
    WriteAt(con, 1, line_colour, "TELNET     ");
  } else if (line.Kind == LineKind::Standard) {
    WriteAt(con, 1, line_colour, "STDIO      ");
  } else {
    char speed[8];
    std::snprintf(speed, sizeof speed, "%5u", static_cast<unsigned>(s.BaudRate));
    WriteAt(con, 1, line_colour, "COM" + std::to_string(s.ComPort) + ": " + speed);
  }
  WriteAt(con, 40 - static_cast<int>(title.size()) / 2, title_colour, title);
  WriteAt(con, 70, line_colour, version);
  con.Window(1, 2, kScreenCols, kScreenRows - 1);
  // The door's own output goes on where it was, in the colour it had.
  con.GotoXY(col, row - 1);
  con.SetTextAttr(saved_attr);
  con.Present();
}

void DrawBottomStatusLine(Game& g, std::string_view middle_text, std::string_view right_text,
                          uint8_t text_colour, uint8_t bar_colour) {
  LocalConsole& con = g.platform.console;
  const int col = con.CursorCol();
  const int row = con.CursorRow();
  const uint8_t saved_attr = con.TextAttr();
  auto first20 = [](std::string_view t) { return t.substr(0, 20); };

  con.Window(1, kScreenRows, kScreenCols, kScreenRows);
  con.SetTextAttr(text_colour);
  con.ClrScr();
  WriteAt(con, 1, text_colour, " ");
  con.Write(first20(g.door_settings.UserName));
  WriteAt(con, 21, bar_colour, " \xB3");
  con.SetTextAttr(text_colour);
  con.Write(" ");
  con.Write(first20(middle_text));
  con.SetTextAttr(bar_colour);
  con.Write(" \xB3");
  con.SetTextAttr(text_colour);
  con.Write(" ");
  con.Write(first20(right_text));
  con.SetTextAttr(bar_colour);
  con.Write(" \xB3");
  con.SetTextAttr(text_colour);
  con.Write(" \xFE" "F10=Chat");

  con.Window(1, 2, kScreenCols, kScreenRows - 1);
  con.GotoXY(col, row - 1);
  con.SetTextAttr(saved_attr);
  con.Present();
}

}  // namespace cts
