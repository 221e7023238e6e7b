// The queue, the packet files of the PLANETARY run and the handlers of the
// recon and settings records.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "game/planetary/mail.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_menu.h"
#include "game/planetary/planetary_jobs.h"
#include "game/planetary/terrorist_ops.h"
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
  // The file handed over last for the kingdom (made on a Thursday, day 4).
  fs::path Out(int kingdom) { return Spooled(kingdom); }
  static std::string Subject(const std::string& msg) { return msg.substr(72, msg.find('\0', 72) - 72); }
  void QueueText(int destination, const std::string& text) {
    ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(text.begin(), text.end()), "TEST_NOTE", destination));
  }
  static std::vector<uint8_t> MessageBody(char fill) { return std::vector<uint8_t>(1735, static_cast<uint8_t>(fill)); }
};

TEST(PacketNamesTest, GameAndKingdomAndDayNameTheFile) {
  EXPECT_EQ(PacketFileName(7, 5, 2), "007CTS$$.052");
  EXPECT_EQ(PacketFileName(123, 12, 0), "123CTS$$.120");
}

// A run killed while it wrote a netmail message leaves that message's
// scratch file: the next run removes it, but never a live run's.
TEST_F(PacketTest, TheScratchMessageOfAKilledRunGoesAndALiveRunsStays) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  fs::create_directories(Netmail());
  // A message of its own, and a commit's message a recovery was writing.
  const std::string gone = std::to_string(child);
  const fs::path dead = Netmail() / ("4.msg.$" + gone);
  const fs::path dead_commit = Netmail() / ("cts" + std::to_string(getpid()) + "-1.tmp.$" + gone);
  const fs::path live = Netmail() / ("5.msg.$" + std::to_string(getpid()));
  const fs::path not_ours = Netmail() / ("notes.txt.$" + gone);
  for (const fs::path& p : {dead, dead_commit, live, not_ours}) WriteFileBytes(p, "cut short");
  QueueText(3, "for three");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(dead_commit));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(not_ours));
}

TEST_F(PacketTest, AQueueForTwoKingdomsGivesTwoFilesEachBeginningWithOurRecon) {
  QueueText(3, "first for three");
  QueueText(12, "for twelve");
  QueueText(3, "second for three");
  PlanetaryReport report = SplitOutbound(g());
  ASSERT_TRUE(report.Outcome);
  EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];

  // Each in a spool folder of its own, under the name the other board gets.
  EXPECT_EQ(FilesOf(dir_ / "OUTBOUND" / "SPOOL"), (std::vector<fs::path>{"1", "2"}));
  EXPECT_EQ(AllSpooled(3).size(), 1u);
  EXPECT_EQ(AllSpooled(12).size(), 1u);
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
  EXPECT_EQ(Subject(msg), fs::absolute(Out(3)).string());
  EXPECT_EQ(ReadFileBytes(File("CTSSENT.LOG")).substr(0, 22), "2026-12-31 10:00:00 3 ");
}

// A second run of the day never changes or removes a file handed over. The
// tosser copies an attached file by its name before it sends it, so on the
// netmail way a kingdom's second file of a day waits for the next day; the
// mailer sends each file from its own folder, a cycle of times apart.
TEST_F(PacketTest, ASecondRunOnTheSameDayLeavesTheFirstFileAsItWas) {
  const fs::path flow = dir_ / "mail" / "outbound";
  for (bool flow_way : {false, true}) {
    SCOPED_TRACE(flow_way ? "flow file" : "netmail");
    fs::remove_all(dir_ / "OUTBOUND");
    fs::remove_all(flow);
    fs::create_directories(flow);
    fs::remove(File("CTSSENT.LOG"));
    JoinPlanet(2, 7, flow_way ? flow.string() : "");
    QueueText(3, "old for three");
    ASSERT_TRUE(SplitOutbound(g()).Outcome);
    const fs::path first = Out(3);
    const std::string first_bytes = ReadFileBytes(first);
    QueueText(3, "new for three");
    QueueText(12, "for twelve");
    PlanetaryReport report = SplitOutbound(g());
    ASSERT_TRUE(report.Outcome);
    EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];
    EXPECT_EQ(ReadFileBytes(first), first_bytes) << "handed over: never changed";
    EXPECT_EQ(AllSpooled(12).size(), 1u);
    if (!flow_way) {
      EXPECT_EQ(AllSpooled(3).size(), 1u);
      const auto queued = Queue();
      ASSERT_EQ(queued.size(), 1u) << "three's second file waits for tomorrow";
      EXPECT_EQ(std::string(queued[0].Body.begin(), queued[0].Body.end()), "new for three");
      continue;
    }
    ASSERT_EQ(AllSpooled(3).size(), 2u);
    EXPECT_TRUE(Queue().empty());
    const auto three = FileEntries(Out(3));
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(std::string(three[1].Body.begin(), three[1].Body.end()), "new for three");
    EXPECT_EQ(TextLines(ReadFileBytes(flow / "00630003.clo")),
              (std::vector<std::string>{"^" + fs::absolute(first).string(), "^" + fs::absolute(Out(3)).string()}));
    // Own window of the cycle for kingdom 2 (second of five listed), the second a cycle later.
    const auto t1 = fs::last_write_time(first), t2 = fs::last_write_time(Out(3));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(t2 - t1).count(), 5 * kFileTimeSlot);
    EXPECT_EQ(fs::last_write_time(AllSpooled(12)[0]), t2) << "the same run's files share the time";
  }
}

TEST(FileTimeTest, EachKingdomHasAWindowAndEveryFileOfOursIsLaterThanTheLast) {
  struct Case {
    int index, count;
    int64_t now, last, expected;
  };
  const Case cases[] = {
      // Three kingdoms listed: a cycle of 15 s, 1005 = 67 cycles.
      {0, 3, 1005, 0, 1005},     // the first second of the first window
      {0, 3, 1010, 0, 1005},     // the last one at or before now
      {1, 3, 1010, 0, 1010},     // the second kingdom's window begins 5 s later
      {2, 3, 1010, 0, 1000},     // the third's 10 s later, the cycle before
      {0, 3, 1010, 1010, 1020},  // not later than the last: the next window
      {0, 3, 1010, 5000, 5010},  // a last time in the future (a clock put back)
      {49, 50, 1000, 0, 995},    // 995 = 3 * 250 + 245
      {0, 1, -7, -100, -10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFileTime({c.index, c.count}, c.now, c.last), c.expected) << c.index << " " << c.now << " " << c.last;
  // The windows of two kingdoms are never within 2 s of each other, also
  // when the tosser stamps the copy up to a second later.
  for (int a = 0; a < 50; ++a)
    for (int b = a + 1; b < 50; ++b) {
      const int64_t d = ChooseFileTime({a, 50}, 123456, 0) - ChooseFileTime({b, 50}, 123456, 0);
      const int64_t cycle = 50 * kFileTimeSlot;
      const int64_t m = ((d % cycle) + cycle) % cycle;
      EXPECT_GE(std::min(m, cycle - m), 5) << a << " " << b;
    }
  // The netmail way waits for the start of its window.
  EXPECT_EQ(WaitForWindowMs({1, 3}, 1010'000), 0);
  EXPECT_EQ(WaitForWindowMs({1, 3}, 1010'999), 0);
  EXPECT_EQ(WaitForWindowMs({1, 3}, 1011'000), 14'000);
  EXPECT_EQ(WaitForWindowMs({2, 3}, 1005'250), 9'750);
}

TEST_F(PacketTest, NoQueueTouchesNoFile) {
  QueueText(3, "for three");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  const fs::path sent = Out(3);
  const std::string bytes = ReadFileBytes(sent);
  const std::string msg = ReadFileBytes(Netmail() / "2.msg");
  PlanetaryReport report = SplitOutbound(g());
  EXPECT_TRUE(report.Outcome);
  EXPECT_EQ(ReadFileBytes(sent), bytes) << "its message still waits for the tosser";
  EXPECT_EQ(FilesOf(Netmail()), (std::vector<fs::path>{"2.msg"}));
  EXPECT_EQ(ReadFileBytes(Netmail() / "2.msg"), msg);
  // Once the tosser has exported the message (and deleted it), it sends a
  // copy of its own: the folder goes.
  fs::remove(Netmail() / "2.msg");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_FALSE(fs::exists(sent.parent_path()));
}

TEST_F(PacketTest, ARefusedSendKeepsItsPacketsAndTheNextRunSendsThem) {
  const fs::path flow = dir_ / "mail" / "outbound";
  struct Case {
    const char* what;
    int kingdom;
    bool flow_way;
    std::function<void()> refuse, mend;
    const char* refusal;
  };
  const Case cases[] = {
      {"a kingdom not in the node list", 40, false, [] {},
       [&] {
         WriteFileBytes(File("CTNODES.DAT"),
                        ReadFileBytes(File("CTNODES.DAT")) + NodeListText({{40, "Far Away", "99/40"}}));
         ASSERT_TRUE(LoadPlanetaryConfig(g()));
       },
       "kingdom 40 is not in CTNODES.DAT"},
      {"a netmail that cannot be written", 12, false, [&] { fs::remove_all(Netmail()); },
       [&] { fs::create_directories(Netmail()); }, "could not be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(flow);
    fs::create_directories(flow);
    JoinPlanet(2, 7, c.flow_way ? flow.string() : "");
    fs::remove_all(dir_ / "OUTBOUND");
    fs::remove(File("CTS.LOC"));
    // Netmail messages, or lines in the flow files.
    auto handed_over = [&] {
      size_t n = 0;
      if (!c.flow_way) return FilesOf(Netmail()).size();
      for (const fs::path& f : FilesOf(flow))
        if (f.extension() == ".clo") n += TextLines(ReadFileBytes(flow / f)).size();
      return n;
    };
    c.refuse();
    const size_t before = handed_over();
    QueueText(c.kingdom, "first");
    PlanetaryReport report = SplitOutbound(g());
    ASSERT_TRUE(report.Outcome);
    ASSERT_EQ(report.Problems.size(), 1u);
    EXPECT_NE(report.Problems[0].find(c.refusal), std::string::npos) << report.Problems[0];
    EXPECT_NE(report.Problems[0].find("stays in CTS.LOC for the next run"), std::string::npos);
    EXPECT_EQ(handed_over(), before);
    ASSERT_EQ(FileEntries(File("CTS.LOC")).size(), 1u) << "kept for the next run";

    // The next run sends it, with what was queued since, in one file.
    c.mend();
    QueueText(c.kingdom, "second");
    report = SplitOutbound(g());
    ASSERT_TRUE(report.Outcome);
    EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];
    EXPECT_EQ(handed_over(), before + 1);
    EXPECT_FALSE(fs::exists(File("CTS.LOC")));
    const auto sent = FileEntries(Out(c.kingdom));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Type, "RECON_UPDATE");
    EXPECT_EQ(std::string(sent[1].Body.begin(), sent[1].Body.end()), "first");
    EXPECT_EQ(std::string(sent[2].Body.begin(), sent[2].Body.end()), "second");

    // A run with nothing new sends nothing again.
    ASSERT_TRUE(SplitOutbound(g()).Outcome);
    EXPECT_EQ(handed_over(), before + 1);
  }
}

// The mailer's busy flag: a live one makes the file wait in its folder
// (its entries are out of the queue: it is in the commit) until the next
// run; one left by a killed program is removed, with a line.
TEST_F(PacketTest, AHeldBusyFlagMakesTheFileWaitAndALeftOneIsRemoved) {
  const fs::path flow = dir_ / "mail" / "outbound";
  fs::create_directories(flow);
  JoinPlanet(2, 7, flow.string());
  const std::string live = std::to_string(::getpid()) + "\n";  // this process: alive
  WriteFileBytes(flow / "00630003.bsy", live);
  QueueText(3, "first");
  PlanetaryReport report = SplitOutbound(g());
  ASSERT_TRUE(report.Outcome);
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_NE(report.Problems[0].find("is held by process " + std::to_string(::getpid())), std::string::npos)
      << report.Problems[0];
  EXPECT_NE(report.Problems[0].find("waits in"), std::string::npos) << report.Problems[0];
  EXPECT_FALSE(fs::exists(flow / "00630003.clo"));
  EXPECT_TRUE(Queue().empty()) << "the entries are in the file that waits";
  const fs::path waiting = Out(3);
  EXPECT_TRUE(fs::exists(waiting.parent_path() / "HANDOVER.TXT"));

  // A flag whose process is gone.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  WriteFileBytes(flow / "00630003.bsy", std::to_string(child) + "\n");
  QueueText(3, "second");
  report = SplitOutbound(g());
  ASSERT_TRUE(report.Outcome);
  EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];
  EXPECT_NE(ReadFileBytes(File("ERRORS.LOG")).find("00630003.bsy of process " + std::to_string(child)),
            std::string::npos)
      << ReadFileBytes(File("ERRORS.LOG"));
  EXPECT_NE(ReadFileBytes(File("ERRORS.LOG")).find("that process is gone) and was removed"), std::string::npos);
  EXPECT_FALSE(fs::exists(flow / "00630003.bsy"));
  // The file that waited goes first, then the new one; each once.
  const auto all = AllSpooled(3);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(TextLines(ReadFileBytes(flow / "00630003.clo")),
            (std::vector<std::string>{"^" + fs::absolute(waiting).string(), "^" + fs::absolute(all[1]).string()}));
  EXPECT_FALSE(fs::exists(waiting.parent_path() / "HANDOVER.TXT"));
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_EQ(TextLines(ReadFileBytes(flow / "00630003.clo")).size(), 2u) << "nothing handed over twice";
}

// A run killed between its commit and the last step of a hand-over leaves a
// scratch message (netmail) or a note (flow file); the next run finishes
// each once, and never for a file whose step was done.
TEST_F(PacketTest, AHandOverLeftHalfDoneIsFinishedOnce) {
  QueueText(3, "for three");
  QueueText(12, "for twelve");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  ASSERT_EQ(FilesOf(Netmail()), (std::vector<fs::path>{"2.msg", "3.msg"}));
  // As if the run had been killed after the commit and the first rename.
  fs::rename(Netmail() / "3.msg", Netmail() / "cts99999-2.tmp");
  WriteFileBytes(Netmail() / "cts1-7.tmp", "not ours: too short for a message");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_EQ(FilesOf(Netmail()), (std::vector<fs::path>{"2.msg", "3.msg", "cts1-7.tmp"}));
  EXPECT_EQ(Subject(ReadFileBytes(Netmail() / "3.msg")), fs::absolute(Out(12)).string());
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_EQ(FilesOf(Netmail()).size(), 3u) << "nothing twice";

  // The flow-file way: the note says which line to add, once.
  const fs::path flow = dir_ / "mail" / "outbound";
  fs::create_directories(flow);
  JoinPlanet(2, 7, flow.string());
  QueueText(9, "for nine");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  const fs::path nine = fs::absolute(Spooled(9));
  ASSERT_EQ(TextLines(ReadFileBytes(flow / "00630009.clo")), (std::vector<std::string>{"^" + nine.string()}));
  WriteFileBytes(nine.parent_path() / "HANDOVER.TXT", "9 1000 " + nine.filename().string() + "\n");
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_EQ(TextLines(ReadFileBytes(flow / "00630009.clo")).size(), 1u) << "the flow file names it already";
  EXPECT_FALSE(fs::exists(nine.parent_path() / "HANDOVER.TXT"));
  // The mailer sent it and deleted it: the note of a file that is gone adds nothing.
  fs::remove(flow / "00630009.clo");
  WriteFileBytes(nine.parent_path() / "HANDOVER.TXT", "9 1000 " + nine.filename().string() + "\n");
  fs::remove(nine);
  ASSERT_TRUE(SplitOutbound(g()).Outcome);
  EXPECT_FALSE(fs::exists(flow / "00630009.clo"));
  EXPECT_FALSE(fs::exists(nine.parent_path())) << "an empty folder goes";
}

// Control bytes, as another board (or kingdom 1's node list) may hold them.
constexpr std::string_view kNasty = "\x1b[2J\x07\x08\x7f\x12";

bool HasControlByte(std::string_view s, std::string_view allowed = "") {
  for (char c : s) {
    const auto b = static_cast<uint8_t>(c);
    if ((b < 32 || b == 127) && allowed.find(c) == std::string_view::npos) return true;
  }
  return false;
}

TEST_F(PacketTest, TextFromOtherBoardsReachesNoScreenReportOrNewsWithAControlByte) {
  WriteFileBytes(File("CTNODES.DAT"),
                 NodeListText({{1, "Alpha Kingdom", "99/1"}, {2, "Beta Realm", "99/2"}}) + "3\r\nGam" +
                     std::string(kNasty) + "ma\r\n99/3\r\nCi" + std::string(kNasty) + "\r\n\x1b\x07\r\nFr" +
                     std::string(kNasty) + "\r\n-----\r\n");
  ASSERT_TRUE(LoadPlanetaryConfig(g()));
  const Kingdom& gamma = g().planet.Kingdoms[3];
  for (const std::string& text : {gamma.Name, gamma.City, gamma.Region, gamma.Country})
    EXPECT_FALSE(HasControlByte(text)) << text;
  EXPECT_EQ(gamma.Name, "Gam?[2J????ma");

  EmpireRecord& a = g().rec.Empire('A');
  PlanetRecord recon = ReconOf(3, "Iron" + std::string(kNasty) + "hold", 1);
  recon.Version = "v0.0601" + std::string(kNasty);
  const PlanetMessageBody letter = FromIronhold({'A'}, "\x0E" "Hail" + std::string(kNasty) + "!");
  TerroristResultBody result;
  result.Title = "Spied" + std::string(kNasty);
  result.Detail = "Tanks" + std::string(kNasty);
  result.SenderLetter = 'A';
  result.SenderId = a.EmpireId;
  result.SenderKingdom = 2;
  result.TargetKingdom = 3;
  TerroristOpBody op;  // the operation it answers
  op.SenderLetter = 'A';
  op.SenderId = a.EmpireId;
  op.SenderKingdom = 2;
  op.TargetKingdom = 3;
  WriteBytes(File("SENTOPS.CT"), EncodeSentOps({op}));
  const AttackPartyRecord strike = StrikeFromKingdom3(10);
  Deliver("007CTS$$.024", Entry("RECON_UPDATE", 2, EncodeRecord(recon)) + Entry("MESSAGE", 2, EncodeRecord(letter)) +
                              Entry("TERRORIST_RESULT", 2, EncodeRecord(result)) +
                              Entry("ATTACK", 2, EncodeRecord(strike)));
  PlanetaryReport report = ProcessInbound(g());
  ASSERT_TRUE(report.Outcome);
  EXPECT_TRUE(report.Problems.empty()) << report.Problems[0];

  const PlanetRecord stored = Planet(3);
  EXPECT_EQ(stored.EmpireName(0), "Iron?[2J????hold");
  EXPECT_FALSE(HasControlByte(stored.Version));
  const std::string news = ReadFileBytes(File("CTNEWS.TOD"));
  EXPECT_NE(news.find("Northmark invaded from Gam?[2J????ma (Iron?[2J????hold)"), std::string::npos) << news;
  EXPECT_FALSE(HasControlByte(news, "\r\n")) << news;
  const std::vector<uint8_t> reports = ReadBytes(File("REPORTS.CT"));
  ASSERT_EQ(reports.size(), 2 * kReportRecordSize);
  for (const ReportRecord& r : DecodeRecords<ReportRecord>(reports, kReportRecordSize))
    for (const std::string& line : r.ReportLines) EXPECT_FALSE(HasControlByte(line)) << line;
  PlanetMessageBody arrived;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(ReadBytes(File("MESSAGES.CTF"))), arrived));
  EXPECT_EQ(arrived.Message.Lines[0], "\x0E" "Hail[2J\x07\x08!") << "the colour codes stay, no other control byte";

  // And on the screens.
  Sent();
  ListKingdoms(g());
  g().CurrentLetter = 'A';
  keys_.Remote("I");
  ReadPlanetMessages(g());
  const std::string out = Sent();
  EXPECT_NE(out.find("Gam?[2J????ma"), std::string::npos) << out;
  EXPECT_NE(out.find("Hail[2J!"), std::string::npos) << out;
  EXPECT_FALSE(HasControlByte(out, "\r\n")) << out;
}

TEST_F(PacketTest, AnUnknownTypeIsReadOverAndWhatFollowsIsHandled) {
  const std::vector<uint8_t> odd(37, 0xAB);
  std::vector<uint8_t> message = MessageBody('m');
  message[0] = 9;  // from kingdom 9
  message[1] = 0;
  message[2] = 2;  // to us
  message[3] = 0;
  Deliver("007CTS$$.024", ReconEntry(9, "Ninefold", 4321) + Entry("SOMETHING_NEW", 2, odd) +
                              Entry("MESSAGE", 2, message));
  PacketScan scan = ScanPackets(ReadBytes(Inbound() / "007CTS$$.024"));
  ASSERT_EQ(scan.Entries.size(), 3u);
  EXPECT_EQ(scan.Entries[2].Type, "MESSAGE");
  EXPECT_EQ(scan.Entries[2].Body, message) << "a body over 500 bytes is read whole";

  PlanetaryReport report = ProcessInbound(g());
  ASSERT_TRUE(report.Outcome);
  EXPECT_TRUE(report.Problems.empty());
  EXPECT_EQ(Planet(9).EmpireName(0), "Ninefold");
  EXPECT_EQ(ReadFileBytes(File("MESSAGES.CTF")).size(), 1735u) << "the message after the unknown type";
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024")) << "handled and deleted";
}

TEST_F(PacketTest, AReceivedReconIsStoredWhole) {
  PlanetRecord sent = ReconOf(12, "Twelve Towers", 777);
  sent.HaveRecon = 0;  // set on arrival
  for (int slot = 1; slot < 25; ++slot) sent.SetEmpireName(slot, "Empire " + std::to_string(slot));
  Deliver("007CTS$$.020", Entry("RECON_UPDATE", 2, EncodeRecord(sent)));
  ASSERT_TRUE(ProcessInbound(g()).Outcome);
  sent.HaveRecon = 1;
  EXPECT_EQ(EncodeRecord(Planet(12)), EncodeRecord(sent));
}

TEST_F(PacketTest, AReconRequestFromNineQueuesOurCurrentEmpiresForNine) {
  ReconRequestBody req;
  req.Requester = 9;
  req.Requested = 2;
  Deliver("007CTS$$.023", ReconEntry(9, "Ninefold", 1) + Entry("RECON_REQUEST", 2, EncodeRecord(req)));
  g().rec.Empire('A').Score = 5000;  // in memory now, as the run has it
  ASSERT_TRUE(ProcessInbound(g()).Outcome);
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
    ASSERT_TRUE(ProcessInbound(g()).Outcome);
    EXPECT_FALSE(fs::exists(File("CTS.LOC"))) << requester;
    EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.023")) << "handled: " << requester;
  }
}

TEST_F(PacketTest, ASettingsBroadcastIsTakenAndSaved) {
  ConfigUpdateBody c;
  c.StartDate = DateTime7{2027, 1, 4, 1, 0, 0, 0};
  c.TurnsPerDay = 8;
  c.ProtectionTurns = 3;
  c.LandAtStart = 5000;
  c.LandPerDay = 70;
  c.BankInterest = 4;
  c.PlanetaryTax = 25;
  c.DaysBetweenTurns = 2;
  Deliver("007CTS$$.021", ReconEntry(1, "Alpha", 1) + Entry("CONFIG_UPDATE", 2, EncodeRecord(c)));
  ASSERT_TRUE(ProcessInbound(g()).Outcome);
  LoadGameFiles(g());  // what reached the disk
  const GameData& d = g().rec.Data;
  EXPECT_EQ(d.StartDate, c.StartDate);
  EXPECT_EQ(d.TurnsPerDay, 8);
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
  ASSERT_TRUE(ProcessInbound(g()).Outcome);
  EXPECT_TRUE(fs::exists(Inbound() / "008CTS$$.024"));
  EXPECT_EQ(Planet(9).HaveRecon, 0);
  EXPECT_EQ(Planet(3).EmpireName(0), "Lower Case");
}

TEST_F(PacketTest, UpdateQueuesNothingOnKingdomTwo) {
  EXPECT_TRUE(RunJob(RunUpdateJob));
  EXPECT_FALSE(fs::exists(File("CTS.LOC")));
}

TEST_F(PacketTest, UpdateOnKingdomOneSendsTheStoredSettingsToEveryOtherListedKingdom) {
  JoinPlanet(1);
  g().rec.Data.TurnsPerDay = 0;  // what is in memory does not count: GAMEDATA.CT does
  EXPECT_TRUE(RunJob(RunUpdateJob));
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
  PlanetaryStatus stop = RunJob(RunPlanetaryJob);
  EXPECT_EQ(stop.ExitCode, 0);
  EXPECT_EQ(stop.Message, "ERROR:  PLANET.CTS missing.");
  EXPECT_TRUE(fs::exists(Inbound() / "007CTS$$.024")) << "the file waits for P_SETUP";
}

TEST_F(PacketTest, OldReconsAreAskedForAgain) {
  PlanetRecord fresh = ReconOf(3, "Gamma", 1);
  fresh.Taken = DateTime7{2026, 12, 27, 0, 23, 0, 0};  // four days ago
  PlanetRecord old = ReconOf(9, "Delta", 1);
  old.Taken = DateTime7{2026, 12, 26, 6, 23, 0, 0};  // five days ago
  ASSERT_TRUE(WritePlanet(g(), fresh));
  ASSERT_TRUE(WritePlanet(g(), old));
  ASSERT_TRUE(RefreshRecons(g()));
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
  ASSERT_TRUE(ProcessInbound(g()).Outcome);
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
