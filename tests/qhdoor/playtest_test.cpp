// Drop files a sysop's board left in odd shapes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "baudlock/qhlock.h"
#include "install/batch.h"
#include "install/state.h"
#include "qhdoor/converter.h"
#include "tests/support/scratch_dir.h"

namespace cts::qhdoor {
namespace {

// The exit code of a run, its sentence for the sysop into message.
int ExitOf(const Status& done, std::string& message) {
  message = done.reason;
  return done.code;
}


namespace fs = std::filesystem;

class OddDropFile : public ::testing::Test {
 public:
  cts::test::ScratchDir scratch_{"qhdoor_odd"};
  void SetUp() override {
    dir_ = scratch_.Path().string() + "/";
    fs::create_directories(dir_ + "bbs");
    // A door file of the last caller, which must not survive a failed run.
    std::ofstream(dir_ + "DOORFILE.QH", std::ios::binary)
        << "OLD CALLER\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n";
  }
  void WriteSetupQh(const std::string& drop_path) {
    install::InstallerState s;
    s.BbsDir = "";
    s.DropFileName = drop_path;
    s.DropFileLayout = {10, 0, 20, 0, 21, 2, 1, 19};
    std::ofstream(dir_ + "SETUP.QH", std::ios::binary) << install::SetupQhText(s);
  }
  // Runs the converter in a child, so that a run that waits forever fails the
  // test instead of hanging it. Returns the exit code, or -1 after 5 seconds.
  int RunBounded() {
    pid_t pid = fork();
    if (pid == 0) {
      std::string message;
      _exit(ExitOf(RunQhDoor({}, dir_), message));
    }
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  std::string dir_;
};

// A directory where the drop file should be was read as an empty file and
// reported as "has only 0 lines"; it is no drop file at all.
TEST_F(OddDropFile, DirectoryIsNoDropFile) {
  WriteSetupQh(dir_ + "bbs/DOOR.SYS");
  fs::create_directories(dir_ + "bbs/DOOR.SYS");
  std::string message;
  EXPECT_EQ(ExitOf(RunQhDoor({}, dir_), message), 1);
  EXPECT_NE(message.find("cannot open the drop file"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH"));
}

// A pipe with nothing writing to it is not waited for.
TEST_F(OddDropFile, PipeWithoutWriterIsNotWaitedFor) {
  WriteSetupQh(dir_ + "bbs/door.sys");
  ASSERT_EQ(mkfifo((dir_ + "bbs/door.sys").c_str(), 0600), 0);
  EXPECT_EQ(RunBounded(), 1);
  EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH"));
}

// A sysop's own call: DOOR.SYS gives 99999 minutes left. The converter wrote
// them as they were, and QHLOCK, which holds that line in 16 bits, then
// refused the file and left the port unlocked. The time left now stops at
// 32767 (and -32768), so the lock that follows in the batch file works.
TEST_F(OddDropFile, TimeLeftBeyondSixteenBitsStillLetsQhlockLockTheRate) {
  WriteSetupQh(dir_ + "bbs/DOOR.SYS");
  for (const char* minutes : {"99999", "-99999"}) {
    std::string door_sys;
    for (int line = 1; line <= 31; ++line) {
      std::string v = "0";
      if (line == 1) v = "COM1:";
      if (line == 2) v = "38400";
      if (line == 10) v = "The Sysop";
      if (line == 19) v = minutes;
      if (line == 20) v = "GR";
      if (line == 21) v = "24";
      door_sys += v + "\n";
    }
    std::ofstream(dir_ + "bbs/door.sys", std::ios::binary) << door_sys;
    std::string message;
    ASSERT_EQ(ExitOf(RunQhDoor({}, dir_), message), 0) << message;
    LocalConsole console;
    EXPECT_EQ(RunQhlock(console, dir_, {"115200"}), 0);  // above 16 bits: refused, unchanged
    EXPECT_EQ(RunQhlock(console, dir_, {"19200"}), 0);
    std::ifstream in(dir_ + "DOORFILE.QH", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string expected_minutes = minutes[0] == '-' ? "-32768" : "32767";
    EXPECT_EQ(ss.str(),
              "The Sysop\r\n1\r\n1\r\n24\r\n19200\r\n1\r\n" + expected_minutes + "\r\n")
        << minutes;
  }
}

}  // namespace
}  // namespace cts::qhdoor
