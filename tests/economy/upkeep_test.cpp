/*
 * Plays the turn's demands for coins against a scripted caller and checks the prompts, the coins
 * left and the penalties recorded for the turn. The dialogue tests found a fresh game, type every
 * answer in advance and then run DemandUpkeep once, so the keys must follow the order of the
 * questions: bank, forces, regions, then any loan, support or morale, and taxes last. A question
 * that does not apply is skipped and takes no key. Each payment lowers the coins the next demand
 * can offer, while the shortfalls build up in the turn's state. The last test calls
 * ArmedForcesUpkeep directly on a bare record.
 */
#include "game/economy/upkeep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/economy/turn_test_game.h"

namespace cts {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TurnTestGame;

// Includes the echoed No that a plain Enter gives. Line ends are a single newline because Screen()
// folds CR LF.
const char* kBankQuestion = "Do you wish to visit the Bank? (y/N) No\n";
// Stops before the answer so that a test can append Yes or No. Yes is the default here, so scripts
// meant to make one pass end with an explicit N.
const char* kReconsider =
    "\nYour actions may lead to DISASTEROUS results.\nWould you like to reconsider? (Y/n) ";

// The forces cost 50 soldiers x 40 + 2 commanders x 50 = 2100. A planetary tax of 50 takes 5
// percent of the opening coins: 83233 gives 4161.65, cut to 4161, and the same sum is added to the
// royal treasury.
TEST(DemandUpkeep, NewEmpirePaysEveryDemandInFull) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 83233;
  t.g.rec.Data.RoyalTreasury = 1000;
  t.Type("\r\r\r\r");  // no bank; forces, regions and taxes at their defaults
  DemandUpkeep(t.g);
  EXPECT_EQ(t.Screen(), std::string(kBankQuestion) +
                            "\nYour Armed Forces Require 2100  coins.\n"
                            "How much will you give? [2100]  2100\n"
                            "\n20000  Coins are required to maintain your regions.\n"
                            "How much will you give? [20000]  20000\n"
                            "\nYour King requires 4161  Coins for Taxes.\n"
                            "How much will you give? [4161]  4161\n");
  EXPECT_EQ(e.Coins, 83233 - 2100 - 20000 - 4161);
  EXPECT_EQ(e.Bank, 0);
  EXPECT_EQ(t.g.rec.Data.RoyalTreasury, 1000 + 4161);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 0);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 0);
  EXPECT_FALSE(t.g.Turn.CivilWarFlag);
  // One draw below 30 is made, for the region cost. Unscripted draws are 0, which is why the
  // regions cost a round 20000 in the other tests.
  EXPECT_EQ(t.rng.Ranges(), std::deque<int32_t>{30});
}

TEST(DemandUpkeep, RegionsCostUpTo20058ForTwoRegions) {
  TurnTestGame t;
  t.Empire().Coins = 100000;
  // The highest possible draw, 29, adds 2 x 29 = 58 for the two regions.
  t.rng.PushInt(29);
  t.Type("\r\r\r\r");
  DemandUpkeep(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("\n20058  Coins are required to maintain your regions.\n"
                                    "How much will you give? [20058]  20058\n"));
  EXPECT_EQ(t.Empire().Coins, 100000 - 2100 - 20058 - 5000);
}

TEST(DemandUpkeep, GivingNothingToTheForcesStartsACivilWar) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 100000;
  t.Type("\r0\r\r\rN");
  DemandUpkeep(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr("How much will you give? [2100]  0\n"));
  EXPECT_THAT(screen, HasSubstr(std::string(kReconsider) + "No\n"));
  // Shares are taken with 1 added to both sides, so paying nothing still counts as 1/2101:
  // trunc((1 - 1/2101) x 10) is 9, not 10.
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 9);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 0);
  EXPECT_TRUE(t.g.Turn.CivilWarFlag);
  EXPECT_EQ(e.Coins, 100000 - 20000 - 5000);
}

// Forces and regions are scored out of 10 and taxes out of 5, with fractions dropped: 1300 for the
// forces gives trunc(0.38 x 10) = 3. Forces and regions can each raise the civil war flag, at
// different shares, while taxes left wholly unpaid do not.
TEST(DemandUpkeep, ShortfallsByThePaidShare) {
  struct Case {
    const char* Keys;
    int16_t People, Army;
    bool CivilWar;
  };
  // Forces 2100, regions 20000, taxes 5000 from 100000 coins.
  const Case cases[] = {
      {"\r1300\r\r\rN", 0, 3, false},   // forces 1301/2101 = 0.62
      {"\r1200\r\r\rN", 0, 4, true},    // forces 0.57: below 0.6
      {"\r\r15000\r\rN", 2, 0, false},  // regions 0.75
      {"\r\r14000\r\rN", 2, 0, true},   // regions 0.70001
      {"\r\r\r0\rN", 4, 0, false},      // no taxes: trunc(5 x (1 - 1/5001))
      {"\r\r\r2500\rN", 2, 0, false},   // half the taxes
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    t.Empire().Coins = 100000;
    t.Type(c.Keys);
    DemandUpkeep(t.g);
    SCOPED_TRACE(c.Keys);
    EXPECT_EQ(t.g.Turn.PeopleShortfall, c.People);
    EXPECT_EQ(t.g.Turn.ArmyShortfall, c.Army);
    EXPECT_EQ(t.g.Turn.CivilWarFlag, c.CivilWar);
    // An empty line proves that the final N was used, so the question about reconsidering did
    // appear in every case.
    EXPECT_FALSE(t.line->CharWaiting());
  }
}

// An offer is the smaller of the demand and the coins in hand, and a larger answer pays just the
// offer, though the screen echoes what was typed. The forces take all 1000 coins, so the later
// demands offer 0.
TEST(DemandUpkeep, AnswersAboveTheOfferCountAsTheOffer) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 1000;
  t.Type("\r5000\r99999\r99999\rN");
  DemandUpkeep(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr("Your Armed Forces Require 2100  coins.\n"
                                "How much will you give? [1000]  5000\n"));
  EXPECT_THAT(screen, HasSubstr("20000  Coins are required to maintain your regions.\n"
                                "How much will you give? [0]  99999\n"));
  // The taxes come from the 1000 coins held at the start, but nothing is left.
  EXPECT_THAT(screen, HasSubstr("Your King requires 50  Coins for Taxes.\n"
                                "How much will you give? [0]  99999\n"));
  EXPECT_EQ(e.Coins, 0);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 5);    // trunc((1 - 1001/2101) x 10)
  // The regions add 9 and the taxes trunc((1 - 1/51) x 5) = 4 to the same counter.
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 9 + 4);
  EXPECT_TRUE(t.g.Turn.CivilWarFlag);
}

TEST(DemandUpkeep, ALoanOf10000Pays801WhateverIsTyped) {
  for (const char* answer : {"\r", "5\r", "900\r"}) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.Coins = 100000;
    e.Bank = -10000;
    // The loan question comes between regions and taxes, hence three Enters before the answer.
    t.Type(std::string("\r\r\r") + answer + "\r");
    DemandUpkeep(t.g);
    const std::string screen = t.Screen();
    SCOPED_TRACE(answer);
    EXPECT_THAT(screen, HasSubstr("\nThe Coins Bank Requires you pay 801 Coins towards your loan.\n"
                                  "How much will you give? [801]  "));
    // Just the answer below the demand brings the notice. The 900 is lowered to 801 without a
    // word, and all three answers leave the loan at -10000 + 801 = -9199.
    const bool refused = std::string(answer) == "5\r";
    const std::string law =
        "Under Planetary Law, you are REQUIRED to pay this.  Therefore\n"
        "your officials pay the required amount.\n";
    if (refused) {
      EXPECT_THAT(screen, HasSubstr("[801]  5\n" + law));
    } else {
      EXPECT_THAT(screen, Not(HasSubstr("Planetary Law")));
    }
    EXPECT_EQ(e.Bank, -9199);
    EXPECT_EQ(e.Coins, 100000 - 2100 - 20000 - 801 - 5000);
    EXPECT_FALSE(t.g.Turn.CivilWarFlag);
  }
}

TEST(DemandUpkeep, TheLoanPaymentIsLoweredToTheCoinsLeft) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Soldiers = e.Commanders = 0;
  e.MountainRegions = 0;  // no forces, no regions
  e.Coins = 300;
  e.Bank = -10000;
  // With no forces and no regions those two questions are skipped, so the keys are bank, loan,
  // taxes and the final N.
  t.Type("\r\r\rN");
  DemandUpkeep(t.g);
  EXPECT_EQ(t.Screen(), std::string(kBankQuestion) +
                            "\nThe Coins Bank Requires you pay 300 Coins towards your loan.\n"
                            "How much will you give? [300]  300\n"
                            "\nYour King requires 15  Coins for Taxes.\n"
                            "How much will you give? [0]  0\n" +
                            kReconsider + "No\n");
  EXPECT_EQ(e.Coins, 0);
  EXPECT_EQ(e.Bank, -9700);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 4);  // trunc((1 - 1/16) x 5)
}

// Support of 60 is 40 short of 100, but at most 15 points are sold in a turn: 15 x 100 x 111 +
// 5000 = 171500. Points bought are stored as a negative shortfall.
TEST(DemandUpkeep, SupportGapIsAtMostFifteen) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.PopularSupport = 60;
  e.Coins = 1000000;
  t.Type("\r\r\r\r\r");
  DemandUpkeep(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("\n171500  Coins are required to gain more popular support.\n"
                                    "How much will you give? [171500]  171500\n"));
  EXPECT_EQ(t.g.Turn.PeopleShortfall, -15);
  EXPECT_EQ(e.Coins, 1000000 - 2100 - 20000 - 171500 - 50000);
}

TEST(DemandUpkeep, MoraleAndSupportPaymentsLowerTheShortfalls) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.PopularSupport = 96;  // gap 4: 4 x 100 x 111 + 5000 = 49400
  e.Morale = 90;          // gap 10: 10 x (7 x 50 + 10) + 5000 = 8600
  e.MarketStock[ItemIndex(ItemTanks)] = 1;  // a tank on the market still costs upkeep and morale
  e.Coins = 1000000;
  t.Type("\r\r\r24701\r8600\r\r");
  DemandUpkeep(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr("Your Armed Forces Require 2300  coins."));
  EXPECT_THAT(screen, HasSubstr("\n49400  Coins are required to gain more popular support.\n"
                                "How much will you give? [49400]  24701\n"));
  EXPECT_THAT(screen, HasSubstr("\n8600  Coins are required to raise your military morale.\n"
                                "How much will you give? [8600]  8600\n"));
  EXPECT_THAT(screen, Not(HasSubstr("DISASTEROUS")));  // support and morale never count as unpaid
  EXPECT_EQ(t.g.Turn.PeopleShortfall, -2);  // trunc(4 x 24702 / 49401)
  EXPECT_EQ(t.g.Turn.ArmyShortfall, -10);
  EXPECT_EQ(e.Coins, 1000000 - 2300 - 20000 - 24701 - 8600 - 50000);
}

// Leaving the forces unpaid brings up the question, and Y starts again from the bank with the
// opening coins: the first pass had left 75000, yet the end is 100000 less one full set of
// payments. The treasury keeps the 5000 from both passes, and the region cost is drawn anew.
TEST(DemandUpkeep, ReconsideringAfterKingsTaxesPaysTheTreasuryTwice) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 100000;
  t.g.rec.Data.RoyalTreasury = 0;
  t.Type("\r0\r\r\r" "Y" "\r\r\r\r");
  DemandUpkeep(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kReconsider) + "Yes\n" + kBankQuestion));
  EXPECT_EQ(t.g.rec.Data.RoyalTreasury, 10000);
  EXPECT_EQ(e.Coins, 100000 - 2100 - 20000 - 5000);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 0);
  EXPECT_TRUE(t.g.Turn.CivilWarFlag);  // the first pass set it, and it stays
  EXPECT_EQ(t.rng.Ranges(), (std::deque<int32_t>{30, 30}));
}

// A tax rate of 0 drops the question itself, so the script has one Enter fewer.
TEST(DemandUpkeep, NoTaxLineWithoutPlanetaryTax) {
  TurnTestGame t;
  t.g.rec.Data.PlanetaryTax = 0;
  t.Empire().Coins = 100000;
  t.Type("\r\r\r");
  DemandUpkeep(t.g);
  EXPECT_THAT(t.Screen(), Not(HasSubstr("King")));
  EXPECT_EQ(t.Empire().Coins, 100000 - 2100 - 20000);
}

TEST(DemandUpkeep, TaxesComeFromTheCoinsHeldBeforeTheBankVisit) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 100000;
  // Y enters the bank, D50000 deposits half the coins and Q leaves. The tax is still 5 percent of
  // 100000, not of the 50000 left in hand.
  t.Type("YD50000\rQ\r\r\r");
  DemandUpkeep(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("\nYour King requires 5000  Coins for Taxes.\n"));
  EXPECT_EQ(e.Bank, 50000);
  EXPECT_EQ(e.Coins, 50000 - 2100 - 20000 - 5000);
}

// Units on offer cost as much as units at home, so each count but the commanders' is one higher
// than the field set above. The sum is 2305.
TEST(ArmedForcesUpkeep, CountsEveryUnitAndTheMarketStock) {
  EmpireRecord e;
  e.Commanders = 1;
  e.Carriers = 2;
  e.Tanks = 3;
  e.MissileBases = 4;
  e.Jets = 5;
  e.Soldiers = 6;
  e.MarketStock[ItemIndex(ItemCarriers)] = 1;
  e.MarketStock[ItemIndex(ItemTanks)] = 1;
  e.MarketStock[ItemIndex(ItemMissileBases)] = 1;
  e.MarketStock[ItemIndex(ItemJets)] = 1;
  e.MarketStock[ItemIndex(ItemSoldiers)] = 1;
  e.MarketStock[ItemIndex(ItemCommanders)] = 100;  // commanders on offer cost nothing
  EXPECT_EQ(ArmedForcesUpkeep(e), 50 + 25 * 3 + 200 * 4 + 100 * 5 + 100 * 6 + 40 * 7);
}

}  // namespace
}  // namespace cts
