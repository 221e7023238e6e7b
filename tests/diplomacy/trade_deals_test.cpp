// Trade deals: proposing, answering, going home, the daily upkeep of
// TRADE.CT, and goods that are never made or lost when a program ends early.
#include <gtest/gtest.h>

#include "base/file.h"
#include "tests/hardening/file_walk.h"

#include "base/file.h"
#include "game/diplomacy/trade_deals.h"
#include "game/session/system_menu.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/files/saved_together.h"
#include "game/records/codec.h"
#include "game/session/maintenance.h"
#include "game/session/turn_sequence.h"
#include "tests/diplomacy/messages_fixture.h"

namespace cts::msg_test {
namespace {

using TradeRecordTest = MessagesTest;
using TradingTest = MessagesTest;
using ReceivingTest = MessagesTest;
using TradeFileTest = MessagesTest;

size_t At(char item) { return TradeSlot(item); }

// A deal from A to B: 1500 soldiers for 300 coins, sent on the given day.
TradeDealRecord SoldiersForCoins(double sent_day) {
  TradeDealRecord d;
  d.SenderId = 1;
  d.RecipientId = 2;
  d.SenderLetter = 'A';
  d.RecipientLetter = 'B';
  d.Offered[At(ItemSoldiers)] = 1500;
  d.Demanded[At(ItemCoins)] = 300;
  d.SentDay = sent_day;
  return d;
}

// The first lines of the reports queued for the id.
std::vector<std::string> ReportsFor(const std::vector<ReportRecord>& reports, int32_t id) {
  std::vector<std::string> out;
  for (const ReportRecord& r : reports)
    if (r.RecipientId == id) out.push_back(r.ReportLines[0]);
  return out;
}

TEST_F(TradeRecordTest, FieldsStandAtTheirOffsets) {
  TradeDealRecord d = SoldiersForCoins(100);
  d.Offered[At(ItemFood)] = 7;
  const auto bytes = EncodeRecord(d);
  ASSERT_EQ(bytes.size(), kTradeDealRecordSize);
  EXPECT_EQ(bytes[4], 2);       // RecipientId
  EXPECT_EQ(bytes[8], 'A');
  EXPECT_EQ(bytes[9], 'B');
  EXPECT_EQ(bytes[10], 1500 & 0xFF);  // Offered soldiers
  EXPECT_EQ(bytes[10 + 32], 7);       // Offered food, the last amount
  EXPECT_EQ(bytes[46 + 28], 300 & 0xFF);  // Demanded coins, the eighth amount
  const auto day = EncodeReal6(100);
  EXPECT_TRUE(std::equal(day.begin(), day.end(), bytes.begin() + 86));
  const auto settled = EncodeRecord(TradeDealRecord::Settled());
  EXPECT_EQ(settled[0], 0xFF);
  EXPECT_EQ(settled[8], '@');
  EXPECT_EQ(settled[9], '@');
}

TEST_F(TradeRecordTest, CarriersNeeded) {
  struct Case {
    char item;
    int32_t offered, demanded, carriers;
  };
  const Case cases[] = {
      {ItemSoldiers, 1500, 0, 2},   {ItemSoldiers, 0, 1500, 2},   {ItemMissileBases, 2, 0, 1},
      {ItemCommanders, 500, 0, 1},  {ItemCommanders, 0, 500, 1},  {ItemCommanders, 0, 2500, 2},
      {ItemCommanders, 1000, 0, 2}, {ItemFood, 250000, 0, 3},     {ItemJets, 900000, 0, 0},
      {ItemCoins, 0, 900000, 0},
  };
  for (const Case& c : cases) {
    TradeDealRecord d;
    d.Offered[At(c.item)] = c.offered;
    d.Demanded[At(c.item)] = c.demanded;
    EXPECT_EQ(CarriersNeeded(d), c.carriers) << c.item << " " << c.offered << " " << c.demanded;
  }
}

TEST_F(TradingTest, ADealSentTakesTheOfferAtOnceAndReachesTheFileWithTheSave) {
  EmpireRecord& a = g.rec.Empire('A');
  a.Soldiers = 2000;
  a.Carriers = 2;
  a.Relation[LetterSlot('B')] = RelationTradeAgreement;
  Type("yB");
  Type("1" "1500\r" "\r");  // offer 1500 soldiers
  Type("6" "300\r" "\r");   // demand 300 coins
  Type("y" "\r" "n");       // send; no other partner; no more trading
  RunTrading(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("Stuff to Send\r\nKey  Item                    # to Send  # Owned\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("[1]Soldiers                           0     2000\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Send how many Soldiers? [MAX=2000]  "), std::string::npos);
  EXPECT_NE(s.find("[1]Soldiers                        1500     2000\r\n"), std::string::npos);
  EXPECT_NE(s.find("Trade Deal requires 2 Carriers.\r\n"), std::string::npos);
  EXPECT_NE(s.find("[6]Coins                            300\r\n"), std::string::npos);
  EXPECT_NE(s.find("Trade Deal sent to Brigadoon\r\n"), std::string::npos);
  EXPECT_EQ(a.Soldiers, 500);
  // On disk at once, with the goods it took.
  EXPECT_EQ(DealsOnDisk().size(), 1u);
  EmpireTable saved;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes("EMPIRES.CT"), saved));
  EXPECT_EQ(saved[LetterSlot('A')].Soldiers, 500);

  SaveGameFiles(g);
  const auto deals = DealsOnDisk();
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_EQ(deals[0].SenderId, 1);
  EXPECT_EQ(deals[0].RecipientId, 2);
  EXPECT_EQ(deals[0].Offered[At(ItemSoldiers)], 1500);
  EXPECT_EQ(deals[0].Demanded[At(ItemCoins)], 300);
  EXPECT_EQ(deals[0].SentDay, RoundToReal6(g.Today));
  EXPECT_FALSE(Exists("SAVE.NEW"));
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(File("TRADE.CT"))));
}

TEST_F(TradingTest, NoRelationsTooFewCarriersOrTooMuchSendsNothing) {
  EmpireRecord& a = g.rec.Empire('A');
  a.Soldiers = 2000;
  a.Carriers = 1;
  a.Relation[LetterSlot('B')] = RelationPeaceTreaty;
  Type("yC");                            // no relations with C
  Type("B" "1" "1500\r" "\r" "\r" "y");  // two carriers needed
  Type("B" "1" "9999\r" "\r" "\r" "y");  // more than owned: 0, and a deal of nothing goes
  Type("\r" "n");
  RunTrading(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("You do not have \r\nrelations with that empire.\r\n"), std::string::npos);
  EXPECT_NE(s.find("You do not have enough carriers.\r\n"), std::string::npos);
  EXPECT_NE(s.find("Sorry, you do not have enough carriers.\r\n"), std::string::npos);
  EXPECT_EQ(a.Soldiers, 2000);
  const auto deals = CurrentTradeDeals(g);
  ASSERT_TRUE(deals.has_value());
  ASSERT_EQ(deals->size(), 1u);
  EXPECT_EQ((*deals)[0].Offered[At(ItemSoldiers)], 0);
}

TEST_F(ReceivingTest, ADealWaitsSixWholeDaysThenGoesHome) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(100.9)}));
  g.rec.Empire('A').Soldiers = 10;
  Become('B');
  g.Today = 106.2;
  Type("I");
  ReceiveTradeDeals(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("A trade deal has arrived from Avalon.\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("He requests 0 Soldiers, 0 Jets, 0 Missile Bases, 0 Commanders,\r\n"
                   "0 Food, 300 Coins, 0 Agents, 0 Tanks, and 0 Carriers\r\n"
                   "in return for 1500 Soldiers, "),
            std::string::npos);
  EXPECT_NE(s.find("Ignored\r\n"), std::string::npos);

  g.Today = 107.0;
  ReceiveTradeDeals(g);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(g.rec.Empire('A').Soldiers, 1510);
  SaveGameFiles(g);
  EXPECT_EQ(ReportsFor(ReportsOnDisk(), 1),
            std::vector<std::string>{"Your Trade Fleet couldn't get a response from the other Baron."});
  const auto deals = DealsOnDisk();
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_EQ(EncodeRecord(deals[0]), EncodeRecord(TradeDealRecord::Settled()));
}

TEST_F(ReceivingTest, ARejectedDealGivesTheGoodsBackOnce) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(g.Today)}));
  Become('B');
  Type("N");
  ReceiveTradeDeals(g);
  EXPECT_NE(Sent().find("Rejected\r\n"), std::string::npos);
  EXPECT_EQ(g.rec.Empire('A').Soldiers, 1500);
  ReceiveTradeDeals(g);  // before the save
  SaveGameFiles(g);
  ReceiveTradeDeals(g);  // and after it
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(g.rec.Empire('A').Soldiers, 1500);
  EXPECT_EQ(ReportsFor(ReportsOnDisk(), 1),
            std::vector<std::string>{"\x0B" "Brigadoon\x07 rejected your trade deal."});
}

TEST_F(ReceivingTest, CoinsShortAreTakenFromTheBank) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(g.Today)}));
  EmpireRecord& b = g.rec.Empire('B');
  b.Coins = 100;
  b.Bank = 500;
  Become('B');
  Type("Y");
  ReceiveTradeDeals(g);
  EXPECT_NE(Sent().find("Do you wish to accept? [Yes, No, or Ignore for now] Accepted\r\n"),
            std::string::npos);
  EXPECT_EQ(b.Coins, 0);
  EXPECT_EQ(b.Bank, 300);
  EXPECT_EQ(b.Soldiers, 1500);
  EXPECT_EQ(g.rec.Empire('A').Coins, 300);
  // A is told at once, by the commit that pays it.
  EXPECT_EQ(ReportsFor(ReportsOnDisk(), 1),
            std::vector<std::string>{"\x0B" "Brigadoon\x07 accepted your trade deal."});
}

TEST_F(ReceivingTest, AnAddresseeThatCannotPayMayOnlyRejectOrIgnore) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(g.Today)}));
  g.rec.Empire('B').Coins = 100;
  g.rec.Empire('B').Bank = 199;
  Become('B');
  Type("YI");  // Y is not taken
  ReceiveTradeDeals(g);
  EXPECT_NE(Sent().find("Sorry, you cannot accept this deal at this time.\r\n"
                        "Do you wish to accept? [No, or Ignore for now] Ignored\r\n"),
            std::string::npos);
  EXPECT_EQ(g.rec.Empire('B').Coins, 100);
}

// No goods are lost to a field's limit: the demand asks no more than the
// proposer can hold when it arrives...
TEST_F(TradingTest, TheDemandIsNoMoreThanTheProposerCanHold) {
  EmpireRecord& a = g.rec.Empire('A');
  a.Coins = 2147483000;
  a.Soldiers = 2147483000;
  a.Carriers = 10;
  a.Relation[LetterSlot('B')] = RelationTradeAgreement;
  Type("yB");
  Type("1" "1000\r" "\r");              // offer 1000 soldiers
  Type("6" "648\r" "6" "647\r");         // one coin too many: none; then the most
  Type("1" "1648\r" "1" "1647\r" "\r");  // the same for soldiers, the offer left home
  Type("y" "\r" "n");
  RunTrading(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("Demand how many Coins? [MAX=647]  648\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("[6]Coins                              0\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Demand how many Soldiers? [MAX=1647]  "), std::string::npos) << s;
  const auto deals = CurrentTradeDeals(g);
  ASSERT_TRUE(deals.has_value());
  ASSERT_EQ(deals->size(), 1u);
  EXPECT_EQ((*deals)[0].Demanded[At(ItemCoins)], 647);
  EXPECT_EQ((*deals)[0].Demanded[At(ItemSoldiers)], 1647);
  EXPECT_EQ((*deals)[0].Offered[At(ItemSoldiers)], 1000);
}

// ... and a deal is accepted only when both sides can hold what they get;
// what comes in and goes out of one field is reckoned together.
TEST_F(ReceivingTest, ADealIsAcceptedOnlyWhenBothSidesCanHoldWhatTheyGet) {
  constexpr int32_t kNearlyFull = 2147483000;
  const struct {
    const char* what;
    int32_t addressee_coins, proposer_coins, offered, demanded;
    bool accepted;
    int32_t addressee_after, proposer_after;
  } cases[] = {
      {"coins for as many coins", kNearlyFull, 0, 1000, 1000, true, kNearlyFull, 1000},
      {"more than the addressee can hold", kNearlyFull, 0, 1000, 0, false, kNearlyFull, 0},
      {"the most the addressee can hold", kNearlyFull, 0, 647, 0, true, 2147483647, 0},
      {"more than the proposer can hold", 5000, kNearlyFull, 0, 1000, false, 5000, kNearlyFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TradeDealRecord d = SoldiersForCoins(g.Today);
    d.Offered = {};
    d.Demanded = {};
    d.Offered[At(ItemCoins)] = c.offered;
    d.Demanded[At(ItemCoins)] = c.demanded;
    KeepTradeDeals(g, {d});
    g.rec.Empire('A').Coins = c.proposer_coins;
    g.rec.Empire('B').Coins = c.addressee_coins;
    g.rec.Empire('B').Bank = 0;
    Become('B');
    Type(c.accepted ? "Y" : "YI");  // Y is not taken when it is not offered
    ReceiveTradeDeals(g);
    const std::string s = Sent();
    EXPECT_EQ(s.find("Sorry, you cannot accept this deal at this time.\r\n") == std::string::npos,
              c.accepted)
        << s;
    EXPECT_EQ(s.find("Accepted\r\n") != std::string::npos, c.accepted) << s;
    EXPECT_EQ(g.rec.Empire('B').Coins, c.addressee_after);
    EXPECT_EQ(g.rec.Empire('A').Coins, c.proposer_after);
  }
}

TEST_F(ReceivingTest, AnIgnoredDealComesBackNextVisit) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(g.Today)}));
  Become('B');
  for (int visit = 0; visit < 2; ++visit) {
    Type("I");
    ReceiveTradeDeals(g);
    EXPECT_NE(Sent().find("A trade deal has arrived from Avalon."), std::string::npos) << visit;
    SaveGameFiles(g);
  }
  EXPECT_EQ(DealsOnDisk()[0].SenderId, 1);
}

TEST_F(ReceivingTest, ADamagedDealWithANegativeAmountMovesNothing) {
  TradeDealRecord d = SoldiersForCoins(g.Today);
  d.Demanded[At(ItemCoins)] = -300;  // would pay the addressee for taking the soldiers
  WriteBytes("TRADE.CT", EncodeTradeDeals({d}));
  Become('B');
  ReceiveTradeDeals(g);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(g.rec.Empire('B').Coins, 0);
  EXPECT_EQ(g.rec.Empire('A').Soldiers, 0);
  EXPECT_FALSE(CurrentTradeDeals(g)->at(0).Open());
}

TEST_F(ReceivingTest, ADealWhoseAddresseeIsGoneGoesHome) {
  WriteBytes("TRADE.CT", EncodeTradeDeals({SoldiersForCoins(g.Today)}));
  FreeSlot('B');
  NewEmpire('B', 9, "Newcomer");
  Become('C');
  ReceiveTradeDeals(g);
  EXPECT_EQ(g.rec.Empire('A').Soldiers, 1500);
  SaveGameFiles(g);
  EXPECT_EQ(ReportsFor(ReportsOnDisk(), 1),
            std::vector<std::string>{"Your Trade Fleet could not find it's target."});
}

TEST_F(TradeFileTest, ARemovedEmpiresDealsAreCancelledAndTheFileCompacted) {
  TradeDealRecord back = SoldiersForCoins(g.Today);  // from B to A
  std::swap(back.SenderId, back.RecipientId);
  std::swap(back.SenderLetter, back.RecipientLetter);
  WriteBytes("TRADE.CT", EncodeTradeDeals({TradeDealRecord::Settled(), SoldiersForCoins(g.Today),
                                           back}));
  g.rec.Empire('A').Population = 0;  // A goes at the maintenance
  Become('C');
  RemoveInactiveEmpires(g);
  CompactTradeDeals(g);
  SaveGameFiles(g);
  const auto deals = DealsOnDisk();
  ASSERT_EQ(deals.size(), 1u);  // only B's deal to A is still open
  EXPECT_EQ(deals[0].SenderId, 2);
  ReceiveTradeDeals(g);  // and it comes home to B, its addressee gone
  EXPECT_EQ(g.rec.Empire('B').Soldiers, 1500);  // its own offer, nothing of A's
  EXPECT_EQ(g.rec.Empire('A').EmpireId, -1);
}

TEST_F(TradeFileTest, NoGoodsAreMadeOrLostWhereverTheProgramEnds) {
  // A deal sent is committed at once, with the goods it took: a program
  // killed at any point of that commit leaves the deal and the goods
  // together, or neither, once the next caller has recovered.
  const auto prepare = [&] {
    std::filesystem::remove(File("TRADE.CT"));
    EmpireRecord& a = g.rec.Empire('A');
    a.Soldiers = 2000;
    a.Carriers = 2;
    a.Relation[LetterSlot('B')] = RelationTradeAgreement;
    SaveGameFiles(g);  // the state before the turn
    Type("yB" "1" "1500\r" "\r" "\r" "y" "\r" "n");
  };
  const auto check = [&](bool may_be_unsent) {
    LoadGameFiles(g);
    RecoverGameFiles(g);  // the next caller, its node lock held
    LoadGameFiles(g);
    Sent();
    int32_t soldiers = g.rec.Empire('A').Soldiers;
    int deals_open = 0;
    for (const auto& d : CurrentTradeDeals(g).value_or(std::vector<TradeDealRecord>{})) {
      if (d.Open()) {
        soldiers += d.Offered[At(ItemSoldiers)];
        ++deals_open;
      }
    }
    EXPECT_EQ(soldiers, 2000);
    if (!may_be_unsent) {
      EXPECT_EQ(deals_open, 1);
    }
    EXPECT_LE(deals_open, 1);
    EXPECT_FALSE(Exists("COMMIT.JNL"));
  };
  prepare();
  faults.Clear();
  RunTrading(g);
  int counts[3];
  for (FileOp op : test::kWalkedOps) counts[static_cast<int>(op)] = faults.Done(op);
  g.Pending = FileCommit{};  // ended right after: nothing else is saved
  check(false);
  for (FileOp op : test::kWalkedOps) {
    for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
      SCOPED_TRACE(std::string(test::OpName(op)) + " " + std::to_string(nth));
      prepare();
      EXPECT_TRUE(test::KilledAt(faults, op, nth, [&] { RunTrading(g); }));
      while (keys.Left() > 0) (void)g.door.GetKey();  // what the caller typed on goes unread
      g.Pending = FileCommit{};  // what it held in memory is gone
      check(true);
    }
  }
}

TEST_F(TradingTest, TheSystemMenuOffersMessagesAndTrading) {
  InstallFeatureScreens(g);
  Type("M" "n" "1" "n" "Q");
  RunSystemMenu(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("(C) Covert Ops\r\n(M) Messages\r\n(S) See Scores\r\n"), std::string::npos)
      << s;
  EXPECT_NE(s.find("(V) Visit Trading Market!\r\n(1) Trading\r\n(2) Set Industries\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("Messages\r\nDo you wish to send a message?"), std::string::npos);
  EXPECT_NE(s.find("Trading\r\n\r\nDo you wish to do any trading?"), std::string::npos);
}

using SavedTogetherTest = MessagesTest;

TEST_F(SavedTogetherTest, AJournalNamingAPathOutsideTheGameIsNotCarriedOut) {
  SaveGameFiles(g);
  const auto empires = ReadBytes("EMPIRES.CT");
  // Whole, and written for the records on disk: only the name is wrong.
  WriteBytes("SAVE.NEW", EncodeJournal(empires, {{"../ESCAPE.CT", {1, 2, 3}}}));
  ASSERT_FALSE(DecodeJournal(ReadBytes("SAVE.NEW"), empires));
  ASSERT_TRUE(DecodeJournal(EncodeJournal(empires, {{"ESCAPE.CT", {1, 2, 3}}}), empires));
  g.Pending = FileCommit{};

  RecoverGameFiles(g);
  LoadGameFiles(g);
  EXPECT_FALSE(Exists("SAVE.NEW"));
  EXPECT_FALSE(std::filesystem::exists(File("..") / "ESCAPE.CT"));
  EXPECT_FALSE(Exists("TRADE.CT"));
}

using DailyMaintenanceTest = MessagesTest;

TEST_F(DailyMaintenanceTest, SettledDealsAndUnreadableMessagesGo) {
  Post('A', {'B'}, {"for B"});
  Post('B', {'A'}, {"for A, who goes"});
  WriteBytes("TRADE.CT", EncodeTradeDeals({TradeDealRecord::Settled(), SoldiersForCoins(g.Today),
                                           TradeDealRecord::Settled()}));
  g.rec.Empire('A').Population = 0;
  RunDailyMaintenance(g);
  SaveGameFiles(g);
  EXPECT_TRUE(DealsOnDisk().empty());  // A's deal cancelled with A, then dropped
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Lines[0], "for B");
}

}  // namespace
}  // namespace cts::msg_test
