// Damaged record files, an erase list that stops part-way, and the pirate
// editor's name limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/game_dir_fixture.h"
#include "game/records/codec.h"
#include "game/session/editor.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/session/reset.h"
#include "game/files/settings_store.h"

namespace cts::test {
namespace {

// Feeds the game routines bad input on disk or at the keyboard and checks what they hold in
// memory, send to the caller and leave in the files. Sound records are encoded first and single
// length bytes then overwritten, so the cause of a wrong result is known. The reset test instead
// blocks one deletion in the middle of a list, and the editor test types more letters than a name
// may hold. The fixtures share game_, the game directory, the scripted keys and the captured
// output, so files and keys must be ready before the routine under test runs.
class DamagedFilesTest : public GameDirTest {
 protected:
  void WriteGoodGameData() {
    GameData d;
    d.TurnsPerDay = 5;
    d.DaysBetweenTurns = 1;
    WriteBytes(Path("GAMEDATA.CT"), EncodeGameDataFile(d));
  }
};

TEST_F(DamagedFilesTest, LengthBytesAboveTheirFieldsAreClampedAndSavedSound) {
  WriteGoodGameData();
  EmpireTable t;
  t[0].PlayerName = std::string(30, 'P');
  t[0].EmpireName = std::string(30, 'E');
  t[1].PlayerName = "NEXT";
  auto empires = EncodeEmpireTable(t);
  // A name field is a length byte followed by 30 characters, so PlayerName fills bytes 0 to 30 and
  // the length byte of EmpireName is byte 31.
  empires[0] = 255;   // PlayerName of slot A
  empires[31] = 200;  // EmpireName of slot A
  empires.resize(empires.size() + 100, 0xEE);  // a longer file is read from its start
  WriteBytes(Path("EMPIRES.CT"), empires);
  PirateTable p;
  p[0].TeamName = std::string(30, 'T');
  auto pirates = EncodePirateTable(p);
  pirates[0] = 255;
  WriteBytes(Path("PIRATES.CT"), pirates);

  LoadGameFiles(game_);
  EXPECT_EQ(game_.rec.Empire('A').PlayerName, std::string(30, 'P'));
  EXPECT_EQ(game_.rec.Empire('A').EmpireName, std::string(30, 'E'));
  EXPECT_EQ(game_.rec.Empire('B').PlayerName, "NEXT");
  EXPECT_EQ(game_.rec.Pirates[0].TeamName, std::string(30, 'T'));

  SaveGameFiles(game_);
  const auto saved = ReadBytes(Path("EMPIRES.CT"));
  ASSERT_EQ(saved.size(), kEmpiresFileSize);
  EXPECT_EQ(saved[0], 30);
  EXPECT_EQ(saved[31], 30);
  EXPECT_EQ(ReadBytes(Path("PIRATES.CT"))[0], 30);
}

TEST_F(DamagedFilesTest, AReportLineWithADamagedLengthShowsAtMost120Characters) {
  game_.CurrentLetter = 'A';
  game_.rec.Empire('A').EmpireId = 4;
  OpenRemote(false);
  ReportRecord mine;
  mine.RecipientId = 4;
  mine.ReportLines[0] = std::string(120, 'x');
  ReportRecord other;
  other.RecipientId = 9;
  other.ReportLines[0] = std::string(120, 'y');
  auto bytes = EncodeReportRecord(mine);
  // Byte 4 follows the four-byte recipient id and is the length of the first line; taken as it is,
  // 255 would run past the line's 120 characters into the lines after it.
  bytes[4] = 255;
  auto second = EncodeReportRecord(other);
  second[4] = 255;
  bytes.insert(bytes.end(), second.begin(), second.end());
  WriteBytes(Path("REPORTS.CT"), bytes);

  ShowReports(game_);
  const std::string out = Sent();
  EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 120);
  EXPECT_EQ(out.find('y'), std::string::npos);

  const auto after = ReadBytes(Path("REPORTS.CT"));
  ASSERT_EQ(after.size(), 2 * kReportRecordSize);
  ReportRecord r;
  ASSERT_TRUE(DecodeReportRecord(after, r));
  EXPECT_EQ(r.RecipientId, 0);
  EXPECT_EQ(r.ReportLines[0], "");
  ASSERT_TRUE(DecodeReportRecord(std::span(after).subspan(kReportRecordSize), r));
  EXPECT_EQ(r.RecipientId, 9);
  EXPECT_EQ(r.ReportLines[0], std::string(120, 'y'));
  // The visit writes back only the record it showed; the daily compaction
  // writes the other one back sound.
  EXPECT_EQ(after[kReportRecordSize + 4], 255);
  // Recipient 9 needs a slot that holds this id, or the compaction would drop that record too. The
  // record already shown has recipient 0 and goes, which leaves one of the two.
  game_.rec.Empire('B').EmpireId = 9;
  CompactReports(game_);
  // The compacted queue reaches REPORTS.CT only with this save.
  SaveGameFiles(game_);
  const auto compacted = ReadBytes(Path("REPORTS.CT"));
  ASSERT_EQ(compacted.size(), kReportRecordSize);
  EXPECT_EQ(compacted[4], 120);
  ASSERT_TRUE(DecodeReportRecord(compacted, r));
  EXPECT_EQ(r.ReportLines[0], std::string(120, 'y'));
}

class ResetStopTest : public GameDirTest {
 protected:
  ResetStopTest() {
    TakeToday(game_);
    OpenRemote(false);
  }
};

TEST_F(ResetStopTest, AFileThatCannotBeDeletedStopsTheEraseListWhereItStands) {
  for (const char* name : kResetEraseList) WriteText(Path(name), std::string("old ") + name);
  // TREATY.CT, third in the list, is a directory with something in it.
  std::filesystem::remove(Path("TREATY.CT"));
  std::filesystem::create_directory(Path("TREATY.CT"));
  // Removing an empty directory can succeed, so the file inside is what makes the deletion fail.
  WriteText(Path("TREATY.CT") / "KEEP", "x");

  Keys("\r");  // Yes
  EXPECT_EQ(ExitCodeOf([&] { ResetGame(game_); }), kErrAccessDenied);
  // Erased in order up to the one that failed; the rest untouched, nothing new.
  EXPECT_FALSE(FileExists(Path("EMPIRES.CT")));
  EXPECT_FALSE(FileExists(Path("GAMEDATA.CT")));
  for (const char* name : {"INVEST.CT", "COVERT.CT", "TRADE.CT", "REPORTS.CT", "MESSAGES.CT",
                           "PIRATES.CT"})
    EXPECT_EQ(ReadText(Path(name)), std::string("old ") + name) << name;
  const std::string out = Sent();
  EXPECT_NE(out.find("Erasing old data files...\r\n"), std::string::npos);
  EXPECT_EQ(out.find("Initializing"), std::string::npos);
}

class PirateNameLimitTest : public GameDirTest {};

TEST_F(PirateNameLimitTest, ANewTeamNameTakesAtMost28Characters) {
  GameData d;
  d.TurnsPerDay = 5;
  d.DaysBetweenTurns = 1;
  WriteBytes(Path("GAMEDATA.CT"), EncodeGameDataFile(d));
  WriteBytes(Path("EMPIRES.CT"), EncodeEmpireTable(EmpireTable{}));
  LoadExtraSettings(game_);
  LoadGameFiles(game_);
  OpenRemote(false);
  // The last four keys end the name, keep the colour and leave the menus. The seven letters beyond
  // 28 have to be swallowed at the name prompt, or they would answer the prompts after it.
  Keys("35" + std::string(35, 'N') + "\r\r00");  // team 5: 35 letters typed, colour kept
  RunSysopEditor(game_);
  EXPECT_EQ(keyboard_.Left(), 0u);
  PirateTable p;
  ASSERT_TRUE(DecodePirateTable(ReadBytes(Path("PIRATES.CT")), p));
  EXPECT_EQ(p[4].TeamName, std::string(28, 'N'));
  // No PIRATES.CT was written, so the load made the default teams, and 12 is the colour team 5 has
  // from there.
  EXPECT_EQ(p[4].TeamColour, 12);
}

}  // namespace
}  // namespace cts::test
