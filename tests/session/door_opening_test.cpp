/*
 * Runs the start of a door session in a temporary directory: the door file and the command-line
 * switches become door settings, a line is chosen from them, and the node lock is taken.
 * ReadDoorFile and DoorLine are checked on their own, OpenDoor through its exit code, the local
 * screen, the recorded line requests and INUSE.FLG. A refusal has to appear on the local screen
 * and leave neither an opened line nor a lock behind. The two status lines are compared by column,
 * with the attributes at the edges of their fields.
 */
#include "game/session/door_opening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/node_lock.h"
#include "platform/exit.h"
#include "platform/line/line.h"
#include "tests/support/exit_code.h"
#include "tests/support/files.h"

namespace cts {
namespace {

namespace fs = std::filesystem;

using test::ExitCodeOf;
using test::ReadText;
using test::WriteText;

// A game in a fresh temporary directory, with a scripted caller line.
class DoorOpeningTest : public ::testing::Test {
 protected:
  // The process id and the test name are part of the directory name, so tests in parallel
  // processes do not delete each other's files. Members are initialised in the order of their
  // declaration, so the console, keyboard, clock and random source exist before game_ is built
  // from them.
  DoorOpeningTest()
      : dir_(fs::temp_directory_path() /
             ("cts_door_opening_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        game_(Platform{console_, keyboard_, clock_, random_}, dir_) {
    // A directory left by an earlier process with the same id would bring its old files into this
    // test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // INUSE.FLG records this value; 13149.5 comes out there as 1.3149500000E+04.
    game_.Today = 13149.5;
    // Takes the place of a real port. Requests are recorded in specs_, so an empty specs_ proves
    // that no line was asked for.
    game_.door.SetLineOpener([this](const LineSpec& spec) -> std::unique_ptr<CallerLine> {
      specs_.push_back(spec);
      auto line = std::make_unique<ScriptedLine>();
      // Ownership goes to whoever called the opener, so line_ is a borrowed pointer that is valid
      // only while that line lives.
      line_ = line.get();
      // The keys are queued while the line is being opened, so caller_keys_ has to be filled
      // before OpenDoor runs.
      line_->Type(caller_keys_);
      return line;
    });
  }
  ~DoorOpeningTest() override {
    // The exit handlers must run while the directory still exists, because INUSE.FLG is deleted by
    // them.
    game_.exits.RunAll();
    std::error_code ec;
    // The overload with an error code keeps a failed clean-up from throwing out of the destructor.
    fs::remove_all(dir_, ec);
  }

  fs::path File(std::string_view name) const { return dir_ / std::string(name); }
  void DoorFile(std::string_view bytes) { WriteText(File("DOORFILE.QH"), bytes); }

  bool ScreenShows(std::string_view text) const {
    // Rows are searched one at a time, so text that wraps onto the next row is not found. The last
    // test joins the rows for that reason.
    for (int row = 1; row <= kScreenRows; ++row) {
      if (console_.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  fs::path dir_;
  LocalConsole console_;
  ScriptedKeyboard keyboard_;
  ScriptedClock clock_;
  ScriptedRandom random_;
  Game game_;
  std::vector<LineSpec> specs_;
  ScriptedLine* line_ = nullptr;
  std::string caller_keys_;
};

TEST_F(DoorOpeningTest, DoorFileFillsTheSettings) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> args;
    bool local_switch;
    std::string name;
    bool ansi;
    uint16_t baud, port;
    int32_t minutes;
  };
  // The fifth, sixth and seventh lines of the file give baud rate, port and minutes. A file that
  // ends after the name yields plain text, baud 0, port 0 and 60 minutes. /LOCKED= replaces the
  // baud rate, but 70000, which would not fit the 16-bit field, is passed over just like junk.
  const Case cases[] = {
      {"plain values", "John Smith\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n5\r\n", {}, false, "JOHN SMITH", true,
       2400, 1, 5},
      {"0 minutes are 60", "a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n0\r\n", {}, false, "A", true, 2400, 1, 60},
      {"AVATAR is plain text", "a\r\n2\r\n2\r\n25\r\n2400\r\n1\r\n30\r\n", {}, false, "A", false, 2400, 1,
       30},
      {"0 is plain text", "a\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n30\r\n", {}, false, "A", false, 2400, 1, 30},
      {"the name keeps trailing blanks", "Smith  \r\n1\r\n-1\r\n25\r\n2400\r\n2\r\n30\r\n", {}, false,
       "SMITH  ", true, 2400, 2, 30},
      {"/LOCAL makes the port 0", "a\r\n1\r\n1\r\n25\r\n2400\r\n2\r\n30\r\n", {}, true, "A", true, 2400, 0,
       30},
      {"one line: local play, baud 0, 60 minutes", "Lone\r\n", {}, false, "LONE", false, 0, 0, 60},
      {"/locked= in lower case", "a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n", {"/locked=38400"}, false, "A",
       true, 38400, 1, 30},
      {"/LOCKED=0, =X, empty and above 65535 are ignored", "a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n",
       {"/LOCKED=0", "/LOCKED=X", "/LOCKED=", "/LOCKED=70000", "/LOCKED=-9600"}, false, "A", true, 2400, 1,
       30},
      {"the last valid /LOCKED= wins", "a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n",
       {"/LOCKED=9600", "/LOCKED=19200", "/LOCKED=junk"}, false, "A", true, 19200, 1, 30},
  };
  for (const Case& c : cases) {
    // Without fresh settings, a value left from the case before could hide one that was not read.
    game_.door_settings = DoorSettings{};
    // This has to be set before the read, because ReadDoorFile itself turns the port into 0 under
    // the switch.
    game_.door_settings.LocalSwitch = c.local_switch;
    game_.args = c.args;
    DoorFile(c.file);
    ReadDoorFile(game_);
    const DoorSettings& s = game_.door_settings;
    EXPECT_EQ(s.UserName, c.name) << c.what;
    EXPECT_EQ(s.AnsiEnabled, c.ansi) << c.what;
    EXPECT_EQ(s.BaudRate, c.baud) << c.what;
    EXPECT_EQ(s.ComPort, c.port) << c.what;
    EXPECT_EQ(s.MinutesLeft, c.minutes) << c.what;
  }
}

TEST_F(DoorOpeningTest, ADoorFileInLowerCaseIsFound) {
  // Where the file system tells upper from lower case, this is a different name from DOORFILE.QH,
  // so the read has to look for it in either form.
  WriteText(File("doorfile.qh"), "Lower Case\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n");
  ReadDoorFile(game_);
  EXPECT_EQ(game_.door_settings.UserName, "LOWER CASE");
}

TEST_F(DoorOpeningTest, MissingDoorFileIsReportedLocallyAndEndsWithZero) {
  // ExitCodeOf gives the code with which the call ended the program, or -1 when the call returned
  // normally, as the successful openings further down expect.
  EXPECT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), 0);
  EXPECT_TRUE(ScreenShows("Can't find DOORFILE.QH.  Please run QHDOOR."));
  EXPECT_TRUE(specs_.empty());
  // A lock left behind by a failed start would tell other nodes that the game is still running.
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

TEST_F(DoorOpeningTest, WordThatIsNotANumberIsRunTimeError106) {
  // FAST stands on the fifth line, where the baud rate belongs.
  DoorFile("a\r\n1\r\n1\r\n25\r\nFAST\r\n1\r\n30\r\n");
  EXPECT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), 106);
  EXPECT_TRUE(specs_.empty());
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

TEST_F(DoorOpeningTest, PortsTheDriverCannotUseAreRefusedOnTheLocalScreen) {
  // Here the port is the ground for refusal, as 2400 is an acceptable speed; in the second file it
  // is the speed.
  DoorFile("a\r\n1\r\n1\r\n25\r\n2400\r\n5\r\n30\r\n");
  EXPECT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), 0);
  EXPECT_TRUE(ScreenShows("COM5"));
  EXPECT_TRUE(specs_.empty());

  // The screen is not cleared in between, so the second message is recognised by words that cannot
  // come from the first, which is about COM5.
  DoorFile("a\r\n1\r\n1\r\n25\r\n0\r\n2\r\n30\r\n");
  EXPECT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), 0);
  EXPECT_TRUE(ScreenShows("speed of 0 for COM2"));
  EXPECT_TRUE(specs_.empty());
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

TEST_F(DoorOpeningTest, OpenDoorOpensTheCallersPortAndTakesTheLock) {
  DoorFile("Smith\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n");
  // The switch has to win over the 2400 of the door file, and the line must be opened at the speed
  // it names.
  game_.args = {"/LOCKED=19200"};
  ASSERT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), -1);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].Port, 1);
  EXPECT_EQ(specs_[0].Speed, 19200);
  EXPECT_FALSE(game_.door.LocalMode());
  // The lock holds the day, two sentences for a person who finds the file, the name in capitals
  // and, last, what NodeLockWriterLine returns.
  EXPECT_EQ(ReadText(File("INUSE.FLG")),
            " 1.3149500000E+04\r\n"
            "If this file exists, then this game thinks that it is running somewhere.\r\n"
            "(On another node)  If not, please delete this file!\r\n"
            "SMITH\r\n" +
                NodeLockWriterLine() + "\r\n");
  // The lock is given back by an exit handler, so running the handlers is enough to remove the
  // file.
  game_.exits.RunAll();
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

TEST_F(DoorOpeningTest, LocalSwitchOpensNoPort) {
  DoorFile("Smith\r\n1\r\n1\r\n25\r\n2400\r\n2\r\n30\r\n");
  // The door file names COM2 at 2400, a usable line, so it is this switch alone that keeps the
  // port closed.
  game_.door_settings.LocalSwitch = true;
  ASSERT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), -1);
  EXPECT_TRUE(specs_.empty());
  EXPECT_TRUE(game_.door.LocalMode());
  DrawTopStatusLine(game_, "Cinder Thrones Supreme", "v0.0601\xE2", 0x1B, 0x19);
  // LOCAL is padded to the 11 columns that port and speed take for a serial caller, which also
  // wipes a longer text drawn there before.
  EXPECT_EQ(console_.RowText(1).substr(0, 11), "LOCAL      ");
}

TEST_F(DoorOpeningTest, TopStatusLine) {
  game_.door_settings.ComPort = 1;
  game_.door_settings.BaudRate = 2400;
  console_.GotoXY(5, 3);
  console_.SetTextAttr(7);
  // The title has 22 characters and so fills columns 29 to 50. At counts columns from 1 while
  // substr counts from 0, hence the 28 for column 29.
  DrawTopStatusLine(game_, "Cinder Thrones Supreme", "v0.0601\xE2", 0x1B, 0x19);
  const std::string row = console_.RowText(1);
  // The speed is right-aligned in the six columns after the colon: two blanks before 2400, one
  // before 38400.
  EXPECT_EQ(row.substr(0, 11), "COM1:  2400");
  EXPECT_EQ(row.substr(28, 22), "Cinder Thrones Supreme");  // column 40 - 22/2 = 29
  EXPECT_EQ(row.substr(69, 8), "v0.0601\xE2");
  EXPECT_EQ(console_.At(1, 1).attr, 0x19);
  EXPECT_EQ(console_.At(28, 1).attr, 0x19);
  EXPECT_EQ(console_.At(29, 1).attr, 0x1B);
  EXPECT_EQ(console_.At(50, 1).attr, 0x1B);
  EXPECT_EQ(console_.At(51, 1).attr, 0x19);
  EXPECT_EQ(console_.At(70, 1).attr, 0x19);
  EXPECT_EQ(console_.At(80, 1).attr, 0x19);
  // Door output keeps to rows 2-24 and goes on where it was.
  EXPECT_EQ(console_.WindowTop(), 2);
  EXPECT_EQ(console_.WindowBottom(), 24);
  EXPECT_EQ(console_.CursorCol(), 5);
  EXPECT_EQ(console_.CursorRow(), 3);
  EXPECT_EQ(console_.TextAttr(), 7);

  game_.door_settings.ComPort = 4;
  game_.door_settings.BaudRate = 38400;
  // The window now starts at row 2, so this second call has to reach row 1 from outside it.
  DrawTopStatusLine(game_, "Cinder Thrones Supreme", "v0.0601\xE2", 0x1B, 0x19);
  EXPECT_EQ(console_.RowText(1).substr(0, 11), "COM4: 38400");
}

TEST_F(DoorOpeningTest, BottomStatusLine) {
  game_.door_settings.UserName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  console_.Window(1, 2, 80, 24);
  // GotoXY counts inside the window, so row 5 is screen row 2 + 5 - 1 = 6, which is what CursorRow
  // reports below.
  console_.GotoXY(7, 5);
  console_.SetTextAttr(0x0E);
  DrawBottomStatusLine(game_, "UNKNOWN", "Who knows! :)", 0x1F, 0x10);
  const std::string row = console_.RowText(25);
  // Column 21 starts the bar, so the name shows in columns 2-20.
  EXPECT_EQ(row.substr(0, 20), " ABCDEFGHIJKLMNOPQRS");
  // The first bar with its blanks takes columns 21-23, UNKNOWN 24-30, the next bar 31-33, and the
  // second field starts at 34. The literal is split before F10 because F, 1 and 0 are hex digits
  // and would be read as part of the escape.
  EXPECT_EQ(row.substr(20, 40),
            " \xB3 UNKNOWN \xB3 Who knows! :) \xB3 \xFE" "F10=Chat  ");
  // The bars, at columns 22 and 32, are drawn in the second attribute, and the texts between them
  // in the first.
  EXPECT_EQ(console_.At(1, 25).attr, 0x1F);
  EXPECT_EQ(console_.At(21, 25).attr, 0x10);
  EXPECT_EQ(console_.At(22, 25).attr, 0x10);
  EXPECT_EQ(console_.At(24, 25).attr, 0x1F);
  EXPECT_EQ(console_.At(32, 25).attr, 0x10);
  EXPECT_EQ(console_.At(34, 25).attr, 0x1F);
  EXPECT_EQ(console_.At(80, 25).attr, 0x1F);
  // Back where it was, in the colour it had.
  EXPECT_EQ(console_.CursorCol(), 7);
  EXPECT_EQ(console_.CursorRow(), 6);
  EXPECT_EQ(console_.TextAttr(), 0x0E);
  EXPECT_EQ(console_.WindowTop(), 2);
  EXPECT_EQ(console_.WindowBottom(), 24);

  // Long empire fields are cut to 20 characters each.
  DrawBottomStatusLine(game_, std::string(30, 'M'), std::string(30, 'R'), 0x1F, 0x10);
  const std::string cut = console_.RowText(25);
  // With both fields at their limit, the F10 hint still fits and ends at column 78: 20 + 3 + 20 +
  // 3 + 20 + 3 + 1 + 8.
  EXPECT_EQ(cut.substr(20, 58), " \xB3 " + std::string(20, 'M') + " \xB3 " + std::string(20, 'R') +
                                    " \xB3 \xFE" "F10=Chat");
}

// The boards of today hand the line over; the door file's COM port then
// does not count.
TEST_F(DoorOpeningTest, LineSwitchesNameTheLine) {
  const std::string door32 = File("door32.sys").string();
  // The first line gives the kind of caller (0 local, 1 serial, 2 telnet), the second the handle
  // and the third the speed. This file ends its lines with CR LF, the next two with LF alone, and
  // both forms have to be read.
  WriteText(File("door32.sys"), "2\r\n9\r\n57600\r\nBBS\r\n1\r\nJane\r\nJ\r\n10\r\n45\r\n1\r\n1\r\n");
  WriteText(File("LOCAL32.SYS"), "0\n0\n0\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n");
  WriteText(File("SERIAL32.SYS"), "1\n6\n2400\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    LineKind kind;
    int descriptor;
    uint16_t speed;
    bool utf8;
  };
  // A descriptor of -1 means that no handle was given. /TELNET= and /STDIO leave the door file's
  // 2400 in force, while DOOR32.SYS brings its own speed, such as 57600 for the telnet caller. The
  // last case puts /LOCKED= before /DOOR32=, so its 19200 cannot win merely by coming later.
  const Case cases[] = {
      {"the door file's COM port", {}, LineKind::Serial, -1, 2400, false},
      {"/TELNET=5", {"/telnet=5"}, LineKind::Telnet, 5, 2400, false},
      {"/STDIO with /UTF8", {"/STDIO", "/utf8"}, LineKind::Standard, -1, 2400, true},
      {"DOOR32.SYS of a telnet caller, found in lower case",
       {"/DOOR32=" + File("DOOR32.SYS").string()}, LineKind::Telnet, 9, 57600, false},
      {"DOOR32.SYS of a local caller", {"/DOOR32=" + File("LOCAL32.SYS").string()}, LineKind::Local, -1,
       0, false},
      {"DOOR32.SYS of a serial caller", {"/DOOR32=" + File("SERIAL32.SYS").string()}, LineKind::Serial,
       6, 2400, false},
      {"the last of them wins", {"/TELNET=5", "/STDIO"}, LineKind::Standard, -1, 2400, false},
      {"/LOCKED= beats DOOR32.SYS's speed", {"/LOCKED=19200", "/DOOR32=" + File("SERIAL32.SYS").string()},
       LineKind::Serial, 6, 19200, false},
  };
  for (const Case& c : cases) {
    game_.door_settings = DoorSettings{};
    game_.args = c.args;
    DoorFile("a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n");
    ReadDoorFile(game_);
    const LineSpec spec = DoorLine(game_.door_settings);
    EXPECT_EQ(spec.Kind, c.kind) << c.what;
    EXPECT_EQ(spec.Descriptor, c.descriptor) << c.what;
    EXPECT_EQ(spec.Speed, c.speed) << c.what;
    EXPECT_EQ(spec.Utf8, c.utf8) << c.what;
  }
  // /LOCAL beats them all.
  game_.door_settings = DoorSettings{};
  // The door file written in the loop is still there and names COM1, so three other sources
  // compete with this switch.
  game_.door_settings.LocalSwitch = true;
  game_.args = {"/TELNET=5", "/DOOR32=" + door32};
  ReadDoorFile(game_);
  EXPECT_EQ(DoorLine(game_.door_settings).Kind, LineKind::Local);
}

TEST_F(DoorOpeningTest, OpenDoorHandsTheSocketToTheLineAndShowsTelnetOnTop) {
  DoorFile("Smith\r\n1\r\n1\r\n25\r\n38400\r\n9\r\n30\r\n");  // COM9 does not count
  game_.args = {"/TELNET=7"};
  ASSERT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), -1);
  ASSERT_EQ(specs_.size(), 1u);
  EXPECT_EQ(specs_[0].Kind, LineKind::Telnet);
  EXPECT_EQ(specs_[0].Descriptor, 7);
  EXPECT_FALSE(game_.door.LocalMode());
  DrawTopStatusLine(game_, "Cinder Thrones Supreme", "v0.0601\xE2", 0x1B, 0x19);
  // A socket is shown without a speed, although the door file gave 38400.
  EXPECT_EQ(console_.RowText(1).substr(0, 11), "TELNET     ");
  game_.exits.RunAll();
}

TEST_F(DoorOpeningTest, LineSwitchesTheDoorCannotUseAreRefusedOnTheLocalScreen) {
  const std::string bad = File("BAD32.SYS").string();
  WriteText(File("BAD32.SYS"), "2\nsock\n57600\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n");
  // Two of the sentences contain a temporary path, whose length differs between machines, so the
  // messages do not wrap at a fixed column.
  const struct {
    std::vector<std::string> args;
    std::string sentence;
  } cases[] = {
      {{"/TELNET=x"}, "The switch /TELNET=x names no socket.  Please check the door set-up."},
      {{"/DOOR32=" + File("NONE.SYS").string()},
       "Can't find " + File("NONE.SYS").string() + ".  Please check the door set-up."},
      {{"/DOOR32=" + bad}, "line 2 of " + bad +
                               " (the comm or socket handle) reads \"sock\", which is not a number.  "
                               "Please check the door set-up."},
  };
  // The text with each run of blanks made one.
  const auto Squeezed = [](const std::string& text) {
    std::string out;
    for (char ch : text)
      if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
    return out;
  };
  for (const auto& c : cases) {
    // The rows are joined below, so remains of the case before must not mix with this message.
    console_.ClrScr();
    // This door file is valid in itself, which leaves the switch as the only ground for a refusal.
    DoorFile("Smith\r\n1\r\n1\r\n25\r\n38400\r\n1\r\n30\r\n");
    game_.door_settings = DoorSettings{};
    game_.args = c.args;
    EXPECT_EQ(ExitCodeOf([&] { OpenDoor(game_); }), 0) << c.sentence;
    std::string shown;
    for (int row = 1; row <= kScreenRows; ++row) shown += console_.RowText(row);
    // Joined rows may carry blanks at a wrap, and the sentences themselves have two blanks after a
    // full stop, so both sides are squeezed before the search.
    EXPECT_NE(Squeezed(shown).find(Squeezed(c.sentence)), std::string::npos) << shown;
    EXPECT_TRUE(specs_.empty());
    EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
  }
}

}  // namespace
}  // namespace cts
