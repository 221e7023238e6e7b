// The treaty and covert help files and the bribery picture that come with
// the game (data/): every section the menus ask for is there, and every line
// fits the caller's screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/diplomacy/diplo_fixture.h"
#include "tests/support/shipped.h"

namespace cts::diplo_test {
namespace {

using test::Columns;
using test::CrLfLines;
using test::Shipped;

TEST(ShippedDiplomacyFiles, CrLfLinesThatFitTheScreen) {
  for (const char* name : {"CTTREATY.HLP", "CTCOVERT.HLP", "CTBRIBE.DSP"}) {
    const std::string bytes = Shipped(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // Every line ends CR LF, the last one too.
    EXPECT_TRUE(bytes.ends_with("\r\n")) << name;
    // A CR or LF still inside a line after the split is a stray one, not half of a CR LF pair.
    const std::vector<std::string> lines = CrLfLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos) << name << " " << i + 1;
      // At most 79 columns pass; a line of exactly 80 already fails.
      EXPECT_LT(Columns(lines[i]), 80u) << name << " " << i + 1;
    }
    // These two-byte prefixes begin the UTF-8 forms of U+2500 to U+25BF, the box-drawing and block
    // characters, so a file saved again as UTF-8 is caught by its frames.
    for (const char* utf8 : {"\xE2\x94", "\xE2\x95", "\xE2\x96"})
      EXPECT_EQ(bytes.find(utf8), std::string::npos) << name << " holds UTF-8";
  }
}

using ShippedHelp = DiploTest;

TEST_F(ShippedHelp, EverySectionTheMenusAskForIsThere) {
  const struct {
    const char* File;
    std::vector<const char*> Sections;
  } files[] = {
      {"CTTREATY.HLP",
       {"PEACETREATY", "TRADEAGREEMENT", "DEFENSEAGREEMENT", "PROTECTIVEALLIANCE", "SOLDIERALLIANCE",
        "TANKDEFENSE", "FULLDEFENSE", "BREAKPACT", "VIEWTREATIES"}},
      {"CTCOVERT.HLP",
       {"SPY", "REVOLTS", "SETUP", "DISSENSIONS", "DEMORALIZE", "SPYRELATIONS", "BOMBING",
        "BRIBERY", "EXPOSE"}},
  };
  for (const auto& f : files) {
    const std::string bytes = Shipped(f.File);
    // The door reads from the temporary game directory, so the shipped file is copied there first.
    WriteBytes(f.File, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    for (const char* section : f.Sections) {
      g.door.ShowFileSection(File(f.File), section);
      const std::string shown = Sent();
      // At least two line ends are needed, so a section that shows a single line fails.
      EXPECT_GT(econ_test::Count(shown, "\r\n"), 1) << f.File << " " << section;
      // A caret on screen would mean that a section marker was printed and the text ran past its
      // own section.
      EXPECT_EQ(shown.find('^'), std::string::npos) << section << ": one section only";
    }
  }
}

TEST_F(ShippedHelp, TheCovertMenusHelpShowsTheChosenSection) {
  const std::string bytes = Shipped("CTCOVERT.HLP");
  WriteBytes("CTCOVERT.HLP", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  Me().Agents = 1;
  // The key ? opens the help, 3 picks Set Up, and 0 is left for the menu itself.
  keys.Push("?30");
  RunCovertMenu(g);
  EXPECT_NE(Sent().find("Choice> Help Me!\r\nHelp on which item? [1-9] Set Up\r\n SET UP\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace cts::diplo_test
