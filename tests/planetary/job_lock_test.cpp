// The sysop's planetary jobs and the node lock: while a caller plays they
// change nothing and end with their own exit code; otherwise they hold the
// lock under the job's name, so a caller cannot come in meanwhile.
#include <gtest/gtest.h>

#include <map>

#include "game/files/node_lock.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/program_entry.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

class JobLockTest : public PlanetTest {
 protected:
  void SetUp() override {
    JoinPlanet(1);
    Found('A', "ANN", "Northmark");
    SaveGameFiles(g());
    // A packet for the mail run, and an entry queued by a player.
    WriteFileBytes(Inbound() / "007CTS$$.014", ReconEntry(3, "Ironhold", 500, 1));
    ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(9, 0), "RECON_REQUEST", 3));
    ASSERT_TRUE(WritePlanet(g(), ReconOf(9, "Ninefold", 9)));
  }

  // A lock written `minutes` ago by a caller of that name.
  void LockedBy(const std::string& name, int minutes) {
    WriteFileBytes(File("INUSE.FLG"), FormatLockTime(g().Today - minutes / 1440.0) +
                                          "\r\nIf this file exists, then this game thinks that it is running "
                                          "somewhere.\r\n(On another node)  If not, please delete this file!\r\n" +
                                          name + "\r\n");
  }

  // Every file below the game directory, by path.
  std::map<fs::path, std::string> Everything() {
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) out[e.path()] = ReadFileBytes(e.path());
    return out;
  }
};

TEST_F(JobLockTest, UnderALiveCallerEveryJobChangesNothingAndEndsWithItsCode) {
  LockedBy("JOHN SMITH", 10);
  for (const char* word : {"PLANETARY", "UPDATE", "P_SETUP"}) {
    SCOPED_TRACE(word);
    const auto before = Everything();
    g().args = {word};
    bool ended = false;
    try {
      DispatchCommandLine(g());
    } catch (const ProgramExit& e) {
      ended = true;
      EXPECT_EQ(e.code, kExitGameInUse);
      EXPECT_NE(e.fault.find(std::string("CTS ") + word + " changed nothing: JOHN SMITH is playing the game"),
                std::string::npos)
          << e.fault;
      EXPECT_NE(e.fault.find(std::string("Run CTS ") + word + " again"), std::string::npos) << e.fault;
    }
    g().exits.RunAll();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Everything() == before) << "a file was changed";
  }
}

TEST_F(JobLockTest, AJobHoldsTheLockUnderItsOwnNameAndLetsItGo) {
  LockedBy("JOHN SMITH", 61);  // a program that died an hour ago
  ASSERT_TRUE(RunPlanetaryJob(g()));
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.014")) << "the job ran";
  ASSERT_EQ(LiveNodeLockHolder(g()), std::optional<std::string>("the CTS PLANETARY job"));
  // A caller, even one whose name is the start of the job's, is kept out.
  g().door_settings.UserName = "T";
  keys_.Remote("\r");
  EXPECT_PROGRAM_EXIT(ClaimNodeLock(g()), 0);
  EXPECT_NE(Sent().find(std::string(kNodeLockRefusal) + "\r\n"), std::string::npos);
  g().exits.RunAll();
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

TEST_F(JobLockTest, AJobRunsAfterTheCallerHasGone) {
  LockedBy("JOHN SMITH", 10);
  g().args = {"PLANETARY"};
  EXPECT_PROGRAM_EXIT(DispatchCommandLine(g()), kExitGameInUse);
  g().exits.RunAll();
  fs::remove(File("INUSE.FLG"));  // the call is over
  EXPECT_PROGRAM_EXIT(DispatchCommandLine(g()), 0);
  g().exits.RunAll();
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.014"));
  EXPECT_FALSE(fs::exists(File("CTS.LOC")));
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
  EXPECT_FALSE(fs::exists(File("INUSE.FLG")));
}

}  // namespace
}  // namespace cts::test
