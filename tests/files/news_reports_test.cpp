// The news files and the report queue.
#include <gtest/gtest.h>

#include "tests/support/game_dir_fixture.h"
#include "game/records/codec.h"
#include "game/records/fields.h"
#include "game/records/report_record.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/files/news.h"

namespace cts::test {
namespace {

// The news and the reports reach the disk with the next commit.
class NewsTest : public GameDirTest {
 protected:
  // Pending is replaced by an empty commit afterwards, or the next call would carry out the same
  // appends again. A failed ASSERT leaves only this method, not the test that called it, and then
  // Pending keeps its contents.
  void Commit() {
    ASSERT_TRUE(CarryOutCommit(dir_, game_.Pending).ok());
    game_.Pending = FileCommit{};
  }
};

// The hex escape ends at the colon, which is no hex digit. The date is that of the fixture's
// clock, and three line ends follow the text that NewsHeaderLine gives.
const std::string kHeader =
    "Cinder Thrones Supreme v0.0601\xE2: News File         6-15-1994\r\n\r\n\r\n";

TEST_F(NewsTest, HeaderBytes) {
  const DateTime7 dt{2001, 1, 2, 0, 0, 0, 0};
  // Month and day carry no leading zeros, and the line comes without a line end.
  EXPECT_EQ(NewsHeaderLine(dt), "Cinder Thrones Supreme v0.0601\xE2: News File         1-2-2001");
}

TEST_F(NewsTest, FirstAddNewsCreatesAFileWithoutHeader) {
  AddNews(game_, "The Empire of Ashland was attacked!");
  AddNews(game_, "Second line");
  EXPECT_FALSE(FileExists(Path("CTNEWS.TOD")));  // not before the commit
  Commit();
  // Each item is followed by an empty line. The header is written by RollNews alone, so a file
  // begun by AddNews has none.
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")),
            "The Empire of Ashland was attacked!\r\n\r\nSecond line\r\n\r\n");
}

TEST_F(NewsTest, RollMovesTodayToYesterdayAndStartsWithTheHeader) {
  WriteText(Path("CTNEWS.YES"), "day before\r\n\r\n");
  AddNews(game_, "Something happened");
  // The news item is still waiting for the commit here, so the roll has to move queued text too
  // and not just what is on disk.
  RollNews(game_);
  Commit();
  EXPECT_EQ(ReadText(Path("CTNEWS.YES")), "Something happened\r\n\r\n");
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")), kHeader);
  AddNews(game_, "Next day");
  Commit();
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")), kHeader + "Next day\r\n\r\n");
}

TEST_F(NewsTest, TwoQuietDaysLeaveOnlyTheHeaderInYesterday) {
  AddNews(game_, "Old");
  RollNews(game_);
  Commit();
  // Today's file holds just the header by now; it is moved like any other, and "Old" is lost with
  // the former yesterday.
  RollNews(game_);
  Commit();
  EXPECT_EQ(ReadText(Path("CTNEWS.YES")), kHeader);
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")), kHeader);
}

TEST_F(NewsTest, RollWithoutTodayOnlyRemovesYesterday) {
  WriteText(Path("CTNEWS.YES"), "old");
  RollNews(game_);
  Commit();
  EXPECT_FALSE(FileExists(Path("CTNEWS.YES")));
  // With no file to move, the roll does not start a new one with a header either.
  EXPECT_FALSE(FileExists(Path("CTNEWS.TOD")));
}

class ReportsTest : public NewsTest {
 protected:
  // Id 7 in slot C keeps the two apart: reports are addressed by EmpireId, not by the slot's
  // letter or position.
  ReportsTest() {
    game_.Today = 1625.5;
    game_.CurrentLetter = 'C';
    game_.rec.Empire('C').EmpireId = 7;
    OpenRemote(false);
  }
  // Commits what is queued, then reads the whole file back. Both checks use EXPECT because ASSERT
  // cannot be used in a function that returns a value. The first finds a part-written end, the
  // second a record that decoding gave up on.
  std::vector<ReportRecord> Records() {
    if (!game_.Pending.Empty()) Commit();
    const auto bytes = ReadBytes(Path("REPORTS.CT"));
    EXPECT_EQ(bytes.size() % kReportRecordSize, 0u);
    std::vector<ReportRecord> out = DecodeRecords<ReportRecord>(bytes, kReportRecordSize);
    EXPECT_EQ(out.size(), bytes.size() / kReportRecordSize) << "a record that cannot be read";
    return out;
  }
};

TEST_F(ReportsTest, RecordLayout) {
  ReportRecord r;
  r.RecipientId = 0x01020304;
  r.ReportLines[0] = "first";
  r.ReportLines[9] = "tenth";
  r.ReportStamp = 1625.25;
  const auto b = EncodeReportRecord(r);
  // The id takes 4 bytes, ten lines take 121 each (a length byte and 120 characters) and the stamp
  // takes 6: 4 + 1210 + 6 = 1220. The stamp therefore starts at 1214 and the tenth line at 4 + 121
  // * 9 = 1093.
  ASSERT_EQ(b.size(), 1220u);
  // The id is stored with its lowest byte first.
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4], 5);
  EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 10), "first");
  EXPECT_EQ(b[4 + 121 * 9], 5);
  EXPECT_EQ(std::string(b.begin() + 4 + 121 * 9 + 1, b.begin() + 4 + 121 * 9 + 6), "tenth");
  const auto stamp = EncodeReal6(1625.25);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1214, b.end()),
            std::vector<uint8_t>(stamp.begin(), stamp.end()));
}

TEST_F(ReportsTest, AddReportCutsTo120AndWidensTheId) {
  AddReport(game_, std::string(130, 'x'), 7);
  AddReport(game_, "negative id", -2);
  const auto recs = Records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].RecipientId, 7);
  EXPECT_EQ(recs[0].ReportLines[0], std::string(120, 'x'));
  EXPECT_EQ(recs[0].ReportLines[1], "");
  EXPECT_EQ(recs[0].ReportStamp, 1625.5);
  EXPECT_EQ(recs[1].RecipientId, -2);
}

TEST_F(ReportsTest, ShownOnceThenKeptAsAnEmptyRecord) {
  AddReport(game_, "You were attacked!", 7);
  AddReport(game_, "Not for you", 8);
  game_.Today = 1626.75;
  // Both reports are still queued for the commit, so ShowReports has to find them there as well as
  // on disk.
  ShowReports(game_);
  EXPECT_EQ(Sent(), "\r\nYou were attacked!\r\n");
  auto recs = Records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].RecipientId, 0);
  EXPECT_EQ(recs[0].ReportLines[0], "");
  // The emptied record takes the day of the showing, not the 1625.5 it was added on.
  EXPECT_EQ(recs[0].ReportStamp, 1626.75);
  EXPECT_EQ(recs[1].RecipientId, 8);
  EXPECT_EQ(recs[1].ReportLines[0], "Not for you");

  // The record now has recipient 0, which no longer matches id 7, so nothing is sent a second
  // time.
  ShowReports(game_);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(ReportsTest, SeveralLinesGetAnEmptyLineAfterThem) {
  ReportRecord r;
  // The recipient and lines are set after ClearReport, which would otherwise wipe them.
  ClearReport(game_, r);
  r.RecipientId = 7;
  r.ReportLines[0] = "Line one";
  r.ReportLines[2] = "Line three";
  AppendReport(game_, r);
  AddReport(game_, "Single", 7);
  ShowReports(game_);
  // The empty second line is skipped. The longer report is closed by an empty line, and the next
  // one opens with its own, which gives three line ends in a row before "Single".
  EXPECT_EQ(Sent(), "\r\nLine one\r\nLine three\r\n\r\n\r\nSingle\r\n");
}

TEST_F(ReportsTest, ThirtyOneLineReportsPauseOnceAfterThe22nd) {
  for (int i = 1; i <= 30; ++i) AddReport(game_, "Report " + std::to_string(i), 7);
  Keys(" ");  // for the pause
  ShowReports(game_);
  const std::string out = Sent();
  const size_t pause = out.find("-=<Paused>=-");
  ASSERT_NE(pause, std::string::npos);
  EXPECT_EQ(out.find("-=<Paused>=-", pause + 1), std::string::npos);
  // Each report sends an empty line and its text, so 44 lines are out by the pause; the empty ones
  // are not counted. The remaining eight reports do not reach a second pause.
  EXPECT_LT(out.find("Report 22\r\n"), pause);
  EXPECT_GT(out.find("Report 23\r\n"), pause);
  EXPECT_EQ(keyboard_.Left(), 0u);
  for (const auto& r : Records()) EXPECT_EQ(r.RecipientId, 0);
}

TEST_F(ReportsTest, ReportsAcrossALongFileAreEachShownOnceInFileOrder) {
  // More records than one read takes, the caller's at both ends and at the
  // borders between reads.
  std::vector<ReportRecord> all(600);
  for (size_t i = 0; i < all.size(); ++i) {
    ClearReport(game_, all[i]);
    all[i].RecipientId = 8;
    all[i].ReportLines[0] = "other " + std::to_string(i);
  }
  // The pairs 255 and 256, and 511 and 512, lie on either side of multiples of 256, where a record
  // could be skipped or shown twice.
  for (size_t i : {0u, 255u, 256u, 511u, 512u, 599u}) {
    all[i].RecipientId = 7;
    all[i].ReportLines[0] = "mine " + std::to_string(i);
  }
  for (const ReportRecord& r : all) AppendReport(game_, r);
  ShowReports(game_);
  EXPECT_EQ(Sent(), "\r\nmine 0\r\n\r\nmine 255\r\n\r\nmine 256\r\n\r\nmine 511\r\n"
                    "\r\nmine 512\r\n\r\nmine 599\r\n");
  const auto recs = Records();
  ASSERT_EQ(recs.size(), all.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].RecipientId, all[i].RecipientId == 7 ? 0 : 8) << i;
    if (all[i].RecipientId == 8) {
      EXPECT_EQ(recs[i].ReportLines[0], all[i].ReportLines[0]) << i;
    }
  }
}

TEST_F(ReportsTest, ColourBytesInAReportReachTheCaller) {
  game_.door_settings.AnsiEnabled = true;
  AddReport(game_, std::string("\x0C") + "Red alert", 7);
  ShowReports(game_);
  // Colour byte 0x0C, which is 12 or bright red, goes out as the ANSI sequence for bold and red.
  // This needs AnsiEnabled set before the showing.
  EXPECT_NE(Sent().find("\x1B[1;31mRed alert"), std::string::npos);
}

TEST_F(ReportsTest, NoFileNoEmpireNothingShown) {
  ShowReports(game_);
  EXPECT_FALSE(FileExists(Path("REPORTS.CT")));
  AddReport(game_, "For C", 7);
  // The character before 'A' stands for no empire, so the report for id 7 must stay unshown and
  // unchanged.
  game_.CurrentLetter = 'A' - 1;
  ShowReports(game_);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Records()[0].RecipientId, 7);
}

TEST_F(ReportsTest, APartWrittenRecordAtTheEndIsOverwrittenByTheNextAppend) {
  AddReport(game_, "Whole", 7);
  Commit();
  auto bytes = ReadBytes(Path("REPORTS.CT"));
  // The file is now 1320 bytes, one whole record of 1220 and a tail of 100. The next append has to
  // start at 1220, over the tail, to end at exactly 2440; writing at the end of the file would put
  // every later record out of step.
  bytes.resize(bytes.size() + 100, 0xEE);  // a crash in the middle of an append
  WriteBytes(Path("REPORTS.CT"), bytes);
  ShowReports(game_);  // the part-written tail is passed over
  EXPECT_EQ(Sent(), "\r\nWhole\r\n");
  AddReport(game_, "After", 7);
  Commit();
  EXPECT_EQ(ReadBytes(Path("REPORTS.CT")).size(), 2 * kReportRecordSize);
  EXPECT_EQ(Records()[1].ReportLines[0], "After");
}

// The daily compaction: what it drops or mends, and that a queue with nothing
// to drop is left as it is (not rewritten, nothing queued for the commit).
TEST_F(ReportsTest, CompactionDropsOnlyWhatNoSlotWantsAndLeavesAWantedQueueAlone) {
  // With id 7 in slot C, ids 7 and 9 are now the wanted ones, and 55 belongs to no slot.
  game_.rec.Empire('D').EmpireId = 9;
  const auto wanted = [&](int32_t id, std::string_view text) {
    return EncodeReportRecord(OneLineReportOn(game_.Today, text, id));
  };
  struct Case {
    const char* name;
    size_t records;        // on disk, for 7 and 9 by turns
    long bad_at;           // -1: none
    int bad;               // 0 recipient 0, 1 recipient 55 (no slot), 2 a length byte of 200, 3 junk padding
    bool torn;             // a part-written record at the end
    int appended;          // -1: none, else the recipient of one appended in the commit
    size_t kept;           // records after the commit
    bool rewritten;        // a new image of the file in the commit
  };
  // A rewrite is due when a record is dropped, a length byte is mended or a torn end is cut off,
  // even if the number of records stays at 1300. Junk behind a line's text is no reason, as the
  // length byte already shuts it out.
  const Case cases[] = {
      {"all wanted", 1300, -1, 0, false, -1, 1300, false},
      {"all wanted, junk after a line's text", 1300, 700, 3, false, -1, 1300, false},
      {"one shown, in the third block", 1300, 1100, 0, false, -1, 1299, true},
      {"one for nobody, the last", 1300, 1299, 1, false, -1, 1299, true},
      {"a damaged length byte", 1300, 600, 2, false, -1, 1300, true},
      {"a torn end", 1300, -1, 0, true, -1, 1300, true},
      {"a wanted one appended", 40, -1, 0, false, 9, 41, false},
      {"an appended one for nobody", 40, -1, 0, false, 55, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A commit left over from the case before would otherwise be carried out on this case's file.
    game_.Pending = FileCommit{};
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < c.records; ++i) {
      auto rec = wanted(i % 2 ? 9 : 7, "report " + std::to_string(i));
      if (static_cast<long>(i) == c.bad_at) {
        // The ids 7 and 9 fit in the lowest byte, so changing rec[0] changes the whole id.
        if (c.bad == 0) rec[0] = 0;
        if (c.bad == 1) rec[0] = 55;
        // Byte 125 is the length byte of the second line.
        if (c.bad == 2) rec[4 + 121] = 200;
        // Byte 104 lies in the first line's field, well behind its text: "report 700" ends at byte
        // 14.
        if (c.bad == 3) rec[4 + 100] = 0xEE;
      }
      bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    if (c.torn) bytes.insert(bytes.end(), 300, 0xAB);
    WriteBytes(Path("REPORTS.CT"), bytes);
    if (c.appended >= 0) AppendReport(game_, OneLineReportOn(game_.Today, "appended", c.appended));
    CompactReports(game_);
    // Pending returns an image only when the whole file is to be replaced; a plain append leaves
    // it null although the commit is not empty.
    EXPECT_EQ(game_.Pending.Pending("REPORTS.CT") != nullptr, c.rewritten);
    if (!c.rewritten && c.appended < 0) {
      EXPECT_TRUE(game_.Pending.Empty());
    }
    const auto recs = Records();
    ASSERT_EQ(recs.size(), c.kept);
    for (const ReportRecord& r : recs) {
      EXPECT_TRUE(r.RecipientId == 7 || r.RecipientId == 9) << r.RecipientId;
      EXPECT_LE(r.ReportLines[0].size(), kReportLineLength);
    }
    // Records has carried out the commit by now, so this reads the final file.
    const auto after = ReadBytes(Path("REPORTS.CT"));
    if (!c.rewritten && c.appended < 0) {
      EXPECT_EQ(after, bytes);  // byte for byte, the junk kept
    }
    if (c.bad == 2 && c.bad_at >= 0) {
      EXPECT_EQ(after[static_cast<size_t>(c.bad_at) * kReportRecordSize + 4 + 121], 120);  // mended
    }
    if (c.bad_at >= 0 && c.bad < 2) {
      // The neighbours show that just the one record went: with 1100 dropped, index 1099 still
      // holds "report 1099" and index 1100 holds "report 1101". When the last record is dropped
      // there is no follower to check.
      EXPECT_EQ(recs[static_cast<size_t>(c.bad_at) - 1].ReportLines[0], "report " + std::to_string(c.bad_at - 1));
      if (static_cast<size_t>(c.bad_at) < recs.size()) {
        EXPECT_EQ(recs[static_cast<size_t>(c.bad_at)].ReportLines[0], "report " + std::to_string(c.bad_at + 1));
      }
    }
  }
}

}  // namespace
}  // namespace cts::test
