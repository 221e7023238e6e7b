#include "game/door/door_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/door32.h"
#include "base/doorfile.h"
#include "game/context.h"
#include "base/file.h"
#include "base/text.h"
#include "game/records/game_clock.h"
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

// Writes INUSE.FLG with the given time on its first line, as one step, and
// remembers what it holds.
void WriteNodeLock(Game& g, double day_number) {
  std::string text = FormatLockTime(day_number) + "\r\n";
  text += "If this file exists, then this game thinks that it is running somewhere.\r\n";
  text += "(On another node)  If not, please delete this file!\r\n";
  text += g.door_settings.UserName + "\r\n";
  const auto lock = g.File(kNodeLockName);
  if (const Status st = ReplaceFile(lock, text); !st)
    EndOnFailure(Status::Error(st.code, "cannot write " + lock.string() + ": " + st.reason));
  g.NodeLock.Held = true;
  g.NodeLock.Written = std::move(text);
  g.NodeLock.WrittenAt = day_number;
}

}  // namespace

void ReadDoorFile(Game& g) {
  DoorSettings& s = g.door_settings;
  std::optional<std::string> bytes = ReadTextFile(FindFileAnyCase(g.File(kDoorFileName)));
  if (!bytes) {
    LocalMessage(g, "Can't find DOORFILE.QH.  Please run QHDOOR.");
    EndProgram(0);
  }
  DoorFileResult r = ParseDoorFile(*bytes);
  // A word in a number's place that is not a number, or a number too large
  // for its line: invalid numeric format. Nothing reaches the caller.
  if (!r.ok())
    EndOnFailure(Status::Error(kErrInvalidNumeric,
                               g.File(kDoorFileName).string() + " holds a word where a number belongs"),
                 "Please check the door set-up.");

  // The name is shown to callers and the sysop: a BBS's file must not be
  // able to put terminal commands (an ESC [ 2 J) on their screens.
  s.UserName = UpperText(WithoutControlBytes(r.File.Name));
  s.AnsiEnabled = r.File.Graphics == 1;  // 0 plain, 2 AVATAR: both plain text here
  s.BaudRate = r.File.Baud;
  s.ComPort = s.LocalSwitch ? 0 : r.File.ComPort;
  s.MinutesLeft = r.File.Minutes == 0 ? 60 : r.File.Minutes;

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
      Door32Result r = ParseDoor32(*bytes, path);
      if (!r.ok()) {
        LocalMessage(g, r.Error + "  Please check the door set-up.");
        EndProgram(0);
      }
      const Door32File& f = *r.File;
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

std::string FormatLockTime(double day_number) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.10E", day_number);
  std::string text = digits;
  if (text[0] != '-') text.insert(text.begin(), ' ');
  return text;
}

std::optional<std::string> LiveNodeLockHolder(Game& g) {
  const std::filesystem::path lock = g.File(kNodeLockName);
  std::optional<std::string> bytes = ReadTextFile(lock);
  if (!bytes) return std::nullopt;
  TextFileReader in(*bytes);
  TextNumber<double> started = in.ReadReal();
  if (!started.ok())
    EndOnFailure(Status::Error(kErrInvalidNumeric, lock.string() + " does not begin with a time"),
                 "If the game is not running on any node, delete INUSE.FLG.");
  // The time on the first line keeps eleven digits, about a twentieth of a
  // second; half a second of slack keeps "an hour ago" an hour ago.
  constexpr double kSlack = 0.5 / 86400.0;
  if (g.Today - started.value >= kNodeLockHoldDays - kSlack) return std::nullopt;
  in.ReadLine();
  in.ReadLine();
  return in.ReadLine();
}

void TakeNodeLock(Game& g) {
  WriteNodeLock(g, g.Today);
  g.door.WhileWaiting = [&g] {
    KeepNodeLock(g, false);
    return NodeLockDueInMs(g);
  };
  g.exits.Push([&g] { ReleaseNodeLock(g); });
}

void ClaimNodeLock(Game& g) {
  const std::string& user = g.door_settings.UserName;
  if (std::optional<std::string> holder = LiveNodeLockHolder(g)) {
    bool same_caller = holder->compare(0, user.size(), user) == 0;
    if (!same_caller) {
      Door& d = g.door;
      d.WriteLine("Sorry, someone is currently playing this game on another node.");
      d.WriteLine("Exiting to BBS");
      d.WriteLine("If this is a single-node BBS or if the game is NOT running anywhere");
      d.WriteLine("Else, please tell your Sysop to delete INUSE.FLG.  Thank you.");
      d.Pause();
      EndProgram(0);
    }
  }
  TakeNodeLock(g);
}

bool NodeLockStillOurs(Game& g) {
  if (!g.NodeLock.Held) return false;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(g.File(kNodeLockName), bytes) != ReadStatus::Ok) return false;
  return std::string(bytes.begin(), bytes.end()) == g.NodeLock.Written;
}

namespace {

// INUSE.FLG is not there at all. Nobody took the game over (a node that does
// writes a lock of its own); the sysop deleted it, as the refusal of a second
// caller invites. The run still holds the game and writes its lock again.
bool NodeLockDeleted(Game& g) {
  const Result<std::vector<uint8_t>> bytes = ReadFileBytes(g.File(kNodeLockName));
  return !bytes && IsNotThere(bytes.status());
}

}  // namespace

void KeepNodeLock(Game& g, bool before_save) {
  if (!g.NodeLock.Held) return;
  const double now = DayNumber(ReadClock(g.GetClock()));
  const bool due = now - g.NodeLock.WrittenAt >= kNodeLockRefreshDays || now < g.NodeLock.WrittenAt;
  if (!before_save && !due) return;
  const bool ours = NodeLockStillOurs(g);
  const bool deleted = !ours && NodeLockDeleted(g);
  if (!ours && !deleted) {
    // Another node found the lock stale and took the game over (this run
    // was stopped or stalled for an hour): its records are on disk now, and
    // writing ours would wipe out what its caller did.
    g.NodeLock.Held = false;
    g.door.WhileWaiting = nullptr;
    g.door.NewLine();
    g.door.WriteLine("Another node has taken this game over while you were away; your play since");
    g.door.WriteLine("the last save cannot be kept.  Please call again later.");
    EndProgram(0);
  }
  // Before a save the lock is always checked; a lock written less than a
  // minute ago is young enough as it is, unless it is gone.
  if (due || deleted) WriteNodeLock(g, now);
}

void KeepNodeLockForSave(Game& g) {
  if (!g.NodeLock.Held) return;
  // The caller sees what was written before the save's work begins.
  g.door.Flush();
  KeepNodeLock(g, true);
}

int64_t NodeLockDueInMs(Game& g) {
  constexpr int64_t kRefreshMs = 60 * 1000;
  if (!g.NodeLock.Held) return kRefreshMs;
  const double now = DayNumber(ReadClock(g.GetClock()));
  const double due_days = g.NodeLock.WrittenAt + kNodeLockRefreshDays - now;
  if (now < g.NodeLock.WrittenAt || due_days <= 0) return 0;
  // The clock's hundredths and the day number's rounding: a little late
  // rather than early (an early look finds nothing to do and asks again).
  return std::min(kRefreshMs, static_cast<int64_t>(std::ceil(due_days * 86400000.0)) + 10);
}

void ReleaseNodeLock(Game& g) {
  // Only our own lock goes: a lock another node has taken over is its own.
  if (NodeLockStillOurs(g)) {
    std::error_code ignored;
    std::filesystem::remove(g.File(kNodeLockName), ignored);
  }
  g.NodeLock.Held = false;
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
