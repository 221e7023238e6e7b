// The treaty and covert help files and the bribery picture that come with
// the game (data/): every section the menus ask for is there, and every line
// fits the caller's screen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "tests/diplomacy_treaty/diplo_fixture.h"

namespace cts::diplo_test {
namespace {

// Read from the source tree, so the tests see the files as they are kept there and not a copy made
// by a fixture.
std::string Shipped(const char* name) {
  return test::ReadText(std::filesystem::path(CTS_SOURCE_DIR) / "data" / name);
}

// The lines of a CR LF file; false when a line ends otherwise.
bool CrLfLines(const std::string& bytes, std::vector<std::string>* lines) {
  // The loop cuts at each CR LF, leaving "from" behind the last one. A lone CR or LF stays inside
  // a line and is found afterwards.
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines->push_back(bytes.substr(from, at - from));
  for (const auto& l : *lines)
    if (l.find_first_of("\r\n") != std::string::npos) return false;
  // Text after the last CR LF fails here: "ab\r\ncd" leaves "from" at 4 with a size of 6. An empty
  // file passes with no lines, so the caller checks for that first.
  return from == bytes.size();
}

// Screen columns: ANSI sequences take none.
size_t Columns(const std::string& line) {
  size_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // Skips to the letter that ends the sequence, and the loop's own step passes it: "\x1b[1mHi"
    // counts 2. An escape without a bracket counts as a column.
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    } else {
      ++n;
    }
  }
  return n;
}

TEST(ShippedDiplomacyFiles, CrLfLinesThatFitTheScreen) {
  for (const char* name : {"CTTREATY.HLP", "CTCOVERT.HLP", "CTBRIBE.DSP"}) {
    const std::string bytes = Shipped(name);
    ASSERT_FALSE(bytes.empty()) << name;
    std::vector<std::string> lines;
    EXPECT_TRUE(CrLfLines(bytes, &lines)) << name;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_LT(Columns(lines[i]), 80u) << name << " " << i + 1;
    // These bytes begin the UTF-8 forms of line and block characters. Columns counts one column a
    // byte, which holds just for single-byte text.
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
    // The section is read from the test's game directory, so the shipped file is copied there
    // first.
    WriteBytes(f.File, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    for (const char* section : f.Sections) {
      g.door.ShowFileSection(File(f.File), section);
      const std::string shown = Sent();
      // More than one line end means that a section has at least two lines.
      EXPECT_GT(econ_test::Count(shown, "\r\n"), 1) << f.File << " " << section;
      // A ^ starts a heading, so one in the output would mean that the display ran on past the
      // section's end.
      EXPECT_EQ(shown.find('^'), std::string::npos) << section << ": one section only";
    }
  }
}

TEST_F(ShippedHelp, TheCovertMenusHelpShowsTheChosenSection) {
  const std::string bytes = Shipped("CTCOVERT.HLP");
  WriteBytes("CTCOVERT.HLP", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  Me().Agents = 1;
  // The question mark asks for help, 3 picks the item Set Up, and 0 leaves the menu.
  keys.Push("?30");
  RunCovertMenu(g);
  EXPECT_NE(Sent().find("Choice> Help Me!\r\nHelp on which item? [1-9] Set Up\r\n SET UP\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace cts::diplo_test
