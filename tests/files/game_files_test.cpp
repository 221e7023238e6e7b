// Loading and saving the three record files, PIRATES.CT's defaults and the
// error log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "tests/support/game_dir_fixture.h"
#include "game/records/codec.h"
#include "base/file.h"
#include "game/files/game_files.h"

namespace cts::test {
namespace {

class GameFilesTest : public GameDirTest {
 protected:
  // A complete set of game files as a reset leaves them.
  void WriteGameFiles(int32_t market_land = 100) {
    GameData d;
    d.MarketLand = market_land;
    d.TurnsPerDay = 5;
    d.DaysBetweenTurns = 1;
    d.NextEmpireId = 3;
    WriteBytes(Path("GAMEDATA.CT"), EncodeGameDataFile(d));
    EmpireTable t;
    t[1].PlayerName = "SECOND PLAYER";
    t[1].EmpireId = 2;
    WriteBytes(Path("EMPIRES.CT"), EncodeEmpireTable(t));
    PirateTable p;
    for (size_t i = 0; i < p.size(); ++i) p[i].TeamName = "Team " + std::to_string(i + 1);
    WriteBytes(Path("PIRATES.CT"), EncodePirateTable(p));
  }
};

TEST_F(GameFilesTest, LoadsAllThreeFiles) {
  WriteGameFiles();
  LoadGameFiles(game_);
  EXPECT_EQ(game_.rec.Data.NextEmpireId, 3);
  EXPECT_EQ(game_.rec.Data.MarketLand, 100);
  EXPECT_EQ(game_.rec.Empire('B').PlayerName, "SECOND PLAYER");
  EXPECT_EQ(game_.rec.Pirates[8].TeamName, "Team 9");
  EXPECT_FALSE(FileExists(Path("ERRORS.LOG")));
}

TEST_F(GameFilesTest, NegativeMarketLandLoadsAsZero) {
  WriteGameFiles(-5);
  LoadGameFiles(game_);
  EXPECT_EQ(game_.rec.Data.MarketLand, 0);
}

TEST_F(GameFilesTest, MissingGameDataReportsLogsAndEndsWithZero) {
  WriteGameFiles();
  std::filesystem::remove(Path("GAMEDATA.CT"));
  // A line already in the log shows that the new one is added after it and the file is not started
  // again.
  WriteText(Path("ERRORS.LOG"), "earlier line\r\n");
  EXPECT_EQ(ExitCodeOf([&] { LoadGameFiles(game_); }), 0);
  // The message is 91 characters long: 62 for its first line with the newline and 29 for the
  // second.
  EXPECT_EQ(ScreenText().substr(0, 91),
            "One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run\n"
            "CTS RESET to reset the game.\n");
  EXPECT_EQ(ReadText(Path("ERRORS.LOG")),
            "earlier line\r\nGAMEDATA.CT missing!!  *FATAL ERROR* Run CTS RESET and Reset\r\n");
}

TEST_F(GameFilesTest, MissingEmpiresReportsLogsAndEndsWithZero) {
  WriteGameFiles();
  std::filesystem::remove(Path("EMPIRES.CT"));
  EXPECT_EQ(ExitCodeOf([&] { LoadGameFiles(game_); }), 0);
  // Again 91 characters, now 61 and 30: the file name is one shorter, and "and" is one longer than
  // "to".
  EXPECT_EQ(ScreenText().substr(0, 91),
            "One of your Datafiles is missing!!  [EMPIRES.CT]  Please run\n"
            "CTS RESET and reset the game.\n");
  EXPECT_EQ(ReadText(Path("ERRORS.LOG")),
            "EMPIRES.CT missing!!  *FATAL ERROR*  Run CTS RESET to Reset\r\n");
}

TEST_F(GameFilesTest, ARecordFileThatCannotBeReadIsNoMissingFile) {
  for (const char* name : {"GAMEDATA.CT", "EMPIRES.CT", "PIRATES.CT"}) {
    SCOPED_TRACE(name);
    WriteGameFiles();
    std::filesystem::remove(Path(name));
    // A directory exists under the name but cannot be read as a file. If the load took that for a
    // missing file, it would log a fatal error or, for PIRATES.CT, try to write the defaults over
    // it.
    std::filesystem::create_directory(Path(name));  // something in the file's place
    const ProgramExit end = ExitOf([&] { LoadGameFiles(game_); });
    EXPECT_EQ(end.code, 5);
    EXPECT_NE(end.fault.find(name), std::string::npos) << end.fault;
    EXPECT_EQ(ScreenText().find("missing"), std::string::npos) << ScreenText();
    EXPECT_TRUE(std::filesystem::is_directory(Path(name))) << "left as it is, not written afresh";
    // The directory has to go before the next pass, where WriteGameFiles writes a plain file of
    // this name again.
    std::filesystem::remove(Path(name));
  }
}

TEST_F(GameFilesTest, ShortFilesEndWithADiskReadError) {
  for (const char* name : {"GAMEDATA.CT", "EMPIRES.CT", "PIRATES.CT"}) {
    SCOPED_TRACE(name);
    WriteGameFiles();
    auto bytes = ReadBytes(Path(name));
    // One byte less than the full size is enough to fail. No defaults are filled in for the lost
    // end, not even for PIRATES.CT.
    bytes.pop_back();
    WriteBytes(Path(name), bytes);
    EXPECT_EQ(ExitCodeOf([&] { LoadGameFiles(game_); }), 100);
    EXPECT_FALSE(FileExists(Path("ERRORS.LOG")));
  }
}

TEST_F(GameFilesTest, MissingPiratesFileIsRecreatedWithDefaultsAndFreshForces) {
  WriteGameFiles();
  std::filesystem::remove(Path("PIRATES.CT"));
  // Team 1 gets the highest draws, the rest draw 0 (an empty script).
  for (int32_t v : {999, 999, 1999, 2999, 74, 499, 499, 399}) random_.PushInt(v);
  LoadGameFiles(game_);
  const auto& p = game_.rec.Pirates;
  EXPECT_EQ(p[0].TeamName, "Galactic Imperialists");
  EXPECT_EQ(p[0].TeamColour, 9);
  EXPECT_EQ(p[2].TeamName, "Thieves' Guild");
  EXPECT_EQ(p[5].TeamName, "Armed Terrorists Internat'l");
  EXPECT_EQ(p[8].TeamName, "World Terrorist Organization");
  EXPECT_EQ(p[8].TeamColour, 5);
  EXPECT_EQ(p[0].Soldiers, 999);
  EXPECT_EQ(p[0].Tanks, 999);
  EXPECT_EQ(p[0].Jets, 1999);
  EXPECT_EQ(p[0].MissileBases, 2999);
  EXPECT_EQ(p[0].Regions, 74);
  // The value is a draw of 499 plus a fixed 50; team 2, which draws 0, shows the 50 alone.
  EXPECT_EQ(p[0].Reserved83, 549);
  // 499 * 399 is 199101; taking off three times 65536 leaves 2493, so the team starts with 1002493
  // coins.
  EXPECT_EQ(p[0].Coins, 1000000 + (499 * 399) % 65536);  // the product kept in 16 bits
  EXPECT_EQ(p[0].Reserved32, -1);
  EXPECT_EQ(p[1].Soldiers, 0);
  EXPECT_EQ(p[1].Reserved83, 50);
  EXPECT_EQ(p[1].Coins, 1000000);
  // Draws per team, in order.
  const std::vector<int32_t> per_team{1000, 1000, 2000, 3000, 75, 500, 500, 400};
  std::vector<int32_t> expected;
  for (int i = 0; i < 9; ++i) expected.insert(expected.end(), per_team.begin(), per_team.end());
  EXPECT_EQ(std::vector<int32_t>(random_.Ranges().begin(), random_.Ranges().end()), expected);
  // The load itself has already written the new teams to disk, so a second load would find them
  // and draw nothing.
  EXPECT_EQ(ReadBytes(Path("PIRATES.CT")), EncodePirateTable(p));
}

TEST_F(GameFilesTest, CreatePiratesFileKeepsEditedNamesAndRollsForces) {
  WriteGameFiles();
  // The first draw sets the soldiers of team 1; the 71 draws after it find the script empty and
  // give 0.
  random_.PushInt(123);
  CreatePiratesFile(game_);
  LoadGameFiles(game_);
  EXPECT_EQ(game_.rec.Pirates[0].TeamName, "Team 1");
  EXPECT_EQ(game_.rec.Pirates[0].Soldiers, 123);
  // Nine teams with eight draws each make 72.
  EXPECT_EQ(random_.Ranges().size(), 72u);  // nothing drawn by the load itself
}

TEST_F(GameFilesTest, SaveWritesWhatLoadReads) {
  WriteGameFiles();
  LoadGameFiles(game_);
  // Slot Y is 24 records after slot A, so an error in the record size would add up and show here.
  game_.rec.Empire('Y').Score = 4242;
  game_.rec.Empire('Y').LastPlayDay = 1625.5;
  game_.rec.Data.RoyalTreasury = 777;
  game_.rec.Pirates[3].TeamColour = 2;
  SaveGameFiles(game_);
  EXPECT_EQ(ReadBytes(Path("EMPIRES.CT")).size(), 37225u);
  EXPECT_EQ(ReadBytes(Path("GAMEDATA.CT")).size(), 813u);
  EXPECT_EQ(ReadBytes(Path("PIRATES.CT")).size(), 819u);
  // Memory is cleared first, so the values checked below can only come from the files.
  game_.rec = GameRecords{};
  LoadGameFiles(game_);
  EXPECT_EQ(game_.rec.Empire('Y').Score, 4242);
  EXPECT_EQ(game_.rec.Empire('Y').LastPlayDay, 1625.5);
  EXPECT_EQ(game_.rec.Data.RoyalTreasury, 777);
  EXPECT_EQ(game_.rec.Pirates[3].TeamColour, 2);
  EXPECT_FALSE(FileExists(ScratchPath(Path("EMPIRES.CT"))));
}

// Lowers the file-size limit for the test's own process, as a full disk would
// stop a write part-way.
class FileSizeLimit {
 public:
  // SIGXFSZ would by default kill the process when a write passes the limit. It is ignored before
  // the limit drops, so the write fails with an error the program can handle. Only the soft limit
  // is lowered; with the hard limit untouched, the destructor can raise it again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit goes back up before the old signal handler returns, so no write in between can meet
  // the low limit with the default action in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_{};
};

TEST_F(GameFilesTest, FailedSaveLeavesTheOldFileWhole) {
  WriteGameFiles();
  LoadGameFiles(game_);
  const auto before = ReadBytes(Path("EMPIRES.CT"));
  game_.rec.Empire('A').PlayerName = "CHANGED";
  int code = 0;
  {
    // 4096 bytes are too few for the 37225 of EMPIRES.CT, while the other two record files, under
    // 1000 bytes each, would fit. The inner block ends the limit before the checks run.
    FileSizeLimit limit(4096);
    code = ExitCodeOf([&] { SaveGameFiles(game_); });
  }
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadBytes(Path("EMPIRES.CT")), before);
  EXPECT_FALSE(FileExists(ScratchPath(Path("EMPIRES.CT"))));
}

TEST_F(GameFilesTest, AtomicWriteCannotPutItsTemporaryFileInPlace) {
  // Something of the temporary name that cannot be opened as a file.
  WriteText(Path("REPORTS.CT"), "old");
  // The directory occupies the temporary name, so the new contents have nowhere to go and
  // REPORTS.CT must not be touched.
  std::filesystem::create_directory(ScratchPath(Path("REPORTS.CT")));
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(ReplaceFile(Path("REPORTS.CT"), bytes).ok());
  EXPECT_EQ(ReadText(Path("REPORTS.CT")), "old");
}

TEST_F(GameFilesTest, TodayIsTheDayNumberOfTheClock) {
  TakeToday(game_);  // 15 June 1994, 12:00
  DateTime7 dt{1994, 6, 15, 3, 12, 0, 0};
  EXPECT_EQ(game_.Today, DayNumber(dt));
  // The fraction of a day number is the time of day, so noon gives 0.5.
  EXPECT_EQ(game_.Today - static_cast<int>(game_.Today), 0.5);
}

// A record file the sysop write-protected is not replaced: the save ends the
// program with the run-time error and names the file. A file that can be
// written keeps its permissions when it is replaced.
TEST_F(GameFilesTest, AWriteProtectedFileIsHonouredAndPermissionsAreKept) {
  WriteGameFiles();
  LoadGameFiles(game_);
  game_.rec.Empire('B').Coins = 12345;
  const auto before = ReadBytes(Path("EMPIRES.CT"));
  std::filesystem::permissions(Path("EMPIRES.CT"), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  // On POSIX systems a file can be replaced by renaming another over it with write permission on
  // the directory alone, so the protection of the file itself has to be checked for.
  const ProgramExit end = ExitOf([&] { SaveGameFiles(game_); });
  EXPECT_EQ(end.code, kErrAccessDenied);
  // Searching from position 0 backwards can match only at the start, so this tests for a prefix.
  EXPECT_EQ(end.fault.rfind("cannot write ", 0), 0u) << end.fault;
  EXPECT_NE(end.fault.find("EMPIRES.CT: the file is read-only (run-time error 5)."), std::string::npos)
      << end.fault;
  EXPECT_EQ(ReadBytes(Path("EMPIRES.CT")), before);
  EXPECT_EQ(std::filesystem::status(Path("EMPIRES.CT")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  EXPECT_FALSE(FileExists(ScratchPath(Path("EMPIRES.CT"))));

  // Owner read and write with group read is 0640, which differs from the 0644 a new file commonly
  // gets; permissions that were not carried over would show.
  std::filesystem::permissions(Path("EMPIRES.CT"), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read);
  SaveGameFiles(game_);
  EXPECT_NE(ReadBytes(Path("EMPIRES.CT")), before);
  EXPECT_EQ(std::filesystem::status(Path("EMPIRES.CT")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

}  // namespace
}  // namespace cts::test
