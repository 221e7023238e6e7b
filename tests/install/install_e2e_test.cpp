// INSTALL end to end: the built program on a pseudo-terminal in a temporary
// game directory, driven with the keys a sysop types.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty_screen.h"
#include "setup_qh_text.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using cts::testing::PtyProgram;

// RunWithEndingInput uses this path both to start the program and as its first argument.
const std::string kInstall = std::string(CTS_PROGRAM_DIR) + "/INSTALL";

// Gives each test its own tree with the game under doors/cts and the BBS under tg. SetUp puts a
// stub CTS there first, so doors/cts/CTS heads every expected list of files and is the whole list
// when INSTALL wrote nothing.
class InstallE2e : public ::testing::Test {
 protected:
  cts::test::ScratchDir scratch_{"install_e2e"};
  void SetUp() override {
    root_ = scratch_.Path().string();
    game_ = root_ + "/doors/cts";
    bbs_ = root_ + "/tg";
    fs::create_directories(game_);
    fs::create_directories(bbs_);
    Program("CTS");
  }

  // The stub holds only the interpreter line. The stream is a temporary that closes at its
  // semicolon, so the file exists by the time chmod marks it executable.
  void Program(const std::string& name) {
    const std::string path = game_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), 0755);
  }
  std::string Read(const std::string& path) { return cts::test::ReadText(path); }
  // Paths are relative to the root, and sorted because directory iteration has no fixed order;
  // only then can a test compare the whole list.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // From the door menu to the directories window, choosing BBS type `n`.
  void ChooseBbs(PtyProgram& p, int n) {
    ASSERT_TRUE(p.WaitFor("Choose a door format")) << p.Screen();
    // PgUp puts the highlight on item 1 wherever it stood, so n - 1 Downs reach item n: Telegard,
    // 15, takes fourteen.
    p.PgUp();
    for (int i = 1; i < n; ++i) p.Down();
    p.Enter();
  }
  // Each answer waits for its question, so no key is sent before the field is there to take it. An
  // empty `game` sends Enter alone, which accepts the directory shown in brackets. `ok` picks the
  // closing key: Enter to go on, Esc to cancel.
  void AnswerDirectories(PtyProgram& p, const std::string& game, const std::string& baud,
                         bool ok = true) {
    ASSERT_TRUE(p.WaitFor("Which directory will you be running")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("[" + game_ + "]")) << p.Screen();
    p.Send(game + "\r");
    ASSERT_TRUE(p.WaitFor("Which directory is your BBS in?")) << p.Screen();
    p.Send(bbs_ + "\r");
    ASSERT_TRUE(p.WaitFor("please enter the locked baud rate:")) << p.Screen();
    p.Send(baud + "\r");
    ASSERT_TRUE(p.WaitFor("If you'd like an ANSI score file")) << p.Screen();
    p.Enter();
    ASSERT_TRUE(p.WaitFor("If you'd like an text score file")) << p.Screen();
    p.Enter();
    ASSERT_TRUE(p.WaitFor("Cancel")) << p.Screen();
    if (ok)
      p.Enter();
    else
      p.Esc();
  }

  std::string root_, game_, bbs_;
};

TEST_F(InstallE2e, LowerCaseGameCodeWritesCtsBat) {
  PtyProgram p(kInstall, {"cts"}, game_);
  ChooseBbs(p, 15);  // Telegard
  ASSERT_TRUE(p.WaitFor("MString CTS.BAT")) << p.Screen();
  p.Enter();
  AnswerDirectories(p, "", "0");
  ASSERT_TRUE(p.WaitFor("Batch file written to " + bbs_ + "/CTS.BAT.")) << p.Screen();
  p.Enter();
  EXPECT_EQ(p.WaitExit(), 0);
  // The lower-case argument must come out as CTS, and the empty directory answer as the full game
  // path.
  EXPECT_EQ(Read(bbs_ + "/CTS.BAT"),
            "@Echo Off\nCD " + game_ + "\nQHDOOR\nCTS %1\nCD " + bbs_ + "\n");
  EXPECT_EQ(Read(game_ + "/SETUP.QH"), cts::install::testing::DoorSysSetupQh(bbs_ + "/DOOR.SYS"));
  // For CTS no RESOURCE.DAT is touched.
  EXPECT_EQ(Files(), (std::vector<std::string>{"doors/cts/CTS", "doors/cts/SETUP.QH", "tg/CTS.BAT",
                                               "tg/CTS.sh"}));
}

TEST_F(InstallE2e, EscInTheFirstMenuWritesNothing) {
  PtyProgram p(kInstall, {"CTS"}, game_);
  ASSERT_TRUE(p.WaitFor("Choose a door format")) << p.Screen();
  p.Down();
  p.Esc();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"doors/cts/CTS"});
}

TEST_F(InstallE2e, PcBoardFourteenReturnsToTheDoorMenu) {
  PtyProgram p(kInstall, {"CTS"}, game_);
  ChooseBbs(p, 5);
  ASSERT_TRUE(p.WaitFor("PC-Board support has not been tested")) << p.Screen();
  p.Enter();
  ASSERT_TRUE(p.WaitFor("QH Door does not currently support PC-Board 14+.")) << p.Screen();
  p.Enter();
  ASSERT_TRUE(p.WaitFor("Choose a door format")) << p.Screen();
  p.Esc();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"doors/cts/CTS"});
}

TEST_F(InstallE2e, CancelInTheDirectoriesWindowReturnsToTheDoorMenu) {
  PtyProgram p(kInstall, {"CTS"}, game_);
  ChooseBbs(p, 1);
  ASSERT_TRUE(p.WaitFor("Unfortunately, I do not have any information")) << p.Screen();
  p.Enter();
  AnswerDirectories(p, "", "19200", /*ok=*/false);
  ASSERT_TRUE(p.WaitFor("Choose a door format")) << p.Screen();
  EXPECT_EQ(p.Screen().find("Unfortunately"), std::string::npos);
  p.Esc();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"doors/cts/CTS"});
}

TEST_F(InstallE2e, QheIsAskedBothQuestions) {
  Program("QHE");
  PtyProgram p(kInstall, {"QHE"}, game_);
  ChooseBbs(p, 19);  // WWIV
  ASSERT_TRUE(p.WaitFor("create a Chain")) << p.Screen();
  p.Enter();
  AnswerDirectories(p, game_, "38400");
  ASSERT_TRUE(p.WaitFor("Use Special Effects in QHE?")) << p.Screen();
  p.Enter();  // Yes
  ASSERT_TRUE(p.WaitFor("Use BIOS?")) << p.Screen();
  // Yes needs one Down here, while Enter alone gave Yes in the question before.
  p.Down();
  p.Enter();  // Yes
  ASSERT_TRUE(p.WaitFor("Batch file written to " + bbs_ + "/QHE.BAT.")) << p.Screen();
  p.Enter();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Read(game_ + "/RESOURCE.DAT"),
            "SpecialEffects          yes\nBIOS                    yes\nLockBaudRate            38400\n");
  EXPECT_EQ(Read(bbs_ + "/QHE.BAT"),
            "@Echo Off\nCD " + game_ + "\nQHDOOR\nQHE %1\nCD " + bbs_ + "\n");
  // Only the first line is compared: "/CHAIN.TXT" is ten characters and the line feed makes
  // eleven.
  EXPECT_EQ(Read(game_ + "/SETUP.QH").substr(0, bbs_.size() + 11), bbs_ + "/CHAIN.TXT\n");
}

TEST_F(InstallE2e, GtOnComTwo) {
  PtyProgram p(kInstall, {"CTS"}, game_);
  ChooseBbs(p, 2);
  ASSERT_TRUE(p.WaitFor("GT")) << p.Screen();
  p.Enter();
  AnswerDirectories(p, "", "0");
  ASSERT_TRUE(p.WaitFor("Which COM port are you using?")) << p.Screen();
  // COM8 is waited for as well, so the list of ports is on the screen before Down moves from COM1
  // to COM2.
  ASSERT_TRUE(p.WaitFor("COM8")) << p.Screen();
  p.Down();
  p.Enter();
  ASSERT_TRUE(p.WaitFor("Batch file written to")) << p.Screen();
  p.Enter();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_NE(Read(bbs_ + "/CTS.BAT").find("\nQHDOOR GTUSER 2\nCTS %1\n"), std::string::npos);
}

// Runs INSTALL with `keys` on standard input, then the end of the input (no
// terminal at all); the exit code, or -1 when it had not ended within 10 s.
int RunWithEndingInput(const std::vector<std::string>& args, const std::string& keys,
                       const std::string& dir) {
  int in[2];
  // Negative results cannot be mistaken for an exit code, which is 0 to 255: -2 means no pipe or
  // child could be made, -3 that a signal ended the program.
  if (pipe(in) != 0) return -2;
  pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    // The child must drop its copy of the write end, or its own standard input would never reach
    // its end.
    close(in[1]);
    int out = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    dup2(out, 2);
    // 126 and 127 mark a failed chdir or exec. _exit leaves without running the exit handlers and
    // buffer flushes inherited from the test program.
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> argv_s = {kInstall};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argv_s, so it must not change after this; execv needs the null
    // pointer at the end.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kInstall.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  // The pipe holds these few keys; a short write shows as a wrong result.
  ssize_t written = write(in[1], keys.data(), keys.size());
  (void)written;
  // This closes the last write end, so the program reads the keys and then meets the end of input.
  close(in[1]);
  // 500 polls 20 ms apart make up the 10 s. waitpid with WNOHANG returns 0 while the child still
  // runs.
  for (int waited = 0; waited < 10000; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  // Waiting again after the kill collects the child, so no zombie is left.
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST_F(InstallE2e, InputThatEndsEndsTheRun) {
  // Nothing at all on standard input (/dev/null, a closed pipe): out at once.
  EXPECT_EQ(RunWithEndingInput({"CTS"}, "", game_), 0);
  EXPECT_EQ(RunWithEndingInput({}, "", game_), 1);
  // Keys up to the BBS directory (Telegard, help OK, game directory), then
  // no more: the run stops without writing anything.
  std::string keys = "\x1b[6~\x1b[A\x1b[A\x1b[A\x1b[A\r\r\r" + bbs_;
  // PgDn goes to item 19 and four Ups to 15. The three Enters follow, and the BBS path has no
  // Enter after it, so the input ends inside that field.
  EXPECT_EQ(RunWithEndingInput({"CTS"}, keys, game_), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"doors/cts/CTS"});
}

TEST_F(InstallE2e, WrongCommandLinesEndWithOne) {
  // No code, two codes, and a single code that INSTALL does not accept.
  const std::vector<std::vector<std::string>> cases = {{}, {"CTS", "QHE"}, {"QHT"}};
  for (const auto& args : cases) {
    PtyProgram p(kInstall, args, game_);
    ASSERT_TRUE(p.WaitFor("ERROR")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("Run INSTALL with one")) << p.Screen();
    p.Enter();
    EXPECT_EQ(p.WaitExit(), 1);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"doors/cts/CTS"});
}

}  // namespace
