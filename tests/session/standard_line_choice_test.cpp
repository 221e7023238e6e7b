// The start of CTS leaves the sysop's screen off its terminal only when the
// caller is on that terminal: when /STDIO is the line switch that counts.
// Another line switch after it, or /LOCAL, keeps the sysop's screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/door_opening.h"
#include "game/session/program_entry.h"
#include "tests/support/game_dir_fixture.h"

namespace cts::test {
namespace {

using StandardLineChoiceTest = GameDirTest;

TEST_F(StandardLineChoiceTest, OnlyAStdioThatCountsTakesTheTerminal) {
  WriteText(Path("DOORFILE.QH"), "a\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n");
  WriteText(Path("DOOR32.SYS"), "2\r\n9\r\n57600\r\nBBS\r\n1\r\nJane\r\nJ\r\n10\r\n45\r\n1\r\n");
  const std::string door32 = "/DOOR32=" + Path("DOOR32.SYS").string();
  const struct {
    std::vector<std::string> args;
    bool standard;
  } cases[] = {
      {{}, false},
      {{"/STDIO"}, true},
      {{"/stdio", "/UTF8"}, true},
      {{"/TELNET=5", "/STDIO"}, true},
      {{door32, "/Stdio", "/SCREENFILE=x"}, true},
      {{"/STDIO", "/TELNET=5"}, false},
      {{"/STDIO", door32}, false},
      {{"/STDIO", "/LOCAL"}, false},
      {{"/local", "/STDIO"}, false},
      {{"/STDIO", "/LOCALLY"}, false},  // a word counts by its beginning
      {{"/STDIOX"}, false},
      {{"/STDIO", "/LOCKED=2400"}, true},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    SCOPED_TRACE(what);
    EXPECT_EQ(StandardLineChosen(c.args), c.standard);
    // The line the door then opens agrees.
    game_.door_settings = DoorSettings{};
    game_.args = c.args;
    // As the command line's dispatch sets it.
    game_.door_settings.LocalSwitch = CommandWordPresent(game_, "/LOCAL");
    ReadDoorFile(game_);
    EXPECT_EQ(DoorLine(game_.door_settings).Kind == LineKind::Standard, c.standard);
  }
}

}  // namespace
}  // namespace cts::test
