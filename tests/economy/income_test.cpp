/*
 * Checks the coins, food and units an empire gains in a turn, the dialogue that divides its
 * industry, and the King's tax refund. A test builds a fresh TurnTestGame, sets the empire fields
 * that matter, queues random draws and typed keys, and runs the game function on t.g. It then
 * compares the text shown with the changed records. Income takes its draws in a fixed order, so a
 * queued number reaches the intended source only if the draws before it are queued too.
 */
#include "game/economy/income.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/economy/turn_test_game.h"
#include "tests/support/divider.h"

namespace cts {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TurnTestGame;

const std::string kDivider75 = test::Divider(75, "\n");

// Scripts the income's remaining draws as 0.
void ZeroDraws(TurnTestGame& t, int draws) {
  for (int i = 0; i < draws; ++i) t.rng.PushInt(0);
}

TEST(CollectIncome, NewEmpireEarnsTaxesAndOreAtTheLowestDraw) {
  TurnTestGame t;
  ZeroDraws(t, 7);  // ore .. farms, the rivers giving food
  CollectIncome(t.g);
  EXPECT_EQ(t.Screen(), kDivider75 +
                            "43233 coins were earned in taxes.\n"
                            "40000 coins were produced from the Ore Mines.\n");
  // A new empire starts with no coins, so its total is just the two amounts shown.
  EXPECT_EQ(t.Empire().Coins, 43233 + 40000);
  EXPECT_EQ(t.Empire().Food, 30000);
  EXPECT_EQ(t.Empire().Soldiers, 50);
  // front() on an empty deque is undefined, so the test must stop here if nothing was drawn. The
  // first range belongs to the ore draw: 2000 gives 0 to 1999.
  ASSERT_FALSE(t.rng.Ranges().empty());
  EXPECT_EQ(t.rng.Ranges().front(), 2000);
}

// One draw serves both mountains of a new empire: 2 * (20000 + 1999) = 43998.
TEST(CollectIncome, NewEmpireOreAtTheHighestDraw) {
  TurnTestGame t;
  t.rng.PushInt(1999);
  CollectIncome(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("\n43998 coins were produced from the Ore Mines.\n"));
  EXPECT_EQ(t.Empire().Coins, 43233 + 43998);
}

// The empire's own people bring 43233. B adds 229000 and D 1145, while C's 777 add nothing because
// relation 1 is no alliance, which makes 273378.
TEST(CollectIncome, AlliesAdd229CoinsPerMillionAliveOrDead) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Relation[1] = 2;  // B: allied
  t.g.rec.Empire('B').Population = 1000;
  e.Relation[2] = 1;  // C: a peace treaty only
  t.g.rec.Empire('C').Population = 777;
  e.Relation[3] = 3;  // D: allied, but holds no land any more
  t.g.rec.Empire('D').Population = 5;
  e.MountainRegions = 0;
  CollectIncome(t.g);
  const int32_t tax = 43233 + 1000 * 229 + 5 * 229;
  EXPECT_THAT(t.Screen(), HasSubstr(std::to_string(tax) + " coins were earned in taxes.\n"));
  EXPECT_EQ(e.Coins, tax);
  // Asked again after the coins were credited, the tax is the same, so it must not depend on the
  // treasury.
  EXPECT_EQ(TaxIncome(t.g.rec, e), tax);
}

// Gives each source its own draw, so a swapped draw shows up as a wrong amount. Tourism is 2 *
// (18000 + 1000) = 38000, industry 10 * (13000 + 50) * 60 % = 78300, and farms 2 * (3200 + 3) =
// 6406.
TEST(CollectIncome, EverySourceWithItsText) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Population = 0;
  e.MountainRegions = 1;
  e.CoastalRegions = 2;
  e.DesertRegions = 1;
  e.IndustrialRegions = 10;
  e.RiverRegions = 1;
  e.AgriculturalRegions = 2;
  // Ten regions at 10 % equal one whole region per unit kind: 29 soldiers, 21 jets, 16 missile
  // bases and 5.3 tanks.
  e.IndustryShare = {10, 10, 10, 10, 0};  // 60 % makes coins
  e.Soldiers = e.Jets = e.MissileBases = e.Tanks = e.Carriers = 0;
  t.rng.PushInt(5);    // ore
  t.rng.PushInt(1000); // tourism
  t.rng.PushInt(100);  // solar
  t.rng.PushInt(50);   // industry
  t.rng.PushInt(2);    // rivers: hydropower
  t.rng.PushInt(7);    // hydropower
  t.rng.PushInt(3);    // farms
  CollectIncome(t.g);
  EXPECT_EQ(t.Screen(), kDivider75 +
                            "20005 coins were produced from the Ore Mines.\n"
                            "38000 coins were earned in Tourism.\n"
                            "15100 coins were earned by Solar Power Generators.\n"
                            "78300 coins were produced by your Industry.\n"
                            "31007 coins were created by HydroPower.\n"
                            "6406 Food units were grown.\n"
                            "29 Soldiers were trained by Industrial Zones.\n"
                            "21 Jets were manufactured by Industrial Zones.\n"
                            "16 Missile Bases were manufactured by Industrial Zones.\n"
                            "5 Tanks were manufactured by Industrial Zones.\n");
  EXPECT_EQ(e.Coins, 20005 + 38000 + 15100 + 78300 + 31007);
  EXPECT_EQ(e.Food, 30000 + 6406);
  EXPECT_EQ(e.Soldiers, 29);
  EXPECT_EQ(e.Jets, 21);
  EXPECT_EQ(e.MissileBases, 16);
  EXPECT_EQ(e.Tanks, 5);  // 5.3 cut to 5
  EXPECT_EQ(e.Carriers, 0);
  // Pins the order and the limits of the draws. The 3 picks what the rivers give, and the 500
  // after it is the limit for hydropower.
  EXPECT_EQ(t.rng.Ranges(), (std::deque<int32_t>{2000, 7000, 15000, 550, 3, 500, 50}));
}

TEST(CollectIncome, RiversBringFoodOneTimeInThree) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.MountainRegions = 0;
  e.Population = 0;
  e.RiverRegions = 3;
  // These sources use up a draw even when the empire has no such regions, so four must come before
  // the rivers' choice.
  for (int i = 0; i < 4; ++i) t.rng.PushInt(0);  // ore, tourism, solar, industry
  t.rng.PushInt(0);                              // rivers: food
  t.rng.PushInt(199);
  CollectIncome(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("\n7197 Food units were brought from the rivers.\n"));
  // One draw again serves all three rivers: 199 on top of 2200 gives 2399 for each.
  EXPECT_EQ(e.Food, 30000 + 3 * 2399);
  EXPECT_EQ(e.Coins, 0);
}

// At the lowest draw one coastal region is worth 18000, and a tenth of that is 1800.
TEST(CollectIncome, TourismWithoutSupportKeepsOneTenth) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.PopularSupport = 0;  // also no taxes
  e.MountainRegions = 0;
  e.CoastalRegions = 1;
  ZeroDraws(t, 7);
  CollectIncome(t.g);
  EXPECT_EQ(t.Screen(), kDivider75 + "1800 coins were earned in Tourism.\n");
  EXPECT_EQ(e.Coins, 1800);
}

// Shares are percentages in the order soldiers, jets, missile bases, tanks, carriers. What they
// leave of 100 goes to coins.
struct SplitCase {
  std::array<int16_t, 5> Shares;
  int32_t Coins;
  int32_t Soldiers, Jets, MissileBases, Tanks, Carriers;
};

// Fractions are cut, not rounded. At 20 % each, one region gives 5.8, 4.2, 3.2 and 1.06 units,
// kept as 5, 4, 3 and 1. With 60 % for soldiers, 17.4 becomes 17 and the other 40 % earns 5200 of
// 13000 coins.
TEST(CollectIncome, IndustrySplitsBetweenCoinsAndUnits) {
  const SplitCase cases[] = {
      {{0, 0, 0, 0, 0}, 13000, 0, 0, 0, 0, 0},
      {{100, 0, 0, 0, 0}, 0, 29, 0, 0, 0, 0},
      {{0, 0, 0, 0, 100}, 0, 0, 0, 0, 0, 2},
      {{20, 20, 20, 20, 20}, 0, 5, 4, 3, 1, 0},
      {{60, 0, 0, 0, 0}, 5200, 17, 0, 0, 0, 0},
  };
  for (const SplitCase& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.Population = 0;
    e.MountainRegions = 0;
    e.IndustrialRegions = 1;
    e.Soldiers = e.Commanders = 0;
    e.IndustryShare = c.Shares;
    CollectIncome(t.g);
    const std::string screen = t.Screen();
    SCOPED_TRACE(screen);
    EXPECT_EQ(e.Coins, c.Coins);
    // A split that leaves nothing for coins must drop the industry line altogether, not report 0
    // coins.
    if (c.Coins == 0) {
      EXPECT_THAT(screen, Not(HasSubstr("your Industry")));
    }
    EXPECT_EQ(e.Soldiers, c.Soldiers);
    EXPECT_EQ(e.Jets, c.Jets);
    EXPECT_EQ(e.MissileBases, c.MissileBases);
    EXPECT_EQ(e.Tanks, c.Tanks);
    EXPECT_EQ(e.Carriers, c.Carriers);
  }
}

TEST(SetIndustryShares, SixtyThenFiftyLeavesJetsAtZeroAndFortyForCoins) {
  TurnTestGame t;
  // After 60 only 40 % is left, so the 50 typed for jets is refused and counts as 0. The final N
  // answers the question asked again below the new table.
  t.Type("Y60\r50\r0\r0\r0\rN");
  SetIndustryShares(t.g);
  EXPECT_EQ(t.Empire().IndustryShare, (std::array<int16_t, 5>{60, 0, 0, 0, 0}));
  const std::string divider25 = test::Divider(25, "\n");
  // Builds the table for one soldiers' share and a single value common to the other four rows.
  auto table = [&](const char* s, const char* j) {
    return "\n*Industrial Production*\n" + divider25 + "Soldiers        :" + s + "%\n" +
           "Jets            :" + j + "%\n" +
           "Missile Bases   :" + std::string(j) + "%\n" + "Tanks           :" + j + "%\n" +
           "Carriers        :" + j + "%\n" + divider25 + "Change Production? (y/N) ";
  };
  EXPECT_EQ(t.Screen(), table("    20", "    20") + "Yes\n\n" +
                            "Soldiers          [MAX=100] 60\n"
                            "Jets              [MAX=40] 50\n"
                            "Missile Bases     [MAX=40] 0\n"
                            "Tanks             [MAX=40] 0\n"
                            "Carriers          [MAX=40] 0\n"
                            "The remaining 40% will be used to produce Coins.\n" +
                            table("    60", "     0") + "No\n\n\n");
}

// Enter takes the default answer, No, and the starting split of 20 % each stays.
TEST(SetIndustryShares, EnterKeepsTheSplit) {
  TurnTestGame t;
  t.Type("\r");
  SetIndustryShares(t.g);
  EXPECT_EQ(t.Empire().IndustryShare, (std::array<int16_t, 5>{20, 20, 20, 20, 20}));
  EXPECT_THAT(t.Screen(), HasSubstr("Change Production? (y/N) No\n\n\n"));
}

TEST(PayTaxRefund, PaysOneTwoThousandthOfTheTreasury) {
  TurnTestGame t;
  t.g.rec.Data.RoyalTreasury = 100000;
  t.Empire().Coins = 7;
  PayTaxRefund(t.g);
  EXPECT_EQ(t.Screen(), "The King has given you a 50 coin tax refund!\n");
  EXPECT_EQ(t.Empire().Coins, 57);
  EXPECT_EQ(t.g.rec.Data.RoyalTreasury, 99950);
}

// 1999 / 2000 is 0.9995, which pays 0 coins, yet the treasury still drops to 1998, as if the uncut
// fraction were taken off and the rest then cut.
TEST(PayTaxRefund, ARefundOfZeroIsStillAnnounced) {
  TurnTestGame t;
  t.g.rec.Data.RoyalTreasury = 1999;
  PayTaxRefund(t.g);
  EXPECT_EQ(t.Screen(), "The King has given you a 0 coin tax refund!\n");
  EXPECT_EQ(t.Empire().Coins, 0);
  EXPECT_EQ(t.g.rec.Data.RoyalTreasury, 1998);
}

}  // namespace
}  // namespace cts
