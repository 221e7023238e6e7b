// The game program run as a BBS runs it: a game directory of its own, the
// caller on a pseudo-terminal as COM1, the test playing the caller.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/files/game_files.h"
#include "game/files/node_lock.h"
#include "platform/clock.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// These two lines sit between the time line and the holder's name in the lock file that Lock
// writes, so the name is the fourth line, with a CR LF on both sides of it. The tests search for
// the name with both line ends, so a longer name that merely contains it does not match.
const char* const kLockText =
    "If this file exists, then this game thinks that it is running somewhere.\r\n"
    "(On another node)  If not, please delete this file!\r\n";

// Every LF the caller receives comes right after a CR.
bool OnlyCrLfNewLines(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The test for index 0 must come before the look at the previous byte, or that look would
    // start before the string. An LF that opens the text counts as a bare one: "a\r\n" passes,
    // "\n" and "a\n" do not.
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

// The day number of now, as the program takes it at its start.
double Now() {
  // The result counts in days, so the tests take off minutes as fractions of 1440, the minutes in
  // a day.
  SystemClock clock;
  return DayNumber(ReadClock(clock));
}

// Each test gets its own game directory with a freshly reset game in it. The reset writes no door
// file, so a test that needs one writes it before it starts the program.
class DoorE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh game, made by the reset job with every default answer.
    std::string screen;
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
    // half-made game.
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    ASSERT_TRUE(fs::exists(game_ / "GAMEDATA.CT")) << screen;
  }

  void DoorFile(std::string_view name, int graphics, int baud, int port, int minutes) {
    WriteDoorFile(game_.Path(), name, graphics, baud, port, minutes);
  }
  // The arguments replace those that ModemCall set. Tests declare the modem before the Running
  // object, so the modem is destroyed after it and outlasts the program's run.
  ProgramRun Caller(const CallerModem& modem, std::vector<std::string> args = {}) {
    ProgramRun run = ModemCall(game_.Path(), modem);
    run.args = std::move(args);
    return run;
  }
  // Plants a lock as if another node held it. The start time is a day number like the one from
  // Now, which lets a test choose the lock's age.
  void Lock(double started, std::string_view holder) {
    WriteText(game_ / "INUSE.FLG", FormatLockTime(started) + "\r\n" + kLockText + std::string(holder) + "\r\n");
  }
  std::string LockFile() { return ReadText(game_ / "INUSE.FLG"); }

  TempDir game_{"game"};
};

TEST_F(DoorE2eTest, PlainTextCallerIsAskedAboutAnsiAndHangsUp) {
  // Graphics 0 in the door file is what brings up the ANSI question; with 1 the program goes
  // straight to Special Effects.
  DoorFile("John Smith", 0, 2400, 1, 30);
  CallerModem modem;
  Running cts(Caller(modem));
  ASSERT_TRUE(modem.WaitFor("Do you want ANSI Graphics? (Y/n) ")) << modem.Received() << cts.Screen();
  // The door file says "John Smith", but the lock holds the name in capitals.
  EXPECT_NE(LockFile().find("\r\nJOHN SMITH\r\n"), std::string::npos) << "the lock is held";
  modem.Type("n");
  ASSERT_TRUE(modem.WaitFor("No\r\n"));
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects? (Y/n) "));
  // Enter alone takes the capital letter of (Y/n), so the program must echo Yes.
  modem.Type("\r");
  ASSERT_TRUE(modem.WaitFor("Yes\r\n"));
  modem.Drain(Seconds(0.5));

  modem.HangUp();
  std::optional<int> code = cts.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << "the program keeps running after the hang-up";
  // A session cut off by a hang-up or a signal ends with 1, while a caller refused by the node
  // lock gets 0.
  EXPECT_EQ(*code, 1);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));

  const std::string& sent = modem.Received();
  EXPECT_TRUE(OnlyCrLfNewLines(sent)) << sent;
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "no ANSI sequence to a plain-text caller";
  const std::string screen = cts.Screen();
  EXPECT_NE(screen.find("COM1:  2400"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cinder Thrones Supreme"), std::string::npos) << screen;
  EXPECT_NE(screen.find("5 MIN TIMEOUT"), std::string::npos) << screen;
}

TEST_F(DoorE2eTest, AnsiCallerIsOnlyAskedAboutSpecialEffects) {
  DoorFile("Ann", 1, 19200, 1, 0);
  CallerModem modem;
  // The switch overrides the door file's 19200, and the status line checked at the end must show
  // 38400.
  Running cts(Caller(modem, {"/LOCKED=38400"}));
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects?")) << modem.Received() << cts.Screen();
  EXPECT_EQ(modem.Received().find("ANSI Graphics"), std::string::npos);
  modem.Type("N");
  ASSERT_TRUE(modem.WaitFor("No\r\n"));
  modem.Drain(Seconds(0.5));
  modem.HangUp();
  EXPECT_EQ(cts.Wait(), 1);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
  EXPECT_TRUE(OnlyCrLfNewLines(modem.Received()));
  EXPECT_NE(cts.Screen().find("COM1: 38400"), std::string::npos) << cts.Screen();
}

TEST_F(DoorE2eTest, SecondCallerOnAnotherNodeIsRefused) {
  DoorFile("First Caller", 0, 2400, 1, 30);
  CallerModem first_modem;
  Running first(Caller(first_modem));
  ASSERT_TRUE(first_modem.WaitFor("Do you want ANSI Graphics?")) << first.Screen();
  // Copied while the first caller is still in the game, to show later that the refused caller
  // changed not a byte of it.
  const std::string lock = LockFile();

  // The second node's batch file writes its own door file in the same game.
  DoorFile("Second Caller", 0, 2400, 1, 30);
  CallerModem second_modem;
  Running second(Caller(second_modem));
  // Taken just after the launch, so the measured time covers the program's start as well as its
  // pause after the refusal.
  const auto refused_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(second_modem.WaitFor(std::string(kNodeLockRefusal) + "\r\n"))
      << second_modem.Received() << second.Screen();
  // The caller has a few seconds to read it, whatever keys come.
  second_modem.Type("\r\r");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - refused_at, std::chrono::seconds(4));
  // Equality, not a search: the refused caller gets no question and no echo of the two keys typed.
  EXPECT_EQ(second_modem.Received(), std::string(kNodeLockRefusal) + "\r\n");
  EXPECT_EQ(LockFile(), lock) << "the first caller's lock stays";
  EXPECT_TRUE(first.Alive());

  first_modem.HangUp();
  EXPECT_EQ(first.Wait(), 1);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

TEST_F(DoorE2eTest, LockOlderThanAnHourIsTakenOver) {
  // 61 minutes is 61/1440, about 0.0424 of a day, just past the hour after which a lock no longer
  // counts.
  Lock(Now() - 61.0 / 1440.0, "JONES");
  DoorFile("Smith", 0, 2400, 1, 30);
  CallerModem modem;
  Running cts(Caller(modem));
  ASSERT_TRUE(modem.WaitFor("Do you want ANSI Graphics?")) << modem.Received() << cts.Screen();
  EXPECT_NE(LockFile().find("\r\nSMITH\r\n"), std::string::npos);
  modem.HangUp();
  EXPECT_EQ(cts.Wait(), 1);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

TEST_F(DoorE2eTest, RecentLockOfAnotherCallerIsRespected) {
  // Half an hour, 30/1440 of a day, is well inside the hour, so this lock must still keep the
  // caller out.
  Lock(Now() - 30.0 / 1440.0, "JONES");
  const std::string lock = LockFile();
  DoorFile("Smith", 1, 2400, 1, 30);
  CallerModem modem;
  Running cts(Caller(modem));
  ASSERT_TRUE(modem.WaitFor(kNodeLockRefusal)) << modem.Received() << cts.Screen();
  EXPECT_EQ(cts.Wait(), 0);
  EXPECT_EQ(LockFile(), lock);
}

TEST_F(DoorE2eTest, StoppedBySignalLikeAHangUp) {
  for (int sig : {SIGTERM, SIGHUP}) {
    DoorFile("Smith", 1, 2400, 1, 30);
    CallerModem modem;
    Running cts(Caller(modem));
    ASSERT_TRUE(modem.WaitFor("Do you want Special Effects?")) << modem.Received() << cts.Screen();
    // Without this check, the lock's absence after the signal would prove nothing about its
    // removal.
    ASSERT_TRUE(fs::exists(game_ / "INUSE.FLG"));
    cts.Signal(sig);
    EXPECT_EQ(cts.Wait(), 1) << sig;
    EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG")) << sig;
  }
}

TEST_F(DoorE2eTest, LocalSwitchPlaysAtTheConsoleWhateverPortTheDoorFileNames) {
  DoorFile("Sysop", 1, 2400, 2, 30);  // COM2 has no device here
  // If the program tried COM2 despite the switch, this path would make it report "Cannot open",
  // which the test rules out below.
  ProgramRun run{"CTS", {"/local"}, game_.Path(), "n", {"CTS_COM2=/nonexistent/tty"}};
  run.keyboard_stays_open = true;  // the sysop is there, not typing
  Running cts(run);
  // The lock is taken once the door is open; a loaded machine may need a while.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The wait ends when the lock appears, the program exits or 20 seconds pass; the check after the
  // loop tells success from the other two.
  while (!fs::exists(game_ / "INUSE.FLG") && cts.Alive() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(fs::exists(game_ / "INUSE.FLG"));
  // Time for the piped answer and the status lines.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  cts.Signal(SIGTERM);
  EXPECT_EQ(cts.Wait(), 1);
  const std::string screen = cts.Screen();
  // Searching backwards from position 0 can match only at the start, so LOCAL must be the very
  // first text on the screen.
  EXPECT_EQ(screen.rfind("LOCAL      ", 0), 0u) << screen;
  EXPECT_NE(screen.find(" SYSOP               \u2502 UNKNOWN \u2502"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Cannot open"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

TEST_F(DoorE2eTest, DoorFilesTheDoorCannotUse) {
  struct Case {
    const char* what;
    std::string door_file;  // empty: none
    std::vector<std::string> env;
    int code;
    std::string screen;
  };
  // In these door files the fifth line is the speed and the sixth the port. Only the speed that is
  // not a number ends with 106; the other cases exit with 0 and a message.
  const Case cases[] = {
      {"no door file", "", {}, 0, "Can't find DOORFILE.QH.  Please run QHDOOR."},
      {"a word in the baud line", "A\r\n1\r\n1\r\n25\r\nFAST\r\n1\r\n30\r\n", {}, 106, ""},
      {"port 5", "A\r\n1\r\n1\r\n25\r\n2400\r\n5\r\n30\r\n", {}, 0, "COM5"},
      {"speed 0 on a port", "A\r\n1\r\n1\r\n25\r\n0\r\n1\r\n30\r\n", {}, 0, "speed of 0 for COM1"},
      {"a device that cannot be opened", "A\r\n1\r\n1\r\n25\r\n2400\r\n2\r\n30\r\n",
       {"CTS_COM2=/nonexistent/tty"}, 0, "Cannot open COM2"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's door file, so that a case without one really runs without one.
    fs::remove(game_ / "DOORFILE.QH");
    if (!c.door_file.empty()) WriteText(game_ / "DOORFILE.QH", c.door_file);
    std::string screen;
    EXPECT_EQ(RunToEnd({"CTS", {}, game_.Path(), "", c.env}, &screen), c.code) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.screen), std::string::npos) << c.what << "\n" << screen;
    EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG")) << c.what;
  }
}

// A door file that is a named pipe nobody writes to is not waited for: the
// game says it cannot find it, as for no door file at all.
TEST_F(DoorE2eTest, DoorFileThatIsAPipeIsNotWaitedFor) {
  // The pipe cannot be created while something else has that name.
  fs::remove(game_ / "DOORFILE.QH");
  ASSERT_EQ(mkfifo((game_ / "DOORFILE.QH").c_str(), 0600), 0);
  std::string screen;
  // A plain open for reading blocks on a pipe without a writer, so the ten-second limit turns such
  // a wait into a failure.
  EXPECT_EQ(RunToEnd({"CTS", {}, game_.Path(), ""}, &screen, Seconds(10)), 0) << screen;
  EXPECT_NE(screen.find("Can't find DOORFILE.QH.  Please run QHDOOR."), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

TEST(GameProgramE2e, NoGameYet) {
  TempDir game("nogame");
  // The door file is complete, so the missing game data is what stops the program.
  WriteText(game / "DOORFILE.QH", "A\r\n1\r\n1\r\n25\r\n2400\r\n0\r\n30\r\n");
  std::string screen;
  EXPECT_EQ(RunToEnd({"CTS", {}, game.Path(), ""}, &screen), 0);
  EXPECT_NE(screen.find("One of your Datafiles is missing!!"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(game / "INUSE.FLG"));
}

TEST(GameProgramE2e, ResetJobWritesAFreshGame) {
  TempDir game("reset");
  std::string screen;
  ASSERT_EQ(RunToEnd({"CTS", {"reset"}, game.Path(), std::string(40, '\r')}, &screen), 0) << screen;
  // The data files have fixed sizes, so a change in a record's layout shows up here as a different
  // byte count.
  EXPECT_EQ(fs::file_size(game / "EMPIRES.CT"), 37225u);
  EXPECT_EQ(fs::file_size(game / "GAMEDATA.CT"), 813u);
  EXPECT_EQ(fs::file_size(game / "PIRATES.CT"), 819u);
  EXPECT_NE(screen.find("Are you sure you wish to reset the Game?"), std::string::npos) << screen;
}

TEST(GameProgramE2e, PlanetSetupJobWritesAFreshPlanetFile) {
  TempDir game("planetary");
  std::string screen;
  ASSERT_EQ(RunToEnd(DefaultReset(game.Path()), &screen), 0) << screen;
  // With both job words given, PLANETARY wins even though P_SETUP stands before it, so no planet
  // file appears. The second run names the setup job alone, in small letters, and does write it.
  EXPECT_EQ(RunToEnd({"CTS", {"/LOCAL", "P_SETUP", "PLANETARY"}, game.Path(), ""}, &screen), 0);
  EXPECT_EQ(screen.find("Re-Initing Planetary Combat Data Files..."), std::string::npos)
      << "PLANETARY comes first: " << screen;
  EXPECT_FALSE(fs::exists(game / "PLANET.CTS"));
  EXPECT_EQ(RunToEnd({"CTS", {"p_setup"}, game.Path(), ""}, &screen), 0);
  EXPECT_NE(screen.find("Re-Initing Planetary Combat Data Files..."), std::string::npos) << screen;
  // 50 records of 1348 bytes make 67400 bytes.
  EXPECT_EQ(fs::file_size(game / "PLANET.CTS"), 50u * 1348u);
}

}  // namespace
}  // namespace cts::e2e
