// The door's start as the batch file does it: QHDOOR turns the BBS's drop
// file into DOORFILE.QH, then the game takes the caller from it.
#include <gtest/gtest.h>

#include <string>

#include "install/batch.h"
#include "install/state.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

const fs::path kDropFiles = fs::path(CTS_SOURCE_DIR) / "tests" / "qhdoor" / "fixtures";

class QhDoorThenGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
  }
  // SETUP.QH as INSTALL writes it for a drop file among the fixtures.
  void WriteSetupQh(const std::string& drop_file, const install::DropLayout& layout) {
    install::InstallerState s;
    s.BbsDir = kDropFiles.string() + "/";
    s.DropFileName = drop_file;
    s.DropFileLayout = layout;
    WriteText(game_ / "SETUP.QH", install::SetupQhText(s));
  }
  TempDir game_{"qhdoor_game"};
};

TEST_F(QhDoorThenGame, DoorSysCallerOnComTwo) {
  WriteSetupQh("DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19});
  std::string out;
  ASSERT_EQ(RunToEnd({"QHDOOR", {}, game_.Path(), ""}, &out), 0) << out;
  CallerModem modem;
  Running cts({"CTS", {"/LOCKED=19200"}, game_.Path(), "", {"CTS_COM2=" + modem.DeviceName()}});
  // GR on the graphics line: an ANSI caller is only asked about special effects.
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects?")) << modem.Received() << cts.Screen();
  EXPECT_EQ(modem.Received().find("ANSI Graphics"), std::string::npos);
  EXPECT_NE(ReadText(game_ / "INUSE.FLG").find("\r\nJOHN SMITH\r\n"), std::string::npos);
  modem.Type("N");
  ASSERT_TRUE(modem.WaitFor("No\r\n"));
  modem.Drain(Seconds(0.5));
  modem.HangUp();
  EXPECT_EQ(cts.Wait(), 1);
  EXPECT_NE(cts.Screen().find("COM2: 19200"), std::string::npos) << cts.Screen();
}

TEST_F(QhDoorThenGame, DorInfoCallerIsAskedAboutAnsi) {
  WriteSetupQh("DORINFO1.DEF", {7, 8, 0, 0, 0, 5, 4, 12});
  std::string out;
  ASSERT_EQ(RunToEnd({"QHDOOR", {}, game_.Path(), ""}, &out), 0) << out;
  CallerModem modem;
  Running cts(ModemCall(game_.Path(), modem));
  ASSERT_TRUE(modem.WaitFor("Do you want ANSI Graphics? (Y/n) ")) << modem.Received() << cts.Screen();
  EXPECT_NE(ReadText(game_ / "INUSE.FLG").find("\r\nJOHN SMITH\r\n"), std::string::npos);
  modem.Type("n");
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects? (Y/n) "));
  modem.Type("n");
  ASSERT_TRUE(modem.WaitFor("No\r\n"));
  modem.Drain(Seconds(0.5));
  modem.HangUp();
  EXPECT_EQ(cts.Wait(), 1);
  EXPECT_NE(cts.Screen().find("COM1:  2400"), std::string::npos) << cts.Screen();
}

TEST_F(QhDoorThenGame, ShortDropFileLeavesTheGameWithoutADoorFile) {
  // The last caller's door file is still there; it must not be used for this one.
  WriteDoorFile(game_.Path(), "Last Caller", 1, 2400, 0, 30);
  WriteSetupQh("DOOR_SHORT.SYS", {10, 0, 20, 0, 21, 2, 1, 19});
  std::string out;
  EXPECT_NE(RunToEnd({"QHDOOR", {}, game_.Path(), ""}, &out), 0);
  std::string screen;
  EXPECT_EQ(RunToEnd({"CTS", {}, game_.Path(), ""}, &screen), 0);
  EXPECT_NE(screen.find("Can't find DOORFILE.QH.  Please run QHDOOR."), std::string::npos) << screen;
}

}  // namespace
}  // namespace cts::e2e
