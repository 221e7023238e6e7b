// What the built program does with input that ends, and with a start whose
// standard descriptors are closed.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

class CallerInputE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
  }
  void DoorFile(int port) { WriteDoorFile(game_.Path(), "John Smith", 1, 2400, port); }
  TempDir game_{"input"};
};

// A local call whose keys end (CTS /LOCAL </dev/null, a script of keys) ends
// as a lost carrier does: exit code 1 and the lock released, at once.
TEST_F(CallerInputE2eTest, TheEndOfTheInputEndsALocalCall) {
  DoorFile(0);
  for (const char* keys : {"", "n", "nHollow\r\r\r"}) {
    SCOPED_TRACE(keys);
    std::string screen;
    EXPECT_EQ(RunToEnd({"CTS", {"/LOCAL"}, game_.Path(), keys}, &screen, Seconds(20)), 1) << screen;
    EXPECT_NE(screen.find("5 MIN TIMEOUT"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
  }
}

// Started with descriptors 0 to 2 closed, the program must not read the
// caller's line as the sysop's keyboard: an F10 sent by the caller opens no
// chat, and the caller's answers reach the prompts.
TEST_F(CallerInputE2eTest, ClosedStandardDescriptorsKeepTheCallersBytesOnTheLine) {
  DoorFile(1);
  CallerModem modem;
  ProgramRun run = ModemCall(game_.Path(), modem);
  run.closed_standard_streams = true;
  Running cts(run);
  ASSERT_TRUE(modem.WaitFor("Do you want Special Effects?")) << modem.Received();
  // The sysop's keyboard, output and error are the null device, not the line.
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code ec;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(cts.Pid()) + "/fd/" + std::to_string(fd), ec);
    EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
  }
  modem.Type("\x1b[21~");  // F10
  modem.Type("n");
  ASSERT_TRUE(modem.WaitFor("Name your Dominion, ")) << modem.Received();
  EXPECT_EQ(modem.Received().find("Alpha Chat"), std::string::npos) << modem.Received();
  modem.Type("\r");  // no name: the caller leaves
  EXPECT_EQ(cts.Wait(), 0);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts::e2e
