// The welcome screens, instructions and bulletins that come with the game
// (data/): CP437 bytes, lines that fit the caller's screen, colour codes the
// instructions display understands, and bulletins the menu can find.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "game/files/game_files.h"
#include "game/session/main_menu.h"
#include "tests/session/session_fixture.h"
#include "tests/support/shipped.h"

namespace cts::test {
namespace {

// The columns a line takes on the caller's screen: colour codes of the
// instructions ("^\" and two characters) and ANSI colour sequences take none.
size_t ColumnsWithColourCodes(const std::string& line) {
  size_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "^\\") == 0) {
      i += 3;
    } else if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    } else {
      ++n;
    }
  }
  return n;
}

TEST(ShippedDataFiles, Cp437TextThatFitsTheScreen) {
  for (const char* name : {"CTS.ANS", "CTS.MSG", "CTSINS.TXT", "BULLETIN.LST"}) {
    const std::string bytes = Shipped(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // What an editor working in UTF-8 would write for the box, arrow and
    // square symbols: the game sends bytes as they stand.
    for (const char* utf8 : {"\xE2\x94", "\xE2\x95", "\xE2\x96", "\xC2\xBB", "\xC2\xAB", "\xC2\xB7"})
      EXPECT_EQ(bytes.find(utf8), std::string::npos) << name << " holds UTF-8";
    // Every line end is CR LF; no line wraps on an 80-column screen.
    const std::vector<std::string> lines = CrLfLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find('\n'), std::string::npos) << name << " line " << i + 1;
      EXPECT_LT(ColumnsWithColourCodes(lines[i]), 80u) << name << " line " << i + 1;
    }
  }
}

TEST(ShippedDataFiles, InstructionColourCodesAreWellFormed) {
  const std::string bytes = Shipped("CTSINS.TXT");
  size_t codes = 0;
  for (size_t at = bytes.find("^\\"); at != std::string::npos; at = bytes.find("^\\", at + 2)) {
    ++codes;
    ASSERT_LT(at + 3, bytes.size());
    for (size_t k = at + 2; k <= at + 3; ++k)
      EXPECT_NE(std::string("0123456789ABCDEF").find(bytes[k]), std::string::npos)
          << "code at byte " << at;
  }
  EXPECT_GT(codes, 0u);
  // The text ends in the normal colour.
  EXPECT_EQ(bytes.substr(bytes.rfind("^\\"), 4), "^\\07");
}

TEST(ShippedDataFiles, EveryBulletinCanBeListedAndRead) {
  std::vector<std::string> names;
  bool inside = false;
  for (const std::string& line : CrLfLines(Shipped("BULLETIN.LST"))) {
    if (line == "^END") {
      EXPECT_TRUE(inside) << "an end without a start";
      inside = false;
    } else if (!line.empty() && line[0] == '^') {
      EXPECT_FALSE(inside) << line << " starts inside another bulletin";
      inside = true;
      names.push_back(line.substr(1));
    }
  }
  EXPECT_FALSE(inside) << "the last bulletin has no end";
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) {
    // The menu upper-cases what the caller types, so a name in lower case
    // could never be found.
    for (char c : name) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << name;
  }
}

using ShippedBulletinsTest = SessionTest;

TEST_F(ShippedBulletinsTest, TheMenuListsAndShowsThem) {
  std::filesystem::copy_file(ShippedFile("BULLETIN.LST"), File("BULLETIN.LST"));
  keys_.Remote("rules\r\r");
  ShowBulletins(g());
  const std::string out = Sent();
  EXPECT_NE(out.find(Divider(17) + "WELCOME\r\nRULES\r\n" + Divider(17)), std::string::npos) << out;
  EXPECT_NE(out.find("= Done: rules\r\nHouse rules of this BBS\r\n"), std::string::npos) << out;
}

// A returning caller's entry on the first call of a day: the welcome screen,
// the maintenance notice and the main menu fit a 24-line screen together, so
// the welcome's title is still there when the menu asks.
using ShippedWelcomeTest = SessionTest;

TEST_F(ShippedWelcomeTest, TheWelcomeAndTheMenuFitTwentyFourLines) {
  for (const bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "CTS.ANS" : "CTS.MSG");
    std::filesystem::copy_file(ShippedFile(ansi ? "CTS.ANS" : "CTS.MSG"),
                               File(ansi ? "CTS.ANS" : "CTS.MSG"),
                               std::filesystem::copy_options::overwrite_existing);
    g().door_settings.AnsiEnabled = ansi;
    g().door.AssignDoor(1, 2400);  // the last call's exit closed the door
    g().door.OpenForOutput();
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    e.LastPlayDay = g().Today - 1;
    g().rec.Data.LastMaintenanceDay = g().Today - 1;
    SaveGameFiles(g());
    Sent();
    keys_.Idle(20000);  // the caller waits for the menu before typing
    keys_.Remote("0");
    try {
      RunMainMenu(g());
    } catch (const ProgramExit& x) {
      FAIL() << x.code << " " << x.fault << Sent();
    }
    const std::string out = Sent();
    const size_t cleared = out.find(ansi ? "\x1b[2J" : "\x0c");
    const size_t prompt = out.find("Enter Choice [");
    ASSERT_NE(cleared, std::string::npos);
    ASSERT_NE(prompt, std::string::npos);
    ASSERT_NE(out.find("Running Daily Maintainance"), std::string::npos);
    size_t line_ends = 0;
    for (size_t at = out.find("\r\n", cleared); at < prompt; at = out.find("\r\n", at + 2)) ++line_ends;
    EXPECT_LE(line_ends, 23u) << "the prompt is on line " << line_ends + 1;
  }
}

}  // namespace
}  // namespace cts::test
