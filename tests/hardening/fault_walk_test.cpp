// Every write, sync and rename of the one commit (a save, an action with its
// news and reports, a news roll, the daily compactions) is made to fail in
// turn, with a full disk and with a failing one, and is cut short by a crash
// at each of them: the run-time error comes with its cause, and once the
// next holder of the game has recovered, the game directory holds exactly
// the old files or exactly the new ones, with no scratch file behind.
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
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/economy/investments.h"
#include "tests/support/game_dir_fixture.h"

namespace cts::test {
namespace {

namespace fs = std::filesystem;

class FaultWalkTest : public GameDirTest {
 protected:

  // Runs step once to count its operations, then once per operation with
  // that operation failing, with a full disk and with a failing one. Each
  // failed run must end the program with the run-time error and the cause
  // in words; then the next holder of the game finishes or forgets the
  // commit before reading anything (RecoverGameFiles), and the directory
  // must hold exactly the old files or exactly the new ones, with no scratch
  // file and no journal behind. Returns how many failure points were walked.
  int Walk(const std::function<void()>& step, const std::function<void()>& reset_memory) {
    const DirImage before = Image(dir_);
    faults_.Clear();
    reset_memory();
    step();
    int counts[3];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = faults_.Done(op);
    const DirImage after_success = Image(dir_);
    EXPECT_NE(after_success, before) << "the step changes nothing on the disk";

    int walked = 0;
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        for (int error : {ENOSPC, EIO}) {
          Restore(dir_, before);
          reset_memory();
          faults_.Arrange(op, nth, error);
          Status failure;
          try {
            step();
          } catch (const FileFailureExit& e) {
            failure = e.failure;
          }
          faults_.Clear();
          const std::string where = std::string(OpName(op)) + " " + std::to_string(nth) +
                                    (error == ENOSPC ? " (disk full)" : " (i/o error)");
          EXPECT_EQ(failure.code, kErrDiskWrite) << where;
          EXPECT_EQ(failure.system_error, error) << where;
          EXPECT_NE(failure.reason.find(error == ENOSPC ? "the disk is full" : "the disk failed to write"),
                    std::string::npos)
              << where << ": " << failure.reason;
          game_.Pending = FileCommit{};  // the program ended
          RecoverGameFiles(game_);
          const DirImage now = Image(dir_);
          EXPECT_TRUE(Differences(now, before).empty() || Differences(now, after_success).empty())
              << where << ": against the old files " << Differences(now, before) << "against the new ones "
              << Differences(now, after_success);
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
    game_.Pending = FileCommit{};
    FileInvestment(game_, {1, 'A', 100, 150, 12001.0});
    InvestmentRecord settled = old_investment;
    settled.DueTime = 0;
    const auto was = EncodeInvestment(old_investment), now = EncodeInvestment(settled);
    game_.Pending.ReplaceFirst("INVEST.CT", kInvestmentRecordSize, was, now);
  };
  const int walked = Walk([&] { SaveGameFiles(game_); }, reset_memory);
  // The journal (written in place) and four files: five writes and syncs, four renames.
  EXPECT_GE(walked, 2 * (5 + 5 + 4));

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
  EXPECT_TRUE(game_.Pending.Empty());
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
    game_.Pending = FileCommit{};
    if (with_investment) FileInvestment(game_, {2, 'B', 100, 150, 12001.0});
  };
  // Once with INVEST.CT made by the save, once with it there before.
  for (bool invest_there : {false, true}) {
    if (invest_there) AppendInvestment(game_, {1, 'A', 10, 20, 12000.0});
    const DirImage before = Image(dir_);
    faults_.Clear();
    turn(true);
    SaveGameFiles(game_);
    int counts[3];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = faults_.Done(op);
    const DirImage after = Image(dir_);
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        Restore(dir_, before);
        LoadGameFiles(game_);
        turn(true);
        const std::string where = std::string(OpName(op)) + " " + std::to_string(nth);
        EXPECT_TRUE(KilledAt(faults_, op, nth, [&] { SaveGameFiles(game_); })) << where;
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
  SaveGameFiles(game_);
  WriteText(Path("CTNEWS.TOD"), "today's news\r\n\r\n");
  WriteText(Path("CTNEWS.YES"), "yesterday's news\r\n\r\n");
  const auto roll = [&] {
    RollNews(game_);
    SaveGameFiles(game_);
  };
  const int walked = Walk(roll, [&] { game_.Pending = FileCommit{}; });
  EXPECT_GE(walked, 2 * 5);

  roll();
  EXPECT_EQ(ReadText(Path("CTNEWS.YES")), "today's news\r\n\r\n");
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")),
            "Cinder Thrones Supreme v0.0601\xE2: News File         6-15-1994\r\n\r\n\r\n");
  // The record files, the two news files: nothing else.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 5);
}

TEST_F(FaultWalkTest, AFailedCompactionKeepsTheReportsOrTheInvestmentsAsTheyWere) {
  game_.rec.Empire('A').EmpireId = 5;
  ReportRecord shown;
  ClearReport(game_, shown);
  AppendReport(game_, shown);
  AddReport(game_, "for A", 5);
  AddReport(game_, "for a removed empire", 9);
  SaveGameFiles(game_);
  AppendInvestment(game_, {5, 'A', 10, 20, 0.0});  // settled
  AppendInvestment(game_, {5, 'A', 10, 20, 13000.0});

  const auto forget = [&] { game_.Pending = FileCommit{}; };
  EXPECT_GE(Walk([&] { CompactReports(game_); SaveGameFiles(game_); }, forget), 2 * 3);
  EXPECT_GE(Walk([&] { CompactInvestments(game_); SaveGameFiles(game_); }, forget), 2 * 3);

  CompactReports(game_);
  CompactInvestments(game_);
  SaveGameFiles(game_);
  EXPECT_EQ(fs::file_size(Path("REPORTS.CT")), kReportRecordSize);
  EXPECT_EQ(fs::file_size(Path("INVEST.CT")), kInvestmentRecordSize);
}

// An action's news line and report go at the end of their files, with the
// records, in the same commit: a failure on the way, once recovered, leaves
// all of it or none, and never a part-written entry.
TEST_F(FaultWalkTest, AnActionsNewsAndReportsReachTheDiskWithItsRecordsOrNotAtAll) {
  game_.rec.Empire('A').EmpireId = 5;
  game_.rec.Empire('A').PlayerName = "ADA";
  AddNews(game_, "first");
  AddReport(game_, "first", 5);
  SaveGameFiles(game_);
  WriteBytes(Path("REPORTS.CT"), [&] {
    auto torn = ReadBytes(Path("REPORTS.CT"));
    torn.push_back(7);  // a record a crash of an older build cut short
    return torn;
  }());
  const auto action = [&] {
    game_.Pending = FileCommit{};
    game_.rec.Empire('A').Coins = 4321;
  };
  const int walked = Walk(
      [&] {
        AddNews(game_, "second");
        AddReport(game_, "second", 5);
        SaveGameFiles(game_);
      },
      action);
  EXPECT_GE(walked, 2 * (6 + 6 + 3));

  action();
  AddNews(game_, "second");
  AddReport(game_, "second", 5);
  SaveGameFiles(game_);
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")), "first\r\n\r\nsecond\r\n\r\n");
  EXPECT_EQ(fs::file_size(Path("REPORTS.CT")), 2 * kReportRecordSize);  // the torn end overwritten
  EmpireTable empires;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(Path("EMPIRES.CT")), empires));
  EXPECT_EQ(empires[0].Coins, 4321);
}

// A save whose reports make an end too large to journal (they go straight
// into REPORTS.CT, the journal holding only where and their hash): every
// failure and every kill on the way, once recovered, leaves all or none,
// with REPORTS.CT there before or made by the save; a save run again after
// the recovery puts the reports in once.
TEST_F(FaultWalkTest, ASaveWithALargeEndOfReportsIsAllOrNoneAndRunsOnce) {
  game_.rec.Empire('A').EmpireId = 5;
  game_.rec.Empire('A').PlayerName = "ADA";
  const size_t reports = kDirectTailBytes / kReportRecordSize + 3;
  SaveGameFiles(game_);
  const auto turn = [&] {
    game_.Pending = FileCommit{};
    game_.rec.Empire('A').Coins = 4321;
  };
  const auto step = [&] {
    for (size_t i = 0; i < reports; ++i) AddReport(game_, "payback " + std::to_string(i), 5);
    SaveGameFiles(game_);
  };
  for (bool reports_there : {false, true}) {
    if (reports_there) {
      AddReport(game_, "first", 5);
      SaveGameFiles(game_);
    }
    const uintmax_t old_size = reports_there ? kReportRecordSize : 0;
    EXPECT_GE(Walk(step, turn), 2 * (3 + 3 + 1)) << reports_there;

    // Killed at each operation, recovered by the next start, then the turn played again.
    const DirImage before = Image(dir_);
    faults_.Clear();
    turn();
    step();
    int counts[3];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = faults_.Done(op);
    const DirImage after = Image(dir_);
    ASSERT_EQ(fs::file_size(Path("REPORTS.CT")), old_size + reports * kReportRecordSize);
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        const std::string where = std::string(OpName(op)) + " " + std::to_string(nth);
        Restore(dir_, before);
        LoadGameFiles(game_);
        turn();
        EXPECT_TRUE(KilledAt(faults_, op, nth, step)) << where;
        if (op == FileOp::Write && nth == 2) {
          // Killed before the reports' end: the journal names it and holds none of it.
          const auto journal = DecodeCommitJournal(ReadBytes(Path("COMMIT.JNL")));
          ASSERT_TRUE(journal.has_value());
          ASSERT_EQ(journal->DirectTails.size(), 1u);
          EXPECT_EQ(journal->DirectTails[0].Name, "REPORTS.CT");
          EXPECT_EQ(journal->DirectTails[0].OldSize, old_size);
        }
        game_.Pending = FileCommit{};
        RecoverGameFiles(game_);
        const DirImage now = Image(dir_);
        const bool none = Differences(now, before).empty();
        EXPECT_TRUE(none || Differences(now, after).empty())
            << where << ": against the old files " << Differences(now, before) << "against the new ones "
            << Differences(now, after);
        if (!none) continue;
        LoadGameFiles(game_);
        turn();
        step();
        EXPECT_TRUE(Differences(Image(dir_), after).empty()) << where << ": run again";
      }
    }
    Restore(dir_, before);
    LoadGameFiles(game_);
  }
}

TEST(WriteFailureTextTest, SaysWhyTheGameWasNotSaved) {
  EXPECT_EQ(WriteFailureText(Status::Error(kErrDiskWrite, "cannot write X", ENOSPC)),
            "The game could not be saved: the disk is full.");
  EXPECT_EQ(WriteFailureText(Status::Error(kErrDiskWrite, "cannot write X", EIO)),
            "The game could not be saved: the disk failed to write.");
}

}  // namespace
}  // namespace cts::test
