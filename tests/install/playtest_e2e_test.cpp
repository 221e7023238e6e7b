// The installer on a pseudo-terminal, ended from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty_screen.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using cts::testing::PtyProgram;

const std::string kInstall = std::string(CTS_PROGRAM_DIR) + "/INSTALL";

// A kill, a hang-up or Ctrl-C from another shell while INSTALL waits left the
// sysop's terminal raw (no echo, no line editing) with the cursor hidden. The
// run now ends the ordinary way: exit code 1, the terminal given back.
TEST(InstallEndedFromOutside, SignalGivesTheTerminalBack) {
  cts::test::ScratchDir scratch("install_signal");
  const std::string dir = scratch.Path().string();
  {
    std::ofstream(dir + "/CTS") << "#!/bin/sh\n";
    chmod((dir + "/CTS").c_str(), 0755);
  }
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtyProgram p(kInstall, {"CTS"}, dir);
    ASSERT_TRUE(p.WaitFor("Choose a door format")) << sig;
    termios raw{};
    ASSERT_TRUE(p.Modes(&raw));
    EXPECT_EQ(raw.c_lflag & ICANON, 0u) << "the installer reads keys one by one";
    p.Signal(sig);
    EXPECT_EQ(p.WaitExit(), 1) << sig;
    termios after{};
    ASSERT_TRUE(p.Modes(&after));
    EXPECT_NE(after.c_lflag & ICANON, 0u) << sig;
    EXPECT_NE(after.c_lflag & ECHO, 0u) << sig;
    const std::string& raw_out = p.Raw();
    const size_t shown = raw_out.rfind("\x1b[?25h");
    ASSERT_NE(shown, std::string::npos) << sig;
    EXPECT_EQ(raw_out.find("\x1b[?25l", shown), std::string::npos) << sig;
  }
  EXPECT_FALSE(fs::exists(dir + "/CTS.BAT"));
}

}  // namespace
