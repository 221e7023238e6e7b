/*
 * Runs the utility inside the test process against a DOORFILE.QH in a scratch directory and
 * compares the exit code, the bytes left in the file and the text and colours on the console. A
 * test writes the file, calls Run and then looks at the file and the screen. Tests that run
 * several cases replace the console between them, so rows left by one case cannot pass for output
 * of the next. The last test needs no file: it turns console rows into UTF-8 text.
 */
#include "baudlock/qhlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cts {
namespace {

namespace fs = std::filesystem;

class QhlockTest : public ::testing::Test {
 protected:
  // The process id and the test name keep the directories of tests running side by side apart.
  // Anything left under the same name is deleted first, so a test starts without a door file.
  QhlockTest()
      : dir_(fs::temp_directory_path() /
             ("cts_qhlock_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~QhlockTest() override {
    // The error_code overload does not throw on a failed delete; an exception leaving a destructor
    // would end the whole test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode keeps each CR LF as given. The stream closes on return, so the bytes are in the
  // file before Run reads it.
  void Write(std::string_view bytes) {
    std::ofstream out(dir_ / "DOORFILE.QH", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Gives an empty string when the file cannot be opened.
  std::string Read() const {
    std::ifstream in(dir_ / "DOORFILE.QH", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int Run(std::vector<std::string> args) { return RunQhlock(console_, dir_, args); }
  // Rows count from 1. For a blank row find_last_not_of returns npos, npos + 1 wraps to 0 and the
  // result is empty, which the checks for an unused row rely on.
  std::string Row(int row) const {
    std::string t = console_.RowText(row);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }

  fs::path dir_;
  LocalConsole console_;
};

const std::string kRule(80, '\xC4');

TEST_F(QhlockTest, LocksTheRateAndKeepsEveryOtherLine) {
  Write("John Smith\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n45\r\n");
  EXPECT_EQ(Run({"38400"}), 0);
  EXPECT_EQ(Read(), "John Smith\r\n1\r\n1\r\n25\r\n38400\r\n1\r\n45\r\n");
  // 65 + 12 + 3 fills the 80 columns, which puts the brackets in columns 66 and 77 and the title
  // between them in 67 to 76.
  EXPECT_EQ(Row(1), std::string(65, '\xC4') + "[QHLOCK 1.0]\xC4\xC4\xC4");
  EXPECT_EQ(Row(2), " > Locked baud rate to:  38400");
  EXPECT_EQ(Row(3), kRule);
}

TEST_F(QhlockTest, ScreenFrameColours) {
  Write("A\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n45\r\n");
  Run({"19200"});
  // The low four bits of an attribute are the foreground, the next three the background: 25 is
  // 0x19, bright blue on blue.
  EXPECT_EQ(console_.At(1, 1).attr, 25);
  EXPECT_EQ(console_.At(65, 1).attr, 25);
  EXPECT_EQ(console_.At(66, 1).attr, 19);   // [
  EXPECT_EQ(console_.At(67, 1).attr, 31);   // QHLOCK 1.0
  EXPECT_EQ(console_.At(76, 1).attr, 31);
  EXPECT_EQ(console_.At(77, 1).attr, 19);   // ]
  EXPECT_EQ(console_.At(78, 1).attr, 25);
  EXPECT_EQ(console_.At(80, 1).attr, 25);
  EXPECT_EQ(console_.At(2, 2).attr, 23);    // the message
  EXPECT_EQ(console_.At(1, 3).attr, 25);    // the closing rule
  EXPECT_EQ(console_.At(1, 4).attr, 7);
}

TEST_F(QhlockTest, EdgeCasesOfTheParameter) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string after;
    std::vector<std::string> rows;  // rows 2.. of the screen
  };
  const std::string before = "SMITH  \r\n1 \r\n-1 \r\n25 \r\n2400 \r\n1 \r\n30 \r\n";
  // The numbers lose their trailing blanks while the name keeps its own, which shows that the file
  // is written anew even when the parameter is refused.
  const std::string same = "SMITH  \r\n1\r\n-1\r\n25\r\n2400\r\n1\r\n30\r\n";
  const Case cases[] = {
      {"below 300: the old rate stays, without a word", {"110"}, same,
       {" > Locked baud rate to:  2400", kRule}},
      {"300 is a rate", {"300"}, "SMITH  \r\n1\r\n-1\r\n25\r\n300\r\n1\r\n30\r\n",
       {" > Locked baud rate to:  300", kRule}},
      {"negative: below 300", {"-19200"}, same, {" > Locked baud rate to:  2400", kRule}},
      {"not a number", {"ABC"}, same,
       {" \xFE Invalid Parameter:  ABC", "   parameter should be baud rate with which to lock QHE.",
        " > Locked baud rate to:  2400", kRule}},
      {"above 65535", {"115200"}, same,
       {" \xFE Invalid Parameter:  115200", "   the highest baud rate that can be locked is 65535.",
        " > Locked baud rate to:  2400", kRule}},
      {"far above 65535", {"99999999999999999999"}, same,
       {" \xFE Invalid Parameter:  99999999999999999999",
        "   the highest baud rate that can be locked is 65535.", " > Locked baud rate to:  2400", kRule}},
      {"only the first parameter counts", {"9600", "19200"}, "SMITH  \r\n1\r\n-1\r\n25\r\n9600\r\n1\r\n30\r\n",
       {" > Locked baud rate to:  9600", kRule}},
      {"no parameter: the file is not rewritten", {}, before,
       {" \xFE Warning:  no parameter on command line.", "   See QHLOCK.DOC for more information.", kRule}},
  };
  for (const Case& c : cases) {
    console_ = LocalConsole();
    Write(before);
    EXPECT_EQ(Run(c.args), 0) << c.what;
    EXPECT_EQ(Read(), c.after) << c.what;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(static_cast<int>(i) + 2), c.rows[i]) << c.what << ", row " << i + 2;
    }
    EXPECT_EQ(Row(static_cast<int>(c.rows.size()) + 2), "") << c.what;
  }
}

TEST_F(QhlockTest, InvalidParameterMarkerIsBlinkingWhiteOnRed) {
  Write("A\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n45\r\n");
  Run({"FAST"});
  // Columns 1 to 3 are the marker and the blanks beside it; the message text starts in column 4
  // with its usual attribute.
  EXPECT_EQ(console_.At(1, 2).attr, 158);
  EXPECT_EQ(console_.At(2, 2).attr, 158);
  EXPECT_EQ(console_.At(3, 2).attr, 158);
  EXPECT_EQ(console_.At(4, 2).attr, 23);
}

TEST_F(QhlockTest, MissingDoorFile) {
  EXPECT_EQ(Run({"19200"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "DOORFILE.QH"));
  EXPECT_EQ(Row(2), " \xFE Error:  \"DOORFILE.QH\" not found");
  EXPECT_EQ(Row(3), kRule);
}

TEST_F(QhlockTest, DoorFileThatIsNoPlainFileCountsAsMissing) {
  // A directory once made the utility abort while reading it; a pipe with no
  // writer must not keep it waiting.
  fs::create_directory(dir_ / "DOORFILE.QH");
  EXPECT_EQ(Run({"19200"}), 0);
  EXPECT_EQ(Row(2), " \xFE Error:  \"DOORFILE.QH\" not found");
  EXPECT_EQ(Row(3), kRule);
  EXPECT_TRUE(fs::is_directory(dir_ / "DOORFILE.QH"));
  // The name must be free again, as mkfifo fails on an existing path.
  fs::remove(dir_ / "DOORFILE.QH");

  ASSERT_EQ(::mkfifo((dir_ / "DOORFILE.QH").c_str(), 0600), 0);
  console_ = LocalConsole();
  EXPECT_EQ(Run({"19200"}), 0);
  EXPECT_EQ(Row(2), " \xFE Error:  \"DOORFILE.QH\" not found");
  EXPECT_EQ(fs::status(dir_ / "DOORFILE.QH").type(), fs::file_type::fifo);
}

TEST_F(QhlockTest, NumberLinesTheUtilityCannotKeep) {
  // Lines 2-4, 6 and 7 are kept as 16-bit signed numbers, line 5 as unsigned.
  struct Case {
    std::string file;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"A\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n40000\r\n", 0,
       " \xFE Error:  line 7 of \"DOORFILE.QH\" is out of range:  40000"},
      {"A\r\n1\r\n1\r\n25\r\n70000\r\n1\r\n30\r\n", 0,
       " \xFE Error:  line 5 of \"DOORFILE.QH\" is out of range:  70000"},
      {"A\r\n1\r\n1\r\n25\r\nFAST\r\n1\r\n30\r\n", 106,
       " \xFE Error:  line 5 of \"DOORFILE.QH\" is not a number:  FAST"},
  };
  for (const Case& c : cases) {
    console_ = LocalConsole();
    Write(c.file);
    EXPECT_EQ(Run({"19200"}), c.code) << c.file;
    EXPECT_EQ(Read(), c.file) << "left as it was";
    EXPECT_EQ(Row(2), c.message);
  }
}

TEST_F(QhlockTest, ShortFileIsCompletedWithZeros) {
  Write("Lone Caller\r\n1\r\n");
  EXPECT_EQ(Run({"19200"}), 0);
  EXPECT_EQ(Read(), "Lone Caller\r\n1\r\n0\r\n0\r\n19200\r\n0\r\n0\r\n");
}

TEST(QhlockRender, RowsAsTextWithOrWithoutColour) {
  LocalConsole con;
  con.SetTextAttr(0x19);
  con.Write("\xC4\xC4");
  con.SetTextAttr(7);
  con.Write("ab   ");
  // Trailing blanks are dropped, so the empty second row gives a bare line end.
  EXPECT_EQ(RenderConsoleRows(con, 1, 2, false), "\u2500\u2500ab\n\n");
  std::string coloured = RenderConsoleRows(con, 1, 1, true);
  EXPECT_NE(coloured.find("\u2500\u2500"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b["), std::string::npos);
  EXPECT_EQ(coloured.substr(coloured.size() - 5), "\x1b[0m\n");
}

}  // namespace
}  // namespace cts
