// The queue, the packet files of the PLANETARY run and the handlers of the
// recon and settings records.
#include <gtest/gtest.h>

#include "game/planetary/mail.h"
#include "game/planetary/planetary_jobs.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

class PacketTest : public PlanetTest {
 protected:
  void SetUp() override {
    JoinPlanet(2);
    Found('A', "ANN", "Northmark").Score = 1234;
    Found('C', "BOB", "Southwatch").Score = 99;
    SaveGameFiles(g());
  }
  // Thursday: day 4.
  fs::path Out(int kingdom) { return dir_ / "OUTBOUND" / PacketFileName(7, kingdom, 4); }
  void Deliver(const std::string& name, const std::string& bytes) { WriteFileBytes(Inbound() / name, bytes); }
  void QueueText(int destination, const std::string& text) {
    ASSERT_EQ(QueuePacket(g(), std::vector<uint8_t>(text.begin(), text.end()), "TEST_NOTE", destination), 0);
  }
  static std::vector<uint8_t> MessageBody(char fill) { return std::vector<uint8_t>(1735, static_cast<uint8_t>(fill)); }
};

TEST(PacketNamesTest, GameAndKingdomAndDayNameTheFile) {
  EXPECT_EQ(PacketFileName(7, 5, 2), "007CTS$$.052");
  EXPECT_EQ(PacketFileName(123, 12, 0), "123CTS$$.120");
}

TEST_F(PacketTest, AQueueForTwoKingdomsGivesTwoFilesEachBeginningWithOurRecon) {
  QueueText(3, "first for three");
  QueueText(12, "for twelve");
  QueueText(3, "second for three");
  PlanetaryReport report = SplitOutbound(g());
  ASSERT_FALSE(report.Stop);
  EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];

  EXPECT_EQ(FilesOf(dir_ / "OUTBOUND"), (std::vector<fs::path>{"007CTS$$.034", "007CTS$$.124"}));
  EXPECT_FALSE(fs::exists(File("CTS.LOC")));
  for (int k : {3, 12}) {
    std::vector<PacketEntry> entries = FileEntries(Out(k));
    ASSERT_EQ(entries.size(), k == 3 ? 3u : 2u) << k;
    EXPECT_EQ(entries[0].Type, "RECON_UPDATE");
    EXPECT_EQ(entries[0].Destination, k);
    PlanetRecord own;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(entries[0].Body), own));
    EXPECT_EQ(own.Kingdom, 2);
    EXPECT_EQ(own.EmpireName(0), "Northmark");
    EXPECT_EQ(own.Score[2], 99);
    EXPECT_EQ(own.Ids[1], -1) << "a slot never founded";
    EXPECT_EQ(own.Taken, (DateTime7{2026, 12, 31, 4, 10, 0, 0}));
    EXPECT_EQ(own.HaveRecon, 1);
    EXPECT_EQ(own.Version, "v0.0601\xE2");
  }
  const auto three = FileEntries(Out(3));
  EXPECT_EQ(std::string(three[1].Body.begin(), three[1].Body.end()), "first for three");
  EXPECT_EQ(std::string(three[2].Body.begin(), three[2].Body.end()), "second for three");

  // one netmail message per file, in the tosser's lower case
  EXPECT_EQ(FilesOf(Netmail()), (std::vector<fs::path>{"2.msg", "3.msg"}));
  const std::string msg = ReadFileBytes(Netmail() / "2.msg");
  EXPECT_EQ(msg.substr(72, msg.find('\0', 72) - 72), fs::absolute(Out(3)).string());
}

TEST_F(PacketTest, ASecondRunOnTheSameDayReplacesThatDaysFiles) {
  QueueText(3, "old for three");
  QueueText(12, "old for twelve");
  ASSERT_FALSE(SplitOutbound(g()).Stop);
  WriteFileBytes(dir_ / "OUTBOUND" / PacketFileName(7, 3, 1), "Monday's file stays");
  QueueText(3, "new for three");
  ASSERT_FALSE(SplitOutbound(g()).Stop);
  EXPECT_EQ(FilesOf(dir_ / "OUTBOUND"), (std::vector<fs::path>{"007CTS$$.031", "007CTS$$.034"}));
  const auto three = FileEntries(Out(3));
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(std::string(three[1].Body.begin(), three[1].Body.end()), "new for three");
}

TEST_F(PacketTest, NoQueueTouchesNoFile) {
  fs::create_directories(dir_ / "OUTBOUND");
  WriteFileBytes(Out(3), "left from this morning");
  PlanetaryReport report = SplitOutbound(g());
  EXPECT_FALSE(report.Stop);
  EXPECT_EQ(ReadFileBytes(Out(3)), "left from this morning");
  EXPECT_TRUE(FilesOf(Netmail()).empty());
}

TEST_F(PacketTest, AnUnknownTypeIsReadOverAndWhatFollowsIsHandled) {
  const std::vector<uint8_t> odd(37, 0xAB);
  Deliver("007CTS$$.024", Entry("SOMETHING_NEW", 2, odd) + Entry("MESSAGE", 2, MessageBody('m')) +
                              ReconEntry(9, "Ninefold", 4321));
  const std::string bytes = ReadFileBytes(Inbound() / "007CTS$$.024");
  PacketScan scan = ScanPackets(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_EQ(scan.Entries.size(), 3u);
  EXPECT_EQ(scan.Entries[1].Type, "MESSAGE");
  EXPECT_EQ(scan.Entries[1].Body, MessageBody('m')) << "a body over 500 bytes is read whole";

  PlanetaryReport report = ProcessInbound(g());
  ASSERT_FALSE(report.Stop);
  EXPECT_TRUE(report.Problems.empty());
  EXPECT_EQ(Planet(9).EmpireName(0), "Ninefold");
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024")) << "handled and deleted";
}

TEST_F(PacketTest, AReceivedReconIsStoredWhole) {
  PlanetRecord sent = ReconOf(12, "Twelve Towers", 777);
  sent.HaveRecon = 0;  // set on arrival
  for (int slot = 1; slot < 25; ++slot) sent.SetEmpireName(slot, "Empire " + std::to_string(slot));
  Deliver("007CTS$$.020", Entry("RECON_UPDATE", 2, EncodeRecord(sent)));
  ASSERT_FALSE(ProcessInbound(g()).Stop);
  sent.HaveRecon = 1;
  EXPECT_EQ(EncodeRecord(Planet(12)), EncodeRecord(sent));
}

TEST_F(PacketTest, AReconRequestFromNineQueuesOurCurrentEmpiresForNine) {
  ReconRequestBody req;
  req.Requester = 9;
  req.Requested = 2;
  Deliver("007CTS$$.023", ReconEntry(9, "Ninefold", 1) + Entry("RECON_REQUEST", 2, EncodeRecord(req)));
  g().rec.Empire('A').Score = 5000;  // in memory now, as the run has it
  ASSERT_FALSE(ProcessInbound(g()).Stop);
  std::vector<PacketEntry> queued = FileEntries(File("CTS.LOC"));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].Type, "RECON_UPDATE");
  EXPECT_EQ(queued[0].Destination, 9);
  PlanetRecord own;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(queued[0].Body), own));
  EXPECT_EQ(own.Kingdom, 2);
  EXPECT_EQ(own.EmpireName(2), "Southwatch");
  EXPECT_EQ(own.Score[0], 5000);
}

TEST_F(PacketTest, AReconRequestFromNoKingdomOfThePlanetIsNotAnswered) {
  for (int32_t requester : {0, -3, 51, 2304, 65536 + 9}) {
    ReconRequestBody req;
    req.Requester = requester;
    req.Requested = 2;
    Deliver("007CTS$$.023", Entry("RECON_REQUEST", 2, EncodeRecord(req)));
    ASSERT_FALSE(ProcessInbound(g()).Stop);
    EXPECT_FALSE(fs::exists(File("CTS.LOC"))) << requester;
    EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.023")) << "handled: " << requester;
  }
}

TEST_F(PacketTest, ASettingsBroadcastIsTakenAndSaved) {
  ConfigUpdateBody c;
  c.StartDate = DateTime7{2027, 1, 4, 1, 0, 0, 0};
  c.TurnsPerDay = 12;
  c.ProtectionTurns = 3;
  c.LandAtStart = 5000;
  c.LandPerDay = 70;
  c.BankInterest = 4;
  c.PlanetaryTax = 25;
  c.DaysBetweenTurns = 2;
  Deliver("007CTS$$.021", ReconEntry(1, "Alpha", 1) + Entry("CONFIG_UPDATE", 2, EncodeRecord(c)));
  ASSERT_FALSE(ProcessInbound(g()).Stop);
  LoadGameFiles(g());  // what reached the disk
  const GameData& d = g().rec.Data;
  EXPECT_EQ(d.StartDate, c.StartDate);
  EXPECT_EQ(d.TurnsPerDay, 12);
  EXPECT_EQ(d.ProtectionTurns, 3);
  EXPECT_EQ(d.LandAtStart, 5000);
  EXPECT_EQ(d.LandPerDay, 70);
  EXPECT_EQ(d.BankInterest, 4);
  EXPECT_EQ(d.PlanetaryTax, 25);
  EXPECT_EQ(d.DaysBetweenTurns, 2);
}

TEST_F(PacketTest, OnlyThisGamesFilesAreHandled) {
  Deliver("008CTS$$.024", ReconEntry(9, "Other Planet", 1));
  Deliver("007cts$$.024", ReconEntry(3, "Lower Case", 1));
  ASSERT_FALSE(ProcessInbound(g()).Stop);
  EXPECT_TRUE(fs::exists(Inbound() / "008CTS$$.024"));
  EXPECT_EQ(Planet(9).HaveRecon, 0);
  EXPECT_EQ(Planet(3).EmpireName(0), "Lower Case");
}

TEST_F(PacketTest, UpdateQueuesNothingOnKingdomTwo) {
  EXPECT_FALSE(RunUpdateJob(g()));
  EXPECT_FALSE(fs::exists(File("CTS.LOC")));
}

TEST_F(PacketTest, UpdateOnKingdomOneSendsTheStoredSettingsToEveryOtherListedKingdom) {
  JoinPlanet(1);
  g().rec.Data.TurnsPerDay = 0;  // what is in memory does not count: GAMEDATA.CT does
  EXPECT_FALSE(RunUpdateJob(g()));
  std::vector<PacketEntry> queued = FileEntries(File("CTS.LOC"));
  ASSERT_EQ(queued.size(), 4u);
  std::vector<int> to;
  for (const auto& e : queued) {
    EXPECT_EQ(e.Type, "CONFIG_UPDATE");
    to.push_back(e.Destination);
  }
  EXPECT_EQ(to, (std::vector<int>{2, 3, 9, 12}));
  ConfigUpdateBody c;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(queued[0].Body), c));
  EXPECT_EQ(c.TurnsPerDay, 5);
  EXPECT_EQ(c.PlanetaryTax, 50);
  EXPECT_EQ(c.StartDate, (DateTime7{2026, 12, 1, 2, 0, 0, 0}));
}

TEST_F(PacketTest, NoPlanetFileStopsTheRunAtTheFirstPacketFile) {
  fs::remove(File("PLANET.CTS"));
  Deliver("007CTS$$.024", ReconEntry(3, "Gamma One", 1));
  PlanetaryStop stop = RunPlanetaryJob(g());
  EXPECT_EQ(stop.ExitCode, 0);
  EXPECT_EQ(stop.Message, "ERROR:  PLANET.CTS missing.");
  EXPECT_TRUE(fs::exists(Inbound() / "007CTS$$.024")) << "the file waits for P_SETUP";
}

TEST_F(PacketTest, OldReconsAreAskedForAgain) {
  PlanetRecord fresh = ReconOf(3, "Gamma", 1);
  fresh.Taken = DateTime7{2026, 12, 27, 0, 23, 0, 0};  // four days ago
  PlanetRecord old = ReconOf(9, "Delta", 1);
  old.Taken = DateTime7{2026, 12, 26, 6, 23, 0, 0};  // five days ago
  ASSERT_FALSE(WritePlanet(g(), fresh));
  ASSERT_FALSE(WritePlanet(g(), old));
  ASSERT_FALSE(RefreshRecons(g()));
  std::vector<int> asked;
  for (const auto& e : FileEntries(File("CTS.LOC"))) {
    EXPECT_EQ(e.Type, "RECON_REQUEST");
    ReconRequestBody req;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(e.Body), req));
    EXPECT_EQ(req.Requester, 2);
    EXPECT_EQ(req.Requested, e.Destination);
    asked.push_back(e.Destination);
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 9, 12})) << "1 and 12 were never heard from";
}

TEST_F(PacketTest, KingdomOneSendsANewerNodeListOnce) {
  JoinPlanet(1);
  g().rec.Data.NodeListTime = 0;
  PlanetaryReport report = DistributeNodeList(g());
  EXPECT_TRUE(report.Problems.empty());
  EXPECT_NE(g().rec.Data.NodeListTime, 0);
  ASSERT_EQ(FilesOf(Netmail()).size(), 4u) << "kingdoms 2, 3, 9 and 12";
  const std::string msg = ReadFileBytes(Netmail() / "2.msg");
  EXPECT_EQ(msg.substr(72, msg.find('\0', 72) - 72), fs::absolute(File("CTNODES.DAT")).string());
  DistributeNodeList(g());
  EXPECT_EQ(FilesOf(Netmail()).size(), 4u);
}

TEST_F(PacketTest, AReceivedNodeListIsTakenForTheNextStart) {
  const std::string list = NodeListText({{1, "Alpha Kingdom", "99/1"}, {2, "Beta Realm", "99/2"}});
  Deliver("CTNODES.DAT", list);
  ASSERT_FALSE(ProcessInbound(g()).Stop);
  EXPECT_EQ(ReadFileBytes(File("CTNODES.DAT")), list);
  EXPECT_FALSE(fs::exists(Inbound() / "CTNODES.DAT")) << "the name is free for the next list";
  EXPECT_TRUE(g().planet.Kingdoms[12].Listed) << "in force from the next start";

  Deliver("CTNODES.DAT", "x\r\nnot a list\r\n");
  PlanetaryReport report = ProcessInbound(g());
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_NE(report.Problems[0].find("not a valid node list"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(File("CTNODES.DAT")), list);
  EXPECT_TRUE(fs::exists(Quarantined("CTNODES.DAT")));
}

}  // namespace
}  // namespace cts::test
