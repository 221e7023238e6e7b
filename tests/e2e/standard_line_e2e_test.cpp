// The door with the caller on its own standard input and output, as boards
// that run doors on a pseudo-terminal (and SSH forced commands) start it: the
// caller founds an empire and plays a turn; the sysop's last picture goes to
// a file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "game/records/codec.h"
#include "game/records/records.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {


class StandardLineE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    // The door file names COM1; the standard line takes its place.
    WriteDoorFile(game_.Path(), "Pty Caller", 0, 38400);
  }
  TempDir game_{"stdio"};
};

TEST_F(StandardLineE2eTest, ACallerOnTheProgramsOwnTerminalFoundsAnEmpireAndPlaysATurn) {
  CallerModem terminal;
  const fs::path picture = game_ / "sysop.txt";
  Running cts({"CTS", {"/STDIO", "/SCREENFILE=" + picture.string()}, game_.Path(), "", {},
               terminal.DeviceName()});
  const std::string_view menu_keys[] = {"1", "0"};
  const PlainTurn turn("PTY CALLER", "Ptyland");
  const size_t menus = AnswerPrompts(cts, terminal, turn.Answers(), menu_keys, Seconds(90));
  const std::optional<int> code = cts.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << terminal.Received();
  EXPECT_EQ(*code, 0) << cts.Errors();
  EXPECT_EQ(menus, 2u) << terminal.Received();
  const std::string& seen = terminal.Received();
  EXPECT_NE(seen.find("End of Turn Statistics"), std::string::npos);
  // Only the caller's screen is drawn there: no picture of the sysop's.
  EXPECT_EQ(seen.find("F10=Chat"), std::string::npos);
  EXPECT_EQ(seen.find("STDIO"), std::string::npos);
  EXPECT_EQ(cts.Screen(), "");
  const std::string sysop = ReadText(picture);
  EXPECT_NE(sysop.find("STDIO"), std::string::npos) << sysop;
  EXPECT_NE(sysop.find("F10=Chat"), std::string::npos) << sysop;

  const EmpireRecord e = ReadEmpires(game_.Path())[0];
  EXPECT_EQ(e.EmpireName, "Ptyland");
  EXPECT_EQ(e.PlayerName, "PTY CALLER");
  EXPECT_EQ(e.TurnsLeft, 4);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

// /STDIO followed by another line switch, or with /LOCAL: the switch that
// counts is not /STDIO, so the sysop's screen is drawn on the terminal as
// ever (a refusal of that switch is seen there, and a local game is played
// there).
TEST_F(StandardLineE2eTest, AnotherLineSwitchKeepsTheSysopsScreen) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* shown;
  } cases[] = {
      {{"/STDIO", "/TELNET=x"}, 0, "The switch /TELNET=x names no socket."},
      {{"/STDIO", "/LOCAL"}, 1, "Do you want ANSI Graphics?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string screen;
    EXPECT_EQ(RunToEnd({"CTS", c.args, game_.Path(), ""}, &screen), c.code) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
  }
}

// A UTF-8 terminal: the door's CP437 arrives as UTF-8 (the dividers' box
// characters, the pause's dots and blocks), never as CP437 bytes.
TEST_F(StandardLineE2eTest, AUtf8CallerGetsBoxAndBlockCharactersAsUtf8) {
  WriteDoorFile(game_.Path(), "Pty Caller", 1, 38400);
  CallerModem terminal;
  Running cts({"CTS", {"/STDIO", "/UTF8"}, game_.Path(), "", {}, terminal.DeviceName()});
  ASSERT_TRUE(terminal.WaitFor("Special Effects?", Seconds(20))) << terminal.Received();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor("Name your Dominion", Seconds(20))) << terminal.Received();
  terminal.Type("Utfland\r");
  ASSERT_TRUE(terminal.WaitFor("Name Your Empire", Seconds(20))) << terminal.Received();
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor("Instructions?", Seconds(20))) << terminal.Received();
  terminal.Type("n");
  ASSERT_TRUE(terminal.WaitFor("Enter Choice [", Seconds(20))) << terminal.Received();
  terminal.Type("0");
  const std::optional<int> code = cts.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << terminal.Received();
  EXPECT_EQ(*code, 0);
  const std::string& seen = terminal.Received();
  for (const char* utf8 : {"\u2500", "\u2550", "\u2502"})  // light and double horizontals, light vertical (spinner, dividers)
    EXPECT_NE(seen.find(utf8), std::string::npos) << utf8;
  for (unsigned char cp437 : {0xC4, 0xCD, 0xB3, 0xFA, 0xFE}) {
    // No CP437 byte that is not part of a UTF-8 character.
    for (size_t at = seen.find(static_cast<char>(cp437)); at != std::string::npos;
         at = seen.find(static_cast<char>(cp437), at + 1))
      EXPECT_TRUE(at > 0 && (static_cast<unsigned char>(seen[at - 1]) & 0x80)) << int{cp437} << " at " << at;
  }
}

}  // namespace
}  // namespace cts::e2e
