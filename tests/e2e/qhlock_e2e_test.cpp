// QHLOCK run on real door files, as the door batch file runs it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// Runs QHLOCK once per table row, each time in a fresh directory, then compares the exit code,
// DOORFILE.QH and the screen with what the row expects. A row holds the door file before and after
// the run, so one loop covers rewritten, untouched and absent files.
struct Case {
  const char* what;
  std::string before;  // empty: no door file
  std::vector<std::string> args;
  // Refused rates and a missing door file still end with 0; only the row with a word in a number
  // line expects 106.
  int code;
  // Not compared when before is empty; the loop then checks that no file appeared.
  std::string after;
  std::vector<std::string> screen;  // lines the status must show
};

TEST(QhlockE2e, RewritesTheBaudLine) {
  // Every line but the baud rate's new value tests trimming: "-1 " becomes "-1", while the name
  // keeps its two trailing blanks. With no parameter the blanks must all survive, which shows the
  // file was not rewritten.
  const std::string echo_lines = "SMITH  \r\n1 \r\n-1 \r\n25 \r\n2400 \r\n1 \r\n30 \r\n";
  const Case cases[] = {
      {"the locked rate replaces line 5", "John Smith\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n45\r\n", {"38400"}, 0,
       "John Smith\r\n1\r\n1\r\n25\r\n38400\r\n1\r\n45\r\n", {" > Locked baud rate to:  38400"}},
      {"ECHO lines lose their trailing blanks", echo_lines, {"19200"}, 0,
       "SMITH  \r\n1\r\n-1\r\n25\r\n19200\r\n1\r\n30\r\n", {" > Locked baud rate to:  19200"}},
      {"a rate below 300 keeps the old one", echo_lines, {"110"}, 0,
       "SMITH  \r\n1\r\n-1\r\n25\r\n2400\r\n1\r\n30\r\n", {" > Locked baud rate to:  2400"}},
      {"a word is an invalid parameter", echo_lines, {"ABC"}, 0,
       "SMITH  \r\n1\r\n-1\r\n25\r\n2400\r\n1\r\n30\r\n",
       {" \u25A0 Invalid Parameter:  ABC", "   parameter should be baud rate with which to lock QHE.",
        " > Locked baud rate to:  2400"}},
      {"above 65535 is refused", echo_lines, {"115200"}, 0, "SMITH  \r\n1\r\n-1\r\n25\r\n2400\r\n1\r\n30\r\n",
       {" \u25A0 Invalid Parameter:  115200", " > Locked baud rate to:  2400"}},
      {"no parameter: nothing written", echo_lines, {}, 0, echo_lines,
       {" \u25A0 Warning:  no parameter on command line.", "   See QHLOCK.DOC for more information."}},
      {"no door file", "", {"19200"}, 0, "", {" \u25A0 Error:  \"DOORFILE.QH\" not found"}},
      {"a word in a number line", "A\r\n1\r\nX\r\n25\r\n2400\r\n1\r\n30\r\n", {"19200"}, 106,
       "A\r\n1\r\nX\r\n25\r\n2400\r\n1\r\n30\r\n", {" \u25A0 Error:  line 3 of \"DOORFILE.QH\" is not a number:  X"}},
  };
  for (const Case& c : cases) {
    TempDir dir("qhlock");
    if (!c.before.empty()) WriteText(dir / "DOORFILE.QH", c.before);
    std::string screen;
    EXPECT_EQ(RunToEnd({"QHLOCK", c.args, dir.Path(), ""}, &screen), c.code) << c.what;
    if (c.before.empty()) {
      EXPECT_FALSE(fs::exists(dir / "DOORFILE.QH")) << c.what;
    } else {
      EXPECT_EQ(ReadText(dir / "DOORFILE.QH"), c.after) << c.what;
    }
    // The frame above and below the messages.
    EXPECT_NE(screen.find("[QHLOCK 1.0]"), std::string::npos) << c.what << "\n" << screen;
    for (const std::string& line : c.screen) {
      // The added line end rejects extra text after the expected words, so 2400 cannot match
      // 24000.
      EXPECT_NE(screen.find(line + "\n"), std::string::npos) << c.what << ": " << line << "\n" << screen;
    }
  }
}

}  // namespace
}  // namespace cts::e2e
