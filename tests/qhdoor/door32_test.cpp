// DOOR32.SYS: converted by QHDOOR into the door file; damaged ones refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/door32.h"
#include "base/doorfile.h"
#include "install/batch.h"
#include "install/state.h"
#include "qhdoor/converter.h"

namespace cts::qhdoor {
namespace {

// The exit code of a run, its sentence for the sysop into message.
int ExitOf(const Status& done, std::string& message) {
  // Copied on success too, so a reason left by an earlier run cannot linger and a test can check
  // that a good run says nothing.
  message = done.reason;
  return done.code;
}


namespace fs = std::filesystem;
const std::string kFixtures = CTS_FIXTURE_DIR;

// Each test gets its own scratch directory. It is passed to RunQhDoor as the door's directory, so
// SETUP.QH is put there and DOORFILE.QH is read back from there.
class Door32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char templ[] = "/tmp/door32_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    // The slash at the end matters: file names are appended to dir_ directly.
    dir_ = std::string(templ) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the converter runs. Binary mode keeps the line ends as given.
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a missing door file shows up as a
  // failed comparison.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
  std::string message_;
};

// The fixture is a telnet caller's file as a board on Linux writes it, in
// lower case: QHDOOR DOOR32 finds it under the upper-case name too.
TEST_F(Door32Test, ABoardsFileBecomesTheDoorFile) {
  EXPECT_EQ(ExitOf(RunQhDoor({"door32", kFixtures + "/DOOR32.SYS"}, dir_), message_), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "Jane Caller\r\n1\r\n1\r\n25\r\n38400\r\n1\r\n45\r\n");
  EXPECT_EQ(message_, "");
}

TEST_F(Door32Test, SetupQhNamingADoor32SysIsReadInItsOwnLayout) {
  install::InstallerState s;
  s.BbsDir = kFixtures + "/";
  s.DropFileName = "DOOR32.SYS";
  // Taken as an ordinary layout, the entry 1 would put a 2 on the sixth line of the door file,
  // where the expected text has 1.
  s.DropFileLayout = {6, 0, 0, 10, 0, 3, 1, 9};  // the COM line would read the comm type 2
  Put("SETUP.QH", install::SetupQhText(s));
  // With no arguments the drop file is found through SETUP.QH, which must therefore be in dir_
  // before the run.
  EXPECT_EQ(ExitOf(RunQhDoor({}, dir_), message_), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "Jane Caller\r\n1\r\n1\r\n25\r\n38400\r\n1\r\n45\r\n");
}

TEST_F(Door32Test, LocalAvatarAndAliasCallers) {
  const struct {
    const char* what;
    std::string file, door;
  } cases[] = {
      {"a local caller with ASCII", "0\n0\n0\nBBS\n1\nSysop Sam\nSam\n255\n600\n0\n1\n",
       "Sysop Sam\r\n0\r\n0\r\n25\r\n0\r\n0\r\n600\r\n"},
      {"Avatar, and no real name: the alias", "1\n5\n19200\nBBS\n2\n \nTHE ALIAS\n10\n30\n2\n",
       "THE ALIAS\r\n2\r\n2\r\n25\r\n19200\r\n1\r\n30\r\n"},
      {"RIP includes ANSI; LF-only and a fast link", "2\n4\n115200\nBBS\n3\nRip User\nr\n1\n99999\n3\n1",
       "Rip User\r\n1\r\n1\r\n25\r\n65535\r\n1\r\n32767\r\n"},
  };
  for (const auto& c : cases) {
    Put("door32.sys", c.file);
    EXPECT_EQ(ExitOf(RunQhDoor({"DOOR32", dir_ + "door32.sys"}, dir_), message_), 0) << c.what << message_;
    EXPECT_EQ(Read("DOORFILE.QH"), c.door) << c.what;
  }
}

TEST_F(Door32Test, DamagedFilesAreRefusedAndLeaveNoDoorFile) {
  const std::string path = dir_ + "DOOR32.SYS";
  const struct {
    std::string file, message;
  } cases[] = {
      {"2\n7\n38400\nBBS\n1\nJane\n",
       "QHDOOR: " + path + " has only 6 lines; a DOOR32.SYS has 11.  The drop file is too short."},
      {"telnet\n7\n38400\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n",
       "QHDOOR: line 1 of " + path +
           " (the comm type: 0 local, 1 serial, 2 telnet) reads \"telnet\", which is not a number."},
      {"3\n7\n38400\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n",
       "QHDOOR: line 1 of " + path +
           " (the comm type: 0 local, 1 serial, 2 telnet) reads \"3\", which is out of range."},
      {"2\n\n38400\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n",
       "QHDOOR: line 2 of " + path + " (the comm or socket handle) reads \"\", which is not a number."},
      {"2\n7\n38400\nBBS\n1\n\n \n10\n45\n1\n1\n",
       "QHDOOR: " + path + " names no caller: lines 6 and 7 are both empty."},
      {"2\n7\nfast\nBBS\n1\nJane\nJ\n10\n45\n1\n1\n",
       "QHDOOR: line 3 of " + path + " (the baud rate) reads \"fast\", which is not a number."},
      {"2\n7\n38400\nBBS\n1\nJane\nJ\n10\n45 min\n1\n1\n",
       "QHDOOR: line 9 of " + path + " (the minutes left) reads \"45 min\", which is not a number."},
      {"2\n7\n38400\nBBS\n1\nJane\nJ\n10\n45\nANSI\n1\n",
       "QHDOOR: line 10 of " + path + " (the emulation) reads \"ANSI\", which is not a number."},
  };
  for (const auto& c : cases) {
    // Planted anew for each case, so that its absence afterwards proves the failed run removed the
    // last caller's file, not merely that it wrote none.
    Put("DOORFILE.QH", "OLD CALLER\r\n");
    Put("DOOR32.SYS", c.file);
    EXPECT_EQ(ExitOf(RunQhDoor({"DOOR32", path}, dir_), message_), 1) << c.file;
    EXPECT_EQ(message_, c.message);
    EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH")) << c.file;
  }
  EXPECT_EQ(ExitOf(RunQhDoor({"DOOR32", dir_ + "NONE.SYS"}, dir_), message_), 1);
  EXPECT_EQ(message_, "QHDOOR: cannot open the drop file " + dir_ + "NONE.SYS.");
  // DOOR32 without a path is an error of its own; it does not fall back on SETUP.QH.
  EXPECT_EQ(ExitOf(RunQhDoor({"DOOR32"}, dir_), message_), 1);
  EXPECT_EQ(message_, "QHDOOR: run it as QHDOOR DOOR32 path, with the path of DOOR32.SYS.");
}

}  // namespace
}  // namespace cts::qhdoor
