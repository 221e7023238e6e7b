// What the mail software leaves in the inbound as it really behaves: a file
// sent again, a second arrival of a name renamed with a number, the tosser's
// notices of the files it received.
#include <gtest/gtest.h>

#include <chrono>

#include "game/planetary/mail.h"
#include "game/planetary/planetary_jobs.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

class ArrivalTest : public PlanetTest {
 protected:
  void SetUp() override {
    JoinPlanet(2);
    Found('A', "ANN", "Northmark");
    SaveGameFiles(g());
  }
  std::string Log() { return ReadFileBytes(File("ERRORS.LOG")); }
  void Age(const std::string& name, int minutes) {
    fs::last_write_time(Inbound() / name, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
  }
  // Kingdom 3's message with the text, for our empire A.
  std::string Letter(const std::string& text) {
    return Entry("MESSAGE", 2, EncodeRecord(FromIronhold({'A'}, text)));
  }
  std::vector<std::string> ArrivedTexts() {
    std::vector<std::string> out;
    for (const PlanetMessageBody& m :
         DecodeRecords<PlanetMessageBody>(ReadBytes(File("MESSAGES.CTF")), kPlanetMessageSize))
      out.push_back(m.Message.Lines[0]);
    return out;
  }
  // A stored message as the tosser writes one for a received file.
  void Notice(int number, const std::string& to, const std::string& subject, uint16_t attribute) {
    NetmailHeader h;
    h.FromName = ZeroPadded<36>("CTS System");
    h.ToName = ZeroPadded<36>(to);
    h.Subject = ZeroPadded<72>(subject);
    h.Attribute = attribute;
    const std::vector<uint8_t> bytes = EncodeNetmail(h);
    WriteFileBytes(Netmail() / (std::to_string(number) + ".msg"), std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(ArrivalTest, AFileSentAgainIsPutAsideAndChangesNothing) {
  const std::string file = ReconEntry(3, "Ironhold", 5) + Letter("Once only");
  Deliver("007CTS$$.024", file);
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(ArrivedTexts(), (std::vector<std::string>{"Once only"}));

  // The mailer sends it again after a broken session: a renamed copy, and
  // later one under its own name.
  for (const std::string name : {"007CTS$$.024.1", "007CTS$$.024"}) {
    SCOPED_TRACE(name);
    fs::remove(File("ERRORS.LOG"));
    Deliver(name, file);
    ASSERT_TRUE(RunJob(RunPlanetaryJob));
    EXPECT_EQ(ArrivedTexts(), (std::vector<std::string>{"Once only"})) << "not stored twice";
    EXPECT_FALSE(fs::exists(Inbound() / name));
    EXPECT_NE(Log().find("it is a duplicate of the file 007CTS$$.024 taken on 2026-12-31 at 10:00:00"),
              std::string::npos)
        << Log();
  }
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.024.1")), file);
  EXPECT_EQ(ReadFileBytes(Quarantined("007CTS$$.024")), file);

  // A file that differs in one byte is another file.
  Deliver("007CTS$$.024", ReconEntry(3, "Ironhold", 6) + Letter("Once only"));
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(ArrivedTexts().size(), 2u);
}

TEST_F(ArrivalTest, TheListOfFilesTakenKeepsThirtyDays) {
  // One taken 31 days ago and one 29 days ago (seconds since 1970 of the
  // scripted clock's day, minus the days).
  const int64_t now = UnixSeconds(DateTime7{2026, 12, 31, 4, 10, 0, 0});
  const std::string a = ReconEntry(3, "Old", 1), b = ReconEntry(3, "Recent", 1);
  char line[200];
  std::string log;
  for (const auto& [bytes, days] : {std::pair{a, 31}, std::pair{b, 29}}) {
    const std::vector<uint8_t> v(bytes.begin(), bytes.end());
    std::snprintf(line, sizeof line, "%lld 2026-12-01 10:00:00 %016llx %zu 007CTS$$.021\n",
                  static_cast<long long>(now - days * 86400), static_cast<unsigned long long>(ContentHash(v)),
                  v.size());
    log += line;
  }
  WriteFileBytes(File("CTSTAKEN.LOG"), log);
  Deliver("007CTS$$.021", a);
  Deliver("007CTS$$.022", b);
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_FALSE(fs::exists(Quarantined("007CTS$$.021"))) << "forgotten after 30 days: taken";
  EXPECT_TRUE(fs::exists(Quarantined("007CTS$$.022")));
  const std::vector<TakenLine> taken = ReadTakenLog(g());
  ASSERT_EQ(taken.size(), 2u) << "the old line is gone, the new file's is there";
  EXPECT_EQ(taken[0].When, now - 29 * 86400);
  EXPECT_EQ(taken[1].Name, "007CTS$$.021");
}

TEST_F(ArrivalTest, RenamedArrivalsAreTakenOldestFirstAndInNumberOrder) {
  // Three files of one name from kingdom 3; the mailer numbered the later
  // ones. Two have the same time: the number decides.
  Deliver("007CTS$$.024.10", ReconEntry(3, "Ironhold", 3) + Letter("third"));
  Deliver("007CTS$$.024.2", ReconEntry(3, "Ironhold", 2) + Letter("second"));
  Deliver("007CTS$$.024", ReconEntry(3, "Ironhold", 1) + Letter("first"));
  Age("007CTS$$.024", 30);
  const auto same = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  fs::last_write_time(Inbound() / "007CTS$$.024.10", same);
  fs::last_write_time(Inbound() / "007CTS$$.024.2", same);
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(ArrivedTexts(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(Planet(3).Score[0], 3) << "the last recon stays";

  // Node lists: the newest is the one that stays, and none is left behind.
  JoinPlanet(2);
  const std::string older = NodeListText({{1, "Alpha Kingdom", "99/1"}, {2, "Beta Realm", "99/2"}});
  const std::string newer = older + NodeListText({{7, "Newcomer", "99/7"}});
  Deliver("CTNODES.DAT.1", newer);
  Deliver("CTNODES.DAT", older);
  Age("CTNODES.DAT", 20);
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(ReadFileBytes(File("CTNODES.DAT")), newer);
  EXPECT_FALSE(fs::exists(Inbound() / "CTNODES.DAT"));
  EXPECT_FALSE(fs::exists(Inbound() / "CTNODES.DAT.1"));
}

TEST_F(ArrivalTest, TheTossersNoticesOfTakenFilesGo) {
  Deliver("007CTS$$.024", ReconEntry(3, "Ironhold", 1));
  Deliver("007CTS$$.124", ReconEntry(3, "Not for us", 1));  // put aside, not taken
  Notice(2, "CTS System", "007CTS$$.024", 16 | 2 | 1);
  Notice(3, "CTS System", "/var/in/CTNODES.DAT", 16);
  Notice(4, "CTS System", "007CTS$$.023", 16);  // its file was taken by an earlier run
  Notice(5, "Sysop", "007CTS$$.024", 16);       // someone else's mail
  Notice(6, "CTS System", "007CTS$$.024", 0);   // no file attached
  Notice(7, "CTS System", "007CTS$$.021", 16 | 256);  // our own (local) message
  Notice(8, "CTS System", "README.TXT", 16);    // another file
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
  EXPECT_EQ(FilesOf(Netmail()), (std::vector<fs::path>{"5.msg", "6.msg", "7.msg", "8.msg"}));
  // A notice tossed before its file is taken stays until it is (here the
  // file waits renamed).
  Deliver("007CTS$$.025.1", ReconEntry(3, "Ironhold", 2));
  Notice(9, "CTS System", "007CTS$$.025", 16);
  auto packets = [](const Game&, const std::string& name) { return name.rfind("007CTS$$.", 0) == 0; };
  EXPECT_EQ(RemoveTakenNotices(g(), packets), 0);
  EXPECT_TRUE(fs::exists(Netmail() / "9.msg"));
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  EXPECT_FALSE(fs::exists(Netmail() / "9.msg"));
}

}  // namespace
}  // namespace cts::test
