// The shell script INSTALL writes beside the batch file, run by a shell on a
// test game directory: the converter, the baud-rate lock, the game with the
// script's parameters, the score copies; and the Searchlight script's door
// file from the board's parameters.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "install/batch.h"
#include "install/state.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

class ShellScriptE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    for (const char* program : {"CTS", "QHDOOR", "QHLOCK"})
      fs::create_symlink(ProgramPath(program), game_ / program);
    // A board directory whose name needs quoting in a shell.
    bbs_ = bbs_root_.Path() / "the sysop's $HOME bbs";
    fs::create_directories(bbs_);
    fs::copy_file(fs::path(CTS_SOURCE_DIR) / "tests" / "qhdoor" / "fixtures" / "DORINFO1.DEF",
                  bbs_ / "DORINFO1.DEF");
    s_.GameCode = "CTS";
    s_.GameDir = game_.Path().string() + "/";
    s_.BbsDir = bbs_.string() + "/";
    s_.DropFileName = "DORINFO1.DEF";
    s_.DropFileLayout = {7, 8, 0, 0, 0, 5, 4, 12};
  }
  TempDir game_{"script_game"};
  TempDir bbs_root_{"script_bbs"};
  fs::path bbs_;
  install::InstallerState s_;
};

TEST_F(ShellScriptE2eTest, TheConverterScriptRunsTheDoorsSteps) {
  s_.LockedBaud = 19200;
  s_.AnsiScorePath = (bbs_ / "cts.ans").string();
  s_.TextScorePath = (bbs_ / "cts.txt").string();
  WriteText(game_ / "SETUP.QH", install::SetupQhText(s_));
  const fs::path script = bbs_ / "CTS.sh";
  WriteText(script, install::ConverterScriptText(s_, "QHDOOR"));

  CallerModem modem;
  // The script's parameter reaches the game (no question about special effects).
  Running run({"/bin/sh", {script.string(), "/NOSPECIALEFFECTS"}, bbs_root_.Path(), "",
               {"CTS_COM1=" + modem.DeviceName()}});
  constexpr std::array<Answer, 6> kAnswers = {{
      {"Do you want ANSI Graphics? (Y/n) ", "n"},
      {"Name your Dominion, JOHN SMITH: ", "Shellland\r"},
      {"Name Your Empire Shellland? (Y/n) ", "y"},
      {"Would you like Instructions? (y/N) ", "\r"},
      {"-=<Paused>=-", " "},
      {"Enter Choice [", ""},
  }};
  const std::string_view menu_keys[] = {"0"};
  EXPECT_EQ(AnswerPrompts(run, modem, kAnswers, menu_keys, Seconds(60)), 1u) << modem.Received();
  const std::optional<int> code = run.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << modem.Received();
  EXPECT_EQ(*code, 0) << run.Screen() << run.Errors();
  EXPECT_EQ(modem.Received().find("Special Effects"), std::string::npos);
  // QHDOOR made the door file, QHLOCK locked its rate, the game used it.
  EXPECT_EQ(ReadText(game_ / "DOORFILE.QH"), "JOHN SMITH\r\n0\r\n0\r\n25\r\n19200\r\n1\r\n38\r\n");
  EXPECT_NE(run.Screen().find("COM1: 19200"), std::string::npos) << run.Screen();
  // The score bulletins the game wrote were copied under their own names.
  EXPECT_EQ(ReadText(bbs_ / "cts.ans"), ReadText(game_ / "CTSCORES.ANS"));
  EXPECT_EQ(ReadText(bbs_ / "cts.txt"), ReadText(game_ / "CTSCORES.TXT"));
  EXPECT_NE(ReadText(bbs_ / "cts.txt").find("Shellland"), std::string::npos);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

TEST_F(ShellScriptE2eTest, TheSearchlightScriptWritesTheDoorFileFromItsParameters) {
  const fs::path script = bbs_ / "CTS.sh";
  WriteText(script, install::CommandLineScriptText(s_));
  CallerModem modem;
  Running run({"/bin/sh", {script.string(), "Ann O'Hara", "C", "45", "9600", "1"}, bbs_root_.Path(), "",
               {"CTS_COM1=" + modem.DeviceName()}});
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects?", Seconds(20)))  // ANSI: C
      << modem.Received() << run.Screen() << run.Errors();
  EXPECT_EQ(ReadText(game_ / "DOORFILE.QH"), "Ann O'Hara  \r\n1\r\n-1\r\n25\r\n9600\r\n1\r\n45\r\n");
  modem.HangUp();
  const std::optional<int> code = run.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);  // the script ends with the game's own exit code
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts::e2e
