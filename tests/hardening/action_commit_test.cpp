// Each finished player action is one commit, with its news and its reports:
// a caller who hangs up right after it leaves all of it on disk (and the turn
// counted as played), and a program killed at any write, sync or rename of
// that commit leaves, once the next holder of the game has recovered, all of
// the action or none of it: records, news, reports and pending files
// together, nothing half-written, and the action done once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deal_record.h"
#include "game/diplomacy/trade_deals.h"
#include "game/diplomacy/treaty.h"
#include "game/economy/bank.h"
#include "game/files/game_files.h"
#include "game/records/codec.h"
#include "game/warfare/attack_menu.h"
#include "tests/hardening/file_walk.h"
#include "tests/warfare/war_fixture.h"

namespace cts::test {
namespace {

struct Action {
  const char* Name;
  bool InTurn;                         // played in a turn: the turn counts as played
  std::function<void(Game&)> Setup;    // the state before, in memory, saved by the test
  std::string Keys;                    // what the caller types, then the line drops
  std::function<void(Game&)> Run;
  // What the action must have left on disk, all of it; "" or what is missing.
  std::function<std::string(const std::filesystem::path&)> AllThere;
};

std::string Contains(const std::filesystem::path& file, const std::string& text) {
  return std::filesystem::exists(file) && ReadText(file).find(text) != std::string::npos
             ? ""
             : file.filename().string() + " lacks \"" + text + "\"; ";
}

std::string ReportTo(const std::filesystem::path& dir, int32_t id, const std::string& text) {
  if (!std::filesystem::exists(dir / "REPORTS.CT")) return "no REPORTS.CT; ";
  for (const ReportRecord& r : DecodeRecords<ReportRecord>(ReadBytes(dir / "REPORTS.CT"), kReportRecordSize))
    if (r.RecipientId == id && r.ReportLines[0].find(text) != std::string::npos) return "";
  return "no report \"" + text + "\"; ";
}

EmpireRecord SavedEmpire(const std::filesystem::path& dir, char letter) {
  EmpireTable t;
  EXPECT_TRUE(DecodeEmpireTable(ReadBytes(dir / "EMPIRES.CT"), t));
  return t[LetterSlot(letter)];
}

std::string Records(const std::filesystem::path& dir, const std::string& name, size_t size, size_t count) {
  const auto path = dir / name;
  const size_t have = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  return have == size * count ? "" : name + " holds " + std::to_string(have) + " bytes; ";
}

const std::vector<Action>& Actions() {
  static const std::vector<Action> actions = {
      {"a regular attack", true, [](Game&) {}, "RB0\r0\r0\r", [](Game& g) { RunAttackMenu(g); },
       [](const std::filesystem::path& dir) {
         return Contains(dir / "CTNEWS.TOD", "Avalon attempted to overcome Brigadoon") +
                ReportTo(dir, 2, "attacked you but lost");
       }},
      {"a nuclear strike", true,
       [](Game& g) {
         g.rec.Empire('A').Coins = 600000;
         g.rec.Empire('A').Bank = 500000;
         g.rec.Empire('B').MountainRegions = 10;
       },
       "NBY", [](Game& g) { RunAttackMenu(g); },
       [](const std::filesystem::path& dir) {
         return Contains(dir / "CTNEWS.TOD", "Avalon hit Brigadoon with a nuclear missile") +
                ReportTo(dir, 2, "nuked your empire") +
                (SavedEmpire(dir, 'A').Coins == 0 ? "" : "the strike is not paid; ");
       }},
      {"a pirate raid", true, [](Game&) {}, "P1\r\r\r", [](Game& g) { RunAttackMenu(g); },
       [](const std::filesystem::path& dir) { return Contains(dir / "CTNEWS.TOD", "raid"); }},
      {"a covert operation", true,
       [](Game& g) {
         g.rec.Empire('A').Agents = 1;
         g.rec.Empire('A').Coins = 1000000;
       },
       "2B", [](Game& g) { RunCovertMenu(g); },
       [](const std::filesystem::path& dir) {
         return Records(dir, "COVERT.CT", kCovertOpRecordSize, 1) +
                (SavedEmpire(dir, 'A').Agents == 0 ? "" : "the agent is still home; ");
       }},
      {"a treaty proposal", false, [](Game&) {}, "1B", [](Game& g) { RunTreatyMenu(g); },
       [](const std::filesystem::path& dir) { return Records(dir, "TREATY.CT", kTreatyRecordSize, 1); }},
      {"a treaty answer", false,
       [](Game& g) {
         const TreatyRecord r{2, 1, 'B', 'A', RelationPeaceTreaty};
         ASSERT_TRUE(ReplaceFile(g.File("TREATY.CT"), EncodeTreatyFile({r})).ok());
       },
       "Y", [](Game& g) { HandleTreatyMail(g); },
       [](const std::filesystem::path& dir) {
         return ReportTo(dir, 2, "accepted your") +
                (SavedEmpire(dir, 'A').Relation[LetterSlot('B')] == RelationPeaceTreaty ? "" : "no treaty; ");
       }},
      {"a trade deal", true,
       [](Game& g) {
         EmpireRecord& a = g.rec.Empire('A');
         a.Soldiers = 2000;
         a.Carriers = 2;
         a.Relation[LetterSlot('B')] = RelationTradeAgreement;
         g.rec.Empire('B').Relation[LetterSlot('A')] = RelationTradeAgreement;
       },
       "yB" "1" "1500\r" "\r" "\r" "y" "\r" "n", [](Game& g) { RunTrading(g); },
       [](const std::filesystem::path& dir) {
         return Records(dir, "TRADE.CT", kTradeDealRecordSize, 1) +
                (SavedEmpire(dir, 'A').Soldiers == 500 ? "" : "the goods are still home; ");
       }},
      {"a message", true, [](Game&) {}, "yB\rhello\r/s\rn", [](Game& g) { SendMessages(g); },
       [](const std::filesystem::path& dir) { return Contains(dir / "MESSAGES.CT", "hello"); }},
      {"a bank deposit", true, [](Game& g) { g.rec.Empire('A').Coins = 1000; }, "D100\r",
       [](Game& g) { RunBank(g); },
       [](const std::filesystem::path& dir) {
         const EmpireRecord a = SavedEmpire(dir, 'A');
         return a.Bank == 100 ? "" : "the deposit is not on disk (" + std::to_string(a.Coins) + ", " + std::to_string(a.Bank) + "); ";
       }},
  };
  return actions;
}

class ActionCommit : public war_test::WarDialogue {
 protected:

  // The caller plays the action in a fresh run of the program: the records
  // as the disk holds them, the keys typed, then the line is gone.
  void Play(const Action& a) {
    g.Pending = FileCommit{};
    LoadGameFiles(g);
    g.CurrentLetter = 'A';
    g.Turn = {};
    g.Turn.Playing = a.InTurn;
    keys.Push(a.Keys);
    const int code = ExitCodeOf([&] { a.Run(g); });
    EXPECT_TRUE(code == -1 || code == 1) << a.Name << ": ended with " << code;
    EXPECT_EQ(keys.Left(), 0u) << a.Name << ": " << Sent();
    Sent();
  }
  // The next holder of the game, after a program that died.
  void NextStart() {
    while (keys.Left() > 0) (void)g.door.GetKey();  // typed on to a program that is gone
    Sent();
    g.Pending = FileCommit{};
    RecoverGameFiles(g);
  }
};

TEST_F(ActionCommit, AHangUpRightAfterEachActionLeavesAllOfIt) {
  const GameRecords fresh = g.rec;
  for (const Action& a : Actions()) {
    SCOPED_TRACE(a.Name);
    for (const auto& entry : std::filesystem::directory_iterator(g.dir)) std::filesystem::remove(entry.path());
    g.rec = fresh;
    a.Setup(g);
    SaveGameFiles(g);
    const int16_t turns = g.rec.Empire('A').TurnsLeft;
    ASSERT_NE(a.AllThere(g.dir), "") << "there before the action";
    Play(a);
    EXPECT_EQ(a.AllThere(g.dir), "");
    // No turn to play again: the turn of the action is counted on disk.
    EXPECT_EQ(SavedEmpire(g.dir, 'A').TurnsLeft, a.InTurn ? turns - 1 : turns);
    EXPECT_FALSE(Exists("COMMIT.JNL"));
  }
}

TEST_F(ActionCommit, AKillAtAnyPointOfAnActionsCommitLeavesAllOrNone) {
  int walked = 0;
  const GameRecords fresh = g.rec;
  for (const Action& a : Actions()) {
    for (const auto& entry : std::filesystem::directory_iterator(g.dir)) std::filesystem::remove(entry.path());
    g.rec = fresh;
    a.Setup(g);
    SaveGameFiles(g);
    const DirImage before = Image(g.dir);
    faults.Clear();
    Play(a);
    int counts[3];
    for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = faults.Done(op);
    const DirImage after = Image(g.dir);
    ASSERT_EQ(a.AllThere(g.dir), "") << a.Name;
    for (FileOp op : kWalkedOps) {
      for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
        const std::string where = std::string(a.Name) + ", " + OpName(op) + " " + std::to_string(nth);
        Restore(g.dir, before);
        EXPECT_TRUE(KilledAt(faults, op, nth, [&] { Play(a); })) << where;
        NextStart();
        const DirImage now = Image(g.dir);
        EXPECT_TRUE(Differences(now, before).empty() || Differences(now, after).empty())
            << where << ": against none of it " << Differences(now, before) << "against all of it "
            << Differences(now, after);
        ++walked;
        // Done again after a kill that left none of it, the action is done once.
        if (Differences(now, before).empty()) {
          Play(a);
          EXPECT_EQ(Differences(Image(g.dir), after), "") << where << ": done again";
        }
      }
    }
  }
  // Nine actions, each with the journal and the three record files at least.
  EXPECT_GE(walked, 9 * (4 + 4 + 3));
}

}  // namespace
}  // namespace cts::test
