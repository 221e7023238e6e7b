// Investments and paybacks reach INVEST.CT only together with the coins they
// move in EMPIRES.CT: with the next save of the record files, or not at all
// when the program ends before it (a time-out, a lost carrier, the time
// limit).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/records/codec.h"
#include "game/files/game_files.h"
#include "game/economy/bank.h"
#include "game/economy/investments.h"
#include "game/session/turn_sequence.h"
#include "tests/economy/investment_dialogue.h"

namespace cts::econ_test {
namespace {

class InvestSave : public InvestmentDialogue {
 protected:
  // Slot A of EMPIRES.CT as the last save left it.
  EmpireRecord SavedEmpire() {
    EmpireTable table;
    EXPECT_TRUE(DecodeEmpireTable(ReadBytes("EMPIRES.CT"), table));
    return table[0];
  }

  // A later call of the game: a fresh Game that knows only what is on disk.
  std::unique_ptr<Game> NextVisit() {
    auto v = std::make_unique<Game>(Platform{console, keys, clock, rng}, g.dir);
    v->Today = g.Today;
    v->CurrentLetter = 'A';
    LoadGameFiles(*v);
    return v;
  }
};

TEST_F(InvestSave, AnInvestmentToldAsMadeIsFiledWithItsCoinsThoughTheCallerLeaves) {
  Me().Coins = 5000;
  SaveGameFiles(g);  // the records as the call found them
  keys.Push("I1000\r24\rY");  // then the caller stops typing at the bank's menu
  EXPECT_EQ(ExitCodeOf([&] { RunBank(g); }), 1);
  EXPECT_NE(Sent().find("Investment made."), std::string::npos);

  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_EQ(OnDisk()[0].Amount, 1000);
  EXPECT_EQ(SavedEmpire().Coins, 4000);
  auto next = NextVisit();
  EXPECT_EQ(next->CurrentEmpire().Coins, 4000);
  next->Today += 2;
  PayInvestments(*next);  // paid back once, when it falls due
  EXPECT_EQ(next->CurrentEmpire().Bank, OnDisk()[0].Payback);
}

TEST_F(InvestSave, TheSaveFilesTheInvestmentWithItsCoinsOnce) {
  Me().Coins = 5000;
  keys.Push("I1000\r24\rYI300\r48\rYQ");
  RunBank(g);
  // Each on disk at once, with the coins it took.
  EXPECT_EQ(SavedEmpire().Coins, 3700);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Amount, 1000);
  EXPECT_EQ(records[0].Payback, 1168);
  EXPECT_DOUBLE_EQ(records[0].DueTime, 12001.0);
  EXPECT_EQ(records[1].Amount, 300);
  EXPECT_DOUBLE_EQ(records[1].DueTime, 12002.0);

  // Later saves do not file them again.
  SaveGameFiles(g);
  EXPECT_EQ(OnDisk().size(), 2u);
  EXPECT_TRUE(g.Pending.Empty());
}

TEST_F(InvestSave, EachInvestmentIsOnDiskWithItsTurnCountedAsPlayed) {
  Me().Coins = 50000;
  Me().TurnsLeft = 4;  // not the first visit: no lottery, no tax refund
  SaveGameFiles(g);
  keys.Push(
      " \r\r"            // the pause after the reports; treaty menu left; production split unchanged
      " \r\r\rC\r\r"     // the first turn: income, upkeep, food market
      "I1000\r24\rYQ"    // an investment at its bank
      "0Q\r\ry"          // the spending menu; no attack, no trade deals, no messages; another turn
      " \r\r\rC\r\r"     // the second turn, up to its bank
      "I2000\r24\rY");   // another investment, then the caller is gone
  EXPECT_EQ(ExitCodeOf([&] { PlayTurns(g); }), 1);

  // The second investment was made and shown: it is on disk, and its turn
  // counts as played (a caller who hangs up does not get it back).
  const EmpireRecord saved = SavedEmpire();
  EXPECT_EQ(saved.TurnsLeft, 2);
  EXPECT_EQ(saved.Coins, g.rec.Empire('A').Coins);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Amount, 1000);
  EXPECT_EQ(records[0].OwnerId, 1);
  EXPECT_EQ(records[1].Amount, 2000);
  EXPECT_TRUE(g.Pending.Empty());
}

TEST_F(InvestSave, APaybackCutOffBeforeTheSaveIsPaidOnceByTheNextVisit) {
  AppendInvestment(g, Record(1, 'A', 1168, 11999.5));
  SaveGameFiles(g);
  PayInvestments(g);
  EXPECT_EQ(Me().Bank, 1168);
  EXPECT_EQ(ExitCodeOf([&] { RunBank(g); }), 1);  // the caller is gone
  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_DOUBLE_EQ(OnDisk()[0].DueTime, 11999.5);  // still to be paid
  EXPECT_EQ(SavedEmpire().Bank, 0);

  auto second = NextVisit();
  PayInvestments(*second);
  EXPECT_EQ(second->CurrentEmpire().Bank, 1168);
  SaveGameFiles(*second);
  EXPECT_EQ(OnDisk()[0].DueTime, 0.0);
  EXPECT_EQ(SavedEmpire().Bank, 1168);

  auto third = NextVisit();
  PayInvestments(*third);
  EXPECT_EQ(third->CurrentEmpire().Bank, 1168);
}

TEST_F(InvestSave, APaybackSavedIsSettledOncePaidOnceOverTwoVisits) {
  NewEmpire('C', 3, "Cairn");
  AppendInvestment(g, Record(1, 'A', 1168, 11999.5));
  AppendInvestment(g, Record(1, 'A', 1168, 11999.5));  // the same investment made twice
  AppendInvestment(g, Record(3, 'C', 500, 12000.0));
  AppendInvestment(g, Record(1, 'A', 900, 12000.25));  // not yet due
  SaveGameFiles(g);
  PayInvestments(g);
  PayInvestments(g);  // "Play Game" again before any save: nothing more
  EXPECT_EQ(g.rec.Empire('A').Bank, 2336);
  EXPECT_EQ(g.rec.Empire('C').Bank, 500);
  for (const auto& r : OnDisk()) EXPECT_NE(r.DueTime, 0.0);
  SaveGameFiles(g);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].DueTime, 0.0);
  EXPECT_EQ(records[1].DueTime, 0.0);
  EXPECT_EQ(records[2].DueTime, 0.0);
  EXPECT_EQ(records[3].DueTime, 12000.25);

  auto next = NextVisit();
  EXPECT_EQ(next->CurrentEmpire().Bank, 2336);
  PayInvestments(*next);
  SaveGameFiles(*next);
  EXPECT_EQ(next->CurrentEmpire().Bank, 2336);
  EXPECT_EQ(next->rec.Empire('C').Bank, 500);
}

TEST_F(InvestSave, TheTimeLimitBeforeTheFirstTurnPaysOnceAndSettlesIt) {
  TakeToday(g);
  g.door_settings.CheckTimeSwitch = true;
  g.door_settings.MinutesLeft = 60;
  Me().TurnsLeft = 4;
  Me().LastPlayDay = g.Today - 1.0;
  AppendInvestment(g, Record(1, 'A', 1168, g.Today - 0.5));
  SaveGameFiles(g);
  clock.AdvanceMs(61 * 60 * 1000);
  for (int play = 0; play < 2; ++play) {  // "Play Game" twice, out of time each time
    keys.Push(" \r\r");  // the pause, the treaty menu, the production question
    PlayTurns(g);
    EXPECT_NE(Sent().find("Sorry - You have run out of time today.\r\n"), std::string::npos);
  }
  EXPECT_EQ(Me().Bank, 1168);
  EXPECT_EQ(Me().TurnsLeft, 4);
  // The caller quits: the payback, shown in the reports, is on disk settled
  // with the coins it paid, and is not paid again.
  EXPECT_EQ(OnDisk()[0].DueTime, 0.0);
  EXPECT_EQ(SavedEmpire().Bank, 1168);
  auto next = NextVisit();
  PayInvestments(*next);
  EXPECT_EQ(next->CurrentEmpire().Bank, 1168);
}

TEST_F(InvestSave, TheSettledRecordIsFoundByItsContents) {
  NewEmpire('B', 2, "Brine");
  AppendInvestment(g, Record(1, 'A', 30, 0.0));       // settled earlier
  AppendInvestment(g, Record(1, 'A', 1168, 11999.5));
  AppendInvestment(g, Record(2, 'B', 40, 11999.0));
  SaveGameFiles(g);
  PayInvestments(g);
  // Before the commit another run rewrites the file: the settled record is
  // dropped, B's investment voided, a new one appended.
  {
    auto other = NextVisit();
    CompactInvestments(*other);
    VoidInvestments(*other, 2);
    SaveGameFiles(*other);
    AppendInvestment(*other, Record(1, 'A', 77, 12003.0));
  }
  SaveGameFiles(g);
  auto records = OnDisk();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Payback, 1168);
  EXPECT_EQ(records[0].DueTime, 0.0);
  EXPECT_EQ(records[1].OwnerId, -1);  // the void record is left as it is
  EXPECT_EQ(records[1].DueTime, 0.0);
  EXPECT_EQ(records[2].Payback, 77);
  EXPECT_DOUBLE_EQ(records[2].DueTime, 12003.0);
  const auto void_bytes = EncodeInvestment(InvestmentRecord::Void());
  const auto bytes = ReadBytes("INVEST.CT");
  EXPECT_TRUE(std::equal(void_bytes.begin(), void_bytes.end(), bytes.begin() + 19));
}

}  // namespace
}  // namespace cts::econ_test
