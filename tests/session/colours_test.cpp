// The colours of the session's screens as a caller with ANSI graphics gets
// them. Every colour sequence is read back into the PC colour it sets and
// shown as "<n>", so that the expected texts read like the screens' recipes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/session/joining.h"
#include "game/session/main_menu.h"
#include "game/screens/status.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

// The PC colour of an ANSI colour digit.
int PcColour(char ansi_digit) {
  // ANSI and PC colours swap the red and blue bits: ANSI 4 (blue) gives 1, ANSI 1 (red) gives 4.
  // The digit indexes the table directly, so it must be 0 to 7.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi_digit - '0'];
}

// Colour sequences (ESC [ ... m) become "<foreground>"; other bytes stay.
std::string ColourTokens(const std::string& bytes) {
  std::string out;
  // Colour and brightness carry over from one sequence to the next, since a sequence may set only
  // one of them. Each call starts again from plain 7.
  int fg = 7;
  bool bright = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    size_t end = i + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
      ++end;
    // Anything but a complete colour sequence loses nothing: this byte is copied and the scan goes
    // on at the next one, so a cursor or clear-screen sequence shows up as it was sent.
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[' || end >= bytes.size() ||
        bytes[end] != 'm') {
      out += bytes[i];
      continue;
    }
    // The added semicolon ends the last parameter like the others. "0;40;34" is read as a reset, a
    // background that is passed over, and blue, giving <1>.
    std::string params = bytes.substr(i + 2, end - i - 2) + ";";
    for (size_t from = 0, at; (at = params.find(';', from)) != std::string::npos; from = at + 1) {
      std::string p = params.substr(from, at - from);
      if (p == "0") {
        fg = 7;
        bright = false;
      } else if (p == "1") {
        bright = true;
      } else if (p.size() == 2 && p[0] == '3') {
        fg = PcColour(p[1]);
      }
    }
    // Bright adds 8, so "1;37" gives <15>. Every sequence leaves a token even when the colour
    // stays the same, so the expected texts also pin down redundant colour changes.
    out += "<" + std::to_string(fg + (bright ? 8 : 0)) + ">";
    // Stops on the 'm'; the loop's own step then moves past it.
    i = end;
  }
  return out;
}

class ColoursTest : public SessionTest {
 protected:
  ColoursTest() { g().door_settings.AnsiEnabled = true; }
  // Sent() hands over only what was sent since the last call, so each screen can be checked on its
  // own.
  std::string Screen() { return ColourTokens(Sent()); }
  static std::string Divider24() { return "<1>" + Divider(24) + "<7>"; }
};

TEST_F(ColoursTest, MainMenu) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.LastPlayDay = g().Today;
  SaveGameFiles(g());
  keys_.Idle(200);
  keys_.Remote("0");
  RunMainMenu(g());
  std::string menu;
  // The first character is the key and the rest follows the second <1>: the first entry becomes
  // "<1>(<15>1<1>) <15>Play Game<7>".
  for (const char* line : {"1) <15>Play Game", "2) <15>See Status", "3) <15>See Scores",
                           "4) <15>See Today's News", "5) <15>See Yesterday's News",
                           "6) <15>Read Messages", "7) <15>Send Messages", "8) <15>Game Bulletins",
                           "0) <15>Quit Game"})
    menu += "<1>(<15>" + std::string(1, line[0]) + "<1>" + (line + 1) + "<7>\r\n";
  const std::string s = Screen();
  EXPECT_NE(s.find("\r\n<15>Cinder Thrones Supreme<7>\r\n"
                   "Game started <11>12<7>-<11>1<7>-<11>2026<7>\r\n" +
                   Divider24() + menu + Divider24() +
                   "Enter Choice [<11>1<7>]<11>\xAF<9>\xAF<1>\xAF<15><7>Quit Game\r\n"),
            std::string::npos)
      << s;
}

TEST_F(ColoursTest, StatusHeaderAndScoreRow) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.Score = 12;
  g().CurrentLetter = 'A';
  ShowStatus(g(), 'A', true);
  std::string s = Screen();
  // Position 0 means the screen must begin with this text, with nothing sent before the divider.
  EXPECT_EQ(s.find("<1>" + Divider(70) + "<7><11>-*<15>Avalon<11>*-<7>\r\nTurns: <11>5<7>\r\n"
                   "Score: <11>12<7>\r\n"),
            0u)
      << s;
  EXPECT_NE(s.find("Military: [<11>50<7> Soldiers] [<11>2<7> Commanders] \r\n"
                   "          [<11>100<7>% Morale]\r\n"),
            std::string::npos)
      << s;

  ShowScores(g(), true);
  // The status screen was already taken above, so the score list starts at position 0 here.
  s = Screen();
  EXPECT_EQ(s.find("<15>\r\n<4>-*<15>Cinder Thrones Supreme<4>*-\r\n\r\n"
                   "<15>Id   Empire Name                          Territory     Score    Net Worth\r\n"
                   "<6>" + Divider(75) + "<7>"
                   "<6>(<15>A<6>)  <7>Avalon                                  <14>     2<15>        12"
                   "<4>         206\r\n"
                   "<6>" + Divider(75) + "<7>"),
            0u)
      << s;
}

TEST_F(ColoursTest, FoundingPromptsAndTargetPrompt) {
  keys_.Remote("Avalon\r\r\r");
  FindOrFoundEmpire(g());
  std::string s = Screen();
  EXPECT_NE(s.find("Welcome to <11>Cinder Thrones Supreme<7>!\r\n"
                   "Name your Dominion, <14>JOHN SMITH<7>: <15>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Name Your Empire <14>Avalon<7>?"), std::string::npos) << s;

  // A bare Return picks no target, which the prompt echoes as "None".
  keys_.Remote("\r");
  ChooseTarget(g(), true, ' ');
  s = Screen();
  // Compares the whole output, so a stray byte or an extra colour change anywhere in the prompt
  // fails the test.
  EXPECT_EQ(s, "<7>Choose a Target <4>[<14>A<7>-<14>Y<7>,<14>?<7>=List<4> RETURN to Abort] <15>"
               "<7><14>None\r\n<7>");
}

}  // namespace
}  // namespace cts::test
