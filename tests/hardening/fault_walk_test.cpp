// Every write, sync, rename and link of a save, a news roll and the daily
// compactions is made to fail in turn, with a full disk and with a failing
// one: each failure must leave every file of the game directory exactly as
// it was, no scratch file behind, and the run-time error with its cause.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/records/codec.h"
#include "base/file.h"
#include "tests/hardening/file_walk.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/economy/investments.h"
#include "tests/support/game_dir_fixture.h"

namespace cts::test {
namespace {

namespace fs = std::filesystem;

class FaultWalkTest : public GameDirTest {
 protected:
  ~FaultWalkTest() override { ClearFileFault(); }

  // Runs step once to count its operations, then once per operation with
  // that operation failing; each failed run must end the program with the
  // run-time error and leave the directory as before. Returns how many
  // failure points were walked.
  int Walk(const std::function<void()>& step, const std::function<void()>& reset_memory) {
    const DirImage before = Image(dir_);
    ClearFileFault();
    reset_memory();
    step();
    int counts[4];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = FileOpsDone(op);
    const DirImage after_success = Image(dir_);
    EXPECT_NE(after_success, before) << "the step changes nothing on the disk";

    int walked = 0;
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        for (int error : {ENOSPC, EIO}) {
          Restore(dir_, before);
          reset_memory();
          ForgetWriteFailure();
          ArrangeFileFault(op, nth, error);
          const int code = ExitCodeOf(step);
          ClearFileFault();
          const std::string where = std::string(OpName(op)) + " " + std::to_string(nth) +
                                    (error == ENOSPC ? " (disk full)" : " (i/o error)");
          EXPECT_EQ(code, kErrDiskWrite) << where;
          EXPECT_EQ(LastWriteFailure().Code, kErrDiskWrite) << where;
          EXPECT_EQ(LastWriteFailure().SystemError, error) << where;
          EXPECT_EQ(Differences(Image(dir_), before), "") << where;
          ++walked;
        }
      }
    }
    Restore(dir_, before);
    return walked;
  }
};

TEST_F(FaultWalkTest, AFailedSaveKeepsEveryRecordFileAndInvestAsItWas) {
  // The game as the last save left it, with one investment on file.
  game_.rec.Data.NextEmpireId = 2;
  game_.rec.Empire('A').PlayerName = "ADA";
  game_.rec.Empire('A').EmpireId = 1;
  SaveGameFiles(game_);
  InvestmentRecord old_investment{1, 'A', 500, 900, 12000.0};
  AppendInvestment(game_, old_investment);

  const auto reset_memory = [&] {
    // A turn later: coins spent on an investment and a new empire founded.
    game_.rec.Empire('A').Coins = 777;
    game_.rec.Empire('B').PlayerName = "BOB";
    game_.rec.Empire('B').EmpireId = 2;
    game_.rec.Data.NextEmpireId = 3;
    game_.rec.Pirates[0].Soldiers = 4242;
    game_.AfterSave = {};
    FileInvestmentAtNextSave(game_, {1, 'A', 100, 150, 12001.0});
    InvestmentRecord settled = old_investment;
    settled.DueTime = 0;
    const auto was = EncodeInvestment(old_investment), now = EncodeInvestment(settled);
    game_.AfterSave.ReplaceFirst("INVEST.CT", kInvestmentRecordSize, was, now);
  };
  const int walked = Walk([&] { SaveGameFiles(game_); }, reset_memory);
  // Four files: four writes, syncs and renames and three links at least.
  EXPECT_GE(walked, 2 * (4 + 4 + 4 + 3));

  // Done whole, the save holds the new state.
  reset_memory();
  SaveGameFiles(game_);
  EmpireTable empires;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(Path("EMPIRES.CT")), empires));
  EXPECT_EQ(empires[0].Coins, 777);
  EXPECT_EQ(empires[1].EmpireId, 2);
  GameData data;
  ASSERT_TRUE(DecodeGameDataFile(ReadBytes(Path("GAMEDATA.CT")), data));
  EXPECT_EQ(data.NextEmpireId, 3);
  const auto invest = DecodeInvestmentFile(ReadBytes(Path("INVEST.CT")));
  ASSERT_EQ(invest.size(), 2u);
  EXPECT_EQ(invest[0].DueTime, 0.0);  // settled
  EXPECT_EQ(invest[1].Amount, 100);
  EXPECT_TRUE(game_.AfterSave.Empty());
}

TEST_F(FaultWalkTest, ASaveCutShortAtAnyPointIsUndoneByTheNextLoad) {
  game_.rec.Data.NextEmpireId = 2;
  game_.rec.Empire('A').PlayerName = "ADA";
  game_.rec.Empire('A').EmpireId = 1;
  SaveGameFiles(game_);
  const auto turn = [&](bool with_investment) {
    game_.rec.Empire('B').PlayerName = "BOB";
    game_.rec.Empire('B').EmpireId = 2;
    game_.rec.Data.NextEmpireId = 3;
    game_.AfterSave = {};
    if (with_investment) FileInvestmentAtNextSave(game_, {2, 'B', 100, 150, 12001.0});
  };
  // Once with INVEST.CT made by the save, once with it there before.
  for (bool invest_there : {false, true}) {
    if (invest_there) AppendInvestment(game_, {1, 'A', 10, 20, 12000.0});
    const DirImage before = Image(dir_);
    ClearFileFault();
    turn(true);
    SaveGameFiles(game_);
    int counts[4];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = FileOpsDone(op);
    const DirImage after = Image(dir_);
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        Restore(dir_, before);
        LoadGameFiles(game_);
        turn(true);
        ArrangeFileFault(op, nth, kCrashHere);
        bool crashed = false;
        try {
          SaveGameFiles(game_);
        } catch (const SimulatedCrash&) {
          crashed = true;
        }
        ClearFileFault();
        const std::string where = std::string(OpName(op)) + " " + std::to_string(nth);
        EXPECT_TRUE(crashed) << where;
        RecoverGameFiles(game_);  // the next program's start
        LoadGameFiles(game_);
        DirImage now = Image(dir_);
        // An empty pending file holds as little as none.
        if (now.count("INVEST.CT") && now["INVEST.CT"].empty() && !before.count("INVEST.CT"))
          now.erase("INVEST.CT");
        EXPECT_TRUE(Differences(now, before).empty() || Differences(now, after).empty())
            << where << ": against the old files " << Differences(now, before)
            << "against the new ones " << Differences(now, after);
      }
    }
    Restore(dir_, before);
    LoadGameFiles(game_);
  }
}

TEST_F(FaultWalkTest, AFailedNewsRollKeepsTodaysAndYesterdaysNews) {
  WriteText(Path("CTNEWS.TOD"), "today's news\r\n\r\n");
  WriteText(Path("CTNEWS.YES"), "yesterday's news\r\n\r\n");
  const int walked = Walk([&] { RollNews(game_); }, [] {});
  EXPECT_GE(walked, 2 * 5);

  RollNews(game_);
  EXPECT_EQ(ReadText(Path("CTNEWS.YES")), "today's news\r\n\r\n");
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")),
            "Cinder Thrones Supreme v0.0601\xE2: News File         6-15-1994\r\n\r\n\r\n");
  EXPECT_EQ(fs::directory_iterator(dir_) == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(FaultWalkTest, AFailedCompactionKeepsTheReportsOrTheInvestmentsAsTheyWere) {
  game_.rec.Empire('A').EmpireId = 5;
  ReportRecord shown;
  ClearReport(game_, shown);
  AppendReport(game_, shown);
  AddReport(game_, "for A", 5);
  AddReport(game_, "for a removed empire", 9);
  AppendInvestment(game_, {5, 'A', 10, 20, 0.0});  // settled
  AppendInvestment(game_, {5, 'A', 10, 20, 13000.0});

  EXPECT_GE(Walk([&] { CompactReports(game_); }, [] {}), 2 * 3);
  EXPECT_GE(Walk([&] { CompactInvestments(game_); }, [] {}), 2 * 3);

  CompactReports(game_);
  CompactInvestments(game_);
  EXPECT_EQ(fs::file_size(Path("REPORTS.CT")), kReportRecordSize);
  EXPECT_EQ(fs::file_size(Path("INVEST.CT")), kInvestmentRecordSize);
}

TEST_F(FaultWalkTest, AFailedAppendTakesThePartWrittenEntryOffAgain) {
  AddNews(game_, "first");
  AddReport(game_, "first", 5);
  const DirImage before = Image(dir_);
  for (const auto& append : std::vector<std::function<void()>>{
           [&] { AddNews(game_, "second"); },
           [&] { AddReport(game_, "second", 5); },
           [&] { AppendInvestment(game_, {5, 'A', 10, 20, 13000.0}); },
       }) {
    ArrangeFileFault(FileOp::Write, 1, ENOSPC);
    const int code = ExitCodeOf(append);
    ClearFileFault();
    EXPECT_EQ(code, kErrDiskWrite);
    const DirImage now = Image(dir_);
    for (const auto& [name, bytes] : now) {
      const auto old = before.find(name);
      EXPECT_EQ(bytes, old == before.end() ? std::vector<uint8_t>{} : old->second) << name;
    }
  }
}

TEST(WriteFailureTextTest, SaysWhyTheGameWasNotSaved) {
  EXPECT_EQ(WriteFailureText({kErrDiskWrite, ENOSPC}),
            "The game could not be saved: the disk is full.");
  EXPECT_EQ(WriteFailureText({kErrDiskWrite, EIO}),
            "The game could not be saved: the disk could not be written (error 101).");
}

}  // namespace
}  // namespace cts::test
