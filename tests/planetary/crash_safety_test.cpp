// A PLANETARY run that dies between handling a packet file and removing it:
// the rerun neither applies the file again nor loses what it changed.
#include <gtest/gtest.h>

#include "game/planetary/planetary_jobs.h"
#include "game/records/commit_journal.h"
#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

class CrashTest : public OpsTest {
 protected:
  // Kingdom 3's individual strike on our empire A, as its packet file brings it.
  std::string StrikeFile() {
    return ReconEntry(3, "Ironhold", 500) + Entry("ATTACK", 2, EncodeRecord(StrikeFromKingdom3(1000)));
  }
  size_t Count(const std::vector<PacketEntry>& entries, std::string_view type) {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const PacketEntry& e) { return e.Type == type; }));
  }
};

TEST_F(CrashTest, ARunThatDiesBeforeTheFileIsRemovedIsCompletedOnce) {
  Defenceless(g().rec.Empire('A'), 47);
  SaveGameFiles(g());
  Deliver("007CTS$$.021", StrikeFile());
  // EMPIRES.CT cannot be put in place (its scratch name is taken): the run
  // stops halfway through carrying out what the packet file changes, after
  // PLANET.CTS took the sender's recon and before the report is appended.
  fs::create_directories(ScratchPath(File("EMPIRES.CT")) / "in the way");
  const PlanetaryStatus stop = RunJob(RunPlanetaryJob);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(fs::exists(File("COMMIT.JNL"))) << stop.Message;
  EXPECT_TRUE(fs::exists(Inbound() / "007CTS$$.021"));
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
  EXPECT_EQ(ReadFileBytes(File("REPORTS.CT")), "");
  fs::remove_all(ScratchPath(File("EMPIRES.CT")));

  // The next start completes it before anything is read; the file is gone
  // and is not handled again.
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.021"));
  EXPECT_EQ(TotalRegions(OnDisk()), 47 - 9) << "taken once";
  EXPECT_EQ(ReadFileBytes(File("REPORTS.CT")).size(), kReportRecordSize);
  EXPECT_EQ(ReadFileBytes(File("CTNEWS.TOD")), "Northmark invaded from Gamma (Ironhold) - 9 regions lost!\r\n\r\n");
  const auto out = FileEntries(Spooled(3));
  EXPECT_EQ(Count(out, "ATTACK_RESULTS"), 1u);
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
}

// The files of one run are taken in one commit: a run that dies on the way
// has taken none of them (each waits in the inbound), the rerun takes each
// once; a damaged file and a second copy of one are put aside whole at once.
TEST_F(CrashTest, TheFilesOfARunAreTakenTogetherOrNotAtAll) {
  Defenceless(g().rec.Empire('A'), 47);
  SaveGameFiles(g());
  Deliver("007CTS$$.021", StrikeFile());
  Deliver("007CTS$$.021.1", StrikeFile());  // the mailer's second copy
  Deliver("007CTS$$.024", ReconEntry(9, "Deltan", 300));
  const std::string cut = ReconEntry(3, "Ironhold", 500).substr(0, 10);
  Deliver("007CTS$$.025", cut);
  fs::create_directories(ScratchPath(File("EMPIRES.CT")) / "in the way");
  const PlanetaryStatus stop = RunJob(RunPlanetaryJob);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(fs::exists(File("COMMIT.JNL"))) << stop.Message;
  EXPECT_TRUE(fs::exists(Inbound() / "007CTS$$.021"));
  EXPECT_TRUE(fs::exists(Inbound() / "007CTS$$.024"));
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.021.1")), StrikeFile());
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.025")), cut);
  EXPECT_EQ(ReadFileBytes(File("REPORTS.CT")), "");
  fs::remove_all(ScratchPath(File("EMPIRES.CT")));

  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.021"));
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024"));
  EXPECT_EQ(TotalRegions(OnDisk()), 47 - 9) << "taken once";
  EXPECT_EQ(ReadFileBytes(File("REPORTS.CT")).size(), kReportRecordSize);
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
  EXPECT_EQ(Planet(9).EmpireName(0), "Deltan");
  const std::vector<TakenLine> taken = ReadTakenLog(g());
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Name, "007CTS$$.021");
  EXPECT_EQ(taken[1].Name, "007CTS$$.024");

  // A third run finds nothing more to take.
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(TotalRegions(OnDisk()), 47 - 9);
  EXPECT_EQ(ReadFileBytes(File("REPORTS.CT")).size(), kReportRecordSize);
}

// More files than one commit takes: the run commits them in turn, each once,
// in the order they came.
TEST_F(CrashTest, ARunOfManyFilesTakesEachOnceInOrder) {
  constexpr int kFiles = 230;
  for (int i = 0; i < kFiles; ++i)
    Deliver("007CTS$$.021" + (i == 0 ? std::string() : "." + std::to_string(i)), ReconEntry(3, "Ironhold", 1000 + i));
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
  EXPECT_TRUE(FilesOf(Inbound()).empty());
  EXPECT_EQ(ReadTakenLog(g()).size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(Planet(3).Score[0], 1000 + kFiles - 1) << "the last file's recon stands";
}

TEST_F(CrashTest, ALeftJournalRemovesOnlyTheFileItTook) {
  const std::vector<uint8_t> taken = {1, 2, 3};
  WriteFileBytes(Inbound() / "a", "\x01\x02\x03");
  WriteFileBytes(Inbound() / "b", "a newer file of the same name");
  FileCommit c;
  c.Put("NOTE.TXT", {'h', 'i'});
  c.Remove(Inbound() / "a", taken);
  c.Remove(Inbound() / "b", taken);
  ASSERT_TRUE(CarryOutCommit(dir_, c));
  EXPECT_EQ(ReadFileBytes(File("NOTE.TXT")), "hi");
  EXPECT_FALSE(fs::exists(Inbound() / "a"));
  EXPECT_TRUE(fs::exists(Inbound() / "b"));
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
  // A journal that is not whole was cut short before anything of it was
  // carried out: it goes, and nothing else changes.
  WriteFileBytes(File("COMMIT.JNL"), "CTSCOMMIT2 cut short");
  ASSERT_TRUE(FinishInterruptedCommit(dir_));
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
  EXPECT_EQ(ReadFileBytes(File("NOTE.TXT")), "hi");
}

TEST_F(CrashTest, AGroupStrikeIsQueuedAndClearedTogether) {
  const AttackPartyRecord p = GroupStrikeOnKingdom3('A', 17, g().Today - 1, 10);
  WriteParties({p, p});
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(ReadFileBytes(File("SENDATCK.CT")), "") << "sent parties are dropped";
  const auto out = FileEntries(Spooled(3));
  EXPECT_EQ(Count(out, "ATTACK"), 2u);
  // Nothing is sent again.
  ASSERT_TRUE(LaunchDueParties(g()));
  EXPECT_TRUE(Queue().empty());
}

}  // namespace
}  // namespace cts::test
