// The spending menu, its prices, the sell menu and the system menu.
#include <gtest/gtest.h>

#include "econ_dialogue.h"
#include "game/records/codec.h"
#include "game/economy/spending.h"
#include "game/session/system_menu.h"
#include "game/session/turn_sequence.h"
#include "tests/support/divider.h"

namespace cts::econ_test {
namespace {

using Spending = EconDialogue;
using SystemMenu = EconDialogue;

const std::string kDivider45 = test::Divider(45);

TEST_F(Spending, TheMenuOfANewEmpire) {
  keys.Push("0");
  RunSpendingMenu(g);
  // No draws were scripted (every draw is 0): a new empire's missile-base
  // price of 2000 lies above its ceiling and becomes 1900, its carrier price
  // of 18000 below its floor and becomes 19000; the HeadQuarters costs
  // -20 x 750 + 50000, the regions 2 x 320 + 12500, the agents 4500.
  EXPECT_EQ(Sent(),
            "*Spending Menu*\r\n"
            "Key Item                   Price     # Owned\r\n" +
                kDivider45 +
                "(*) System Menu\r\n"
                "(S) Sell\r\n"
                "(1) Soldiers                1000          50\r\n"
                "(2) Jets                    1400           0\r\n"
                "(3) Missile Bases           1900           0\r\n"
                "(4) Commanders             15000           2\r\n"
                "(5) HeadQuarters           35000           0\r\n"
                "(6) Regions                13140           2\r\n"
                "(7) Covert Agents           4500           0\r\n"
                "(8) Tanks                   6000           0\r\n"
                "(9) Carriers               19000           0\r\n"
                "(0) Done\r\n" +
                kDivider45 +
                "You have 0 coins and 4 turns.\r\n"
                "Your Choice? Quit\r\n"
                "\r\n");
}

TEST_F(Spending, TheRowsInColour) {
  g.door_settings.AnsiEnabled = true;
  keys.Push("\r");
  RunSpendingMenu(g);
  const std::string out = Sent();
  const std::string esc = "\x1B[";
  // "(" key ")" in 3/15/3, the label in 11, the price in 14, the count in 10.
  EXPECT_NE(out.find(esc + "0;40;36m(" + esc + "1;37m1" + esc + "0;40;36m)" + esc + "1;36m Soldiers" +
                     std::string(13, ' ') + esc + "1;33m   1000     " + esc + "1;32m     50\r\n"),
            std::string::npos);
  EXPECT_NE(out.find(esc + "36m(" + esc + "1;37m*" + esc + "0;40;36m)" + esc + "1;36m System Menu\r\n"),
            std::string::npos);
}

TEST_F(Spending, TypedAheadKeysSkipTheRows) {
  keys.Ahead();
  keys.Push("0");
  RunSpendingMenu(g);
  const std::string out = Sent();
  EXPECT_EQ(out.find("(1) Soldiers"), std::string::npos);
  EXPECT_EQ(out.find("(*) System Menu"), std::string::npos);
  EXPECT_NE(out.find("You have 0 coins and 4 turns.\r\nYour Choice? Quit"), std::string::npos);
}

// --- the land floor ---

struct LandFloorCase {
  int32_t market;
  std::string keys;
  int32_t market_after;
  int32_t mountains_after;
};

class LandFloor : public EconDialogue, public ::testing::WithParamInterface<LandFloorCase> {};

TEST_P(LandFloor, TheMarketIsToppedUpForTheVisitOnly) {
  const LandFloorCase& c = GetParam();
  Me().MountainRegions = 100;
  Me().RegionHelpSeen.fill(1);
  Me().Coins = 100000000;
  g.rec.Data.MarketLand = c.market;
  keys.Push(c.keys);
  RunSpendingMenu(g);
  EXPECT_EQ(g.rec.Data.MarketLand, c.market_after);
  EXPECT_EQ(Me().MountainRegions, c.mountains_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandFloor,
    ::testing::Values(
        // 100 regions and 50 in the market: 200 on offer; buying 20 leaves 30.
        LandFloorCase{50, "6M20\r\r0", 30, 120},
        // Buying nothing leaves the 50.
        LandFloorCase{50, "6\r0", 50, 100},
        // Dropped regions count back.
        LandFloorCase{50, "S6M10\r\rB0", 60, 90},
        // More bought than the market really held: it empties, never below 0.
        LandFloorCase{0, "6M20\r\r0", 0, 120},
        // With enough land between them there is no top-up.
        LandFloorCase{250, "6M20\r\r0", 230, 120}));

TEST_F(Spending, TheToppedUpPoolIsWhatTheMenuOffers) {
  Me().MountainRegions = 100;
  Me().RegionHelpSeen.fill(1);
  Me().Coins = 100000000;
  g.rec.Data.MarketLand = 50;
  keys.Push("6\r0");
  RunSpendingMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Regions\r\nThere are 200 Regions available.\r\n"), std::string::npos);
}

// --- prices ---

TEST(HeadquartersPriceTest, BoundsByYear) {
  struct Case {
    int32_t year;
    int32_t low, high;
  };
  for (const Case& c : {Case{67, 90000, 99999}, Case{200, 90000, 99999}, Case{60, 95000, 97999},
                        Case{0, 50000, 52999}, Case{-1, 49250, 52249}, Case{-20, 35000, 37999}}) {
    for (int32_t draw : {0, 1, 2999}) {
      ScriptedRandom rng;
      rng.PushInt(draw);
      rng.PushInt(draw * 3);
      LocalConsole console;
      ScriptedKeyboard keys;
      ScriptedClock clock;
      Game g(Platform{console, keys, clock, rng});
      const int32_t price = HeadquartersPrice(g, c.year);
      EXPECT_GE(price, c.low) << "year " << c.year << " draw " << draw;
      EXPECT_LE(price, c.high) << "year " << c.year << " draw " << draw;
    }
  }
}

TEST(HeadquartersPriceTest, TheSecondDrawOnlyAbove100000) {
  LocalConsole console;
  ScriptedKeyboard keys;
  ScriptedClock clock;
  ScriptedRandom rng;
  Game g(Platform{console, keys, clock, rng});
  rng.PushInt(500);  // 66 x 750 + 50000 + 500 = 100000: not above
  EXPECT_EQ(HeadquartersPrice(g, 66), 100000);
  rng.PushInt(501);
  rng.PushInt(1234);
  EXPECT_EQ(HeadquartersPrice(g, 66), 91234);
  EXPECT_EQ(std::vector<int32_t>(rng.Ranges().begin(), rng.Ranges().end()),
            (std::vector<int32_t>{3000, 3000, 10000}));
  // Far down in protection the price stays what it is at year -66.
  rng.PushInt(0);
  EXPECT_EQ(HeadquartersPrice(g, -100), 500);
  rng.PushInt(0);
  EXPECT_EQ(HeadquartersPrice(g, -66), 500);
}

TEST_F(Spending, RollPricesResetsASoldierPriceBelowTheFloor) {
  Me().UnitPrice[0] = 805;
  rng.PushInt(0);   // + 0
  rng.PushInt(99);  // - 99: 706, below 800
  rng.PushInt(59);  // 800 + 59
  const PriceList prices = RollPrices(g);
  EXPECT_EQ(Me().UnitPrice[0], 859);
  EXPECT_EQ(prices[0], 859);
  EXPECT_EQ(rng.Ranges()[0], 100);
  EXPECT_EQ(rng.Ranges()[1], 100);
  EXPECT_EQ(rng.Ranges()[2], 60);
}

TEST_F(Spending, RollPricesDriftsWithinTheBounds) {
  Me().UnitPrice = {1000, 15000, 1400, 1899, 8500, 18000};
  // Two draws a slot (+ then -), and one more when a bound is crossed.
  for (int v : {0, 0, 0, 0, 0, 0}) rng.PushInt(v);  // soldiers, commanders, jets stay
  for (int v : {99, 0, 7}) rng.PushInt(v);    // missile bases 1998, above 1900: 1907
  for (int v : {299, 0, 99}) rng.PushInt(v);  // tanks 8799, above 8500: 8599
  for (int v : {0, 0, 59}) rng.PushInt(v);    // carriers 18000, below 19000: 19059
  const PriceList p = RollPrices(g);
  EXPECT_EQ(Me().UnitPrice, (std::array<int32_t, 6>{1000, 15000, 1400, 1907, 8599, 19059}));
  // The menu's order: soldiers, jets, missile bases, commanders, ..., tanks, carriers.
  EXPECT_EQ(p[0], 1000);
  EXPECT_EQ(p[1], 1400);
  EXPECT_EQ(p[2], 1907);
  EXPECT_EQ(p[3], 15000);
  EXPECT_EQ(p[7], 8599);
  EXPECT_EQ(p[8], 19059);
}

TEST_F(Spending, RegionAndAgentPrices) {
  Me().MountainRegions = 10;
  Me().Agents = 3;
  Me().MarketStock[ItemIndex(ItemAgents)] = 2;
  Me().UnitPrice = {1000, 15000, 1400, 1500, 6000, 20000};  // all within bounds
  for (int i = 0; i < 12; ++i) rng.PushInt(0);
  rng.PushInt(0);     // HeadQuarters
  rng.PushInt(1499);  // regions
  rng.PushInt(2999);  // agents
  const PriceList p = RollPrices(g);
  EXPECT_EQ(p[5], 10 * 320 + 12500 + 1499);
  EXPECT_EQ(p[6], 5 * 50 + 4500 + 2999);
}

// --- buying ---

PriceList Prices() {
  PriceList p = {1000, 1400, 2000, 15000, 35000, 13140, 4500, 6001, 18000};
  return p;
}

TEST_F(Spending, BuyUnitsWithinTheCoins) {
  Me().Coins = 10000;
  keys.Push("7\r");
  BuyItem(g, '2', Prices());
  EXPECT_EQ(Sent(), "Buy how many Jets? [MAX=7]  7\r\n");
  EXPECT_EQ(Me().Jets, 7);
  EXPECT_EQ(Me().Coins, 200);

  keys.Push("1\r");
  BuyItem(g, '7', Prices());
  EXPECT_EQ(Sent(), "Buy how many Covert Agents? [MAX=0]  1\r\nYou can't afford that many!!\r\n");
  EXPECT_EQ(Me().Agents, 0);
  EXPECT_EQ(Me().Coins, 200);
}

TEST_F(Spending, HeadquartersNeedsMoreThanItsPrice) {
  Me().Coins = 35000;
  BuyItem(g, '5', Prices());
  EXPECT_EQ(Sent(), "You cannot afford it!\r\n");
  EXPECT_EQ(Me().Headquarters, 0);
  EXPECT_EQ(Me().Coins, 35000);

  Me().Coins = 35001;
  BuyItem(g, '5', Prices());
  EXPECT_EQ(Sent(), "You have started work on your HeadQuarters.\r\n");
  EXPECT_EQ(Me().Headquarters, 5);
  EXPECT_EQ(Me().Coins, 1);

  Me().Coins = 1000000;
  BuyItem(g, '5', Prices());
  EXPECT_EQ(Sent(), "Your HeadQuarters is already being built.\r\n");
  EXPECT_EQ(Me().Coins, 1000000);
}

TEST_F(Spending, RegionsWithoutLandOrCoins) {
  g.rec.Data.MarketLand = 0;
  Me().Coins = 1000000;
  BuyItem(g, '6', Prices());
  EXPECT_EQ(Sent(), "No land is available at this time.\r\n");
  g.rec.Data.MarketLand = 5;
  Me().Coins = 13139;
  BuyItem(g, '6', Prices());
  EXPECT_EQ(Sent(), "There are 5 Regions available.\r\nYou cannot afford any!\r\n");
}

// --- selling ---

TEST_F(Spending, SellingTenTanksAt6001) {
  Me().Tanks = 12;
  keys.Push("10\r");
  SellItem(g, '8', Prices());
  EXPECT_EQ(Sent(), "Sell how many Tanks? [MAX=12]  10\r\n");
  EXPECT_EQ(Me().Coins, 15000);
  EXPECT_EQ(Me().Tanks, 2);

  keys.Push("3\r");
  SellItem(g, '8', Prices());
  EXPECT_EQ(Sent(), "Sell how many Tanks? [MAX=2]  3\r\nYou don't have that many!!\r\n");
  EXPECT_EQ(Me().Tanks, 2);
  EXPECT_EQ(Me().Coins, 15000);
}

TEST_F(Spending, WhatCannotBeSold) {
  SellItem(g, '5', Prices());
  SellItem(g, '7', Prices());
  EXPECT_EQ(Sent(), "You can't sell your HeadQuarters!!\r\nSorry...No one wants Covert Agents!\r\n");
}

TEST_F(Spending, TheSellMenu) {
  Me().Headquarters = 40;
  keys.Push("\r0B");  // Enter and 0 do nothing here; B goes back to buying
  RunSellMenu(g, Prices());
  EXPECT_EQ(Sent(),
            "*Spending Menu*\r\n"
            "Key Item                   Price     # Owned\r\n" +
                kDivider45 +
                "(B) Buy\r\n"
                "(1) Soldiers                 250          50\r\n"
                "(2) Jets                     350           0\r\n"
                "(3) Missile Bases            500           0\r\n"
                "(4) Commanders              3750           2\r\n"
                "(5) HeadQuarters               0          40\r\n"
                "(6) Regions                    0           2\r\n"
                "(7) Covert Agents              0           0\r\n"
                "(8) Tanks                   1500           0\r\n"
                "(9) Carriers                4500           0\r\n" +
                kDivider45 +
                "You have 0 coins and 4 turns.\r\n"
                "Your Choice? Buy\r\n");
}

TEST_F(Spending, SellingFromTheMenuUsesAQuarterOfTheVisitsPrice) {
  Me().Soldiers = 50;
  // The visit's soldier price is 1000 (no drift scripted): 250 each.
  keys.Push("S120\rB0");
  RunSpendingMenu(g);
  EXPECT_EQ(Me().Soldiers, 30);
  EXPECT_EQ(Me().Coins, 5000);
  const std::string out = Sent();
  EXPECT_NE(out.find("Your Choice? Sell Menu\r\n*Spending Menu*"), std::string::npos);
  EXPECT_NE(out.find("Your Choice? Soldiers\r\nSell how many Soldiers? [MAX=50]  20\r\n"),
            std::string::npos);
}

// --- the system menu ---

TEST_F(SystemMenu, TheMenuAndQuit) {
  keys.Push("\r");
  RunSystemMenu(g);
  const std::string div = test::Divider(30);
  EXPECT_EQ(Sent(), div +
                        "(A) Abdicate\r\n"
                        "(B) Visit Bank\r\n"
                        "(E) Empire Status\r\n"
                        "(C) Covert Ops\r\n"
                        "(M) Messages\r\n"
                        "(S) See Scores\r\n"
                        "(T) Set Tax Rate\r\n"
                        "(V) Visit Trading Market!\r\n"
                        "(1) Trading\r\n"
                        "(2) Set Industries\r\n"
                        "(Q) Quit\r\n" +
                        div + "Your Choice? Quit\r\n");
}

TEST_F(SystemMenu, EveryEntryReachesItsScreen) {
  keys.Push("BQ");   // the bank, left at once
  keys.Push("E ");   // the own status, then a key for the pause
  keys.Push("S ");   // the scores, then the pause
  keys.Push("V\r");  // the trading market, left at once
  keys.Push("2\r");  // the production split, unchanged
  keys.Push("Q");
  RunSystemMenu(g);
  const std::string out = Sent();
  const size_t bank = out.find("Your Choice? Visit Bank\r\nWelcome to The Planetary Bank!");
  const size_t status = out.find("Your Choice? Empire Status\r\n");
  const size_t scores = out.find("Your Choice? See Scores\r\n");
  const size_t market = out.find("Your Choice? Trading Market\r\nTrading Market\r\n");
  const size_t industry = out.find("Your Choice? Set Industry\r\n\r\n*Industrial Production*");
  ASSERT_NE(bank, std::string::npos) << out;
  ASSERT_NE(status, std::string::npos) << out;
  ASSERT_NE(scores, std::string::npos) << out;
  ASSERT_NE(market, std::string::npos) << out;
  ASSERT_NE(industry, std::string::npos) << out;
  EXPECT_LT(bank, status);
  EXPECT_NE(out.find("-*Avalon*-", status), std::string::npos);
  EXPECT_NE(out.find("Turns: 5", status), std::string::npos);  // the owner's own view
  EXPECT_NE(out.find("Cinder Thrones Supreme", scores), std::string::npos);
  EXPECT_EQ(Count(out, "-=<Paused>=-"), 2);
  EXPECT_EQ(Count(out, "Your Choice? "), 7);  // six choices, one of them in the market
}

TEST_F(SystemMenu, SetTaxRate) {
  keys.Push("T150\rT\rT30\rQ");
  RunSystemMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Set Tax Rate\r\nNew Tax Rate [0-100, Current Tax Rate = 15]? 150\r\n"
                     "Invalid amount!\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("New Tax Rate [0-100, Current Tax Rate = 15]? 15\r\n"), std::string::npos);
  EXPECT_EQ(Me().TaxRate, 30);
}

TEST_F(SystemMenu, AbdicateThoughtBetterOf) {
  keys.Push("A\rQ");
  RunSystemMenu(g);
  EXPECT_NE(Sent().find("Abdicate\r\nAre you POSITIVE?  (y/N) No\r\nGlad you changed your mind!\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Population, 100);
  EXPECT_EQ(Me().MountainRegions, 2);
}

// The spending visit's top-up of the land market never reaches the disk: an
// abdication from inside the visit saves the market as it really stands.
TEST_F(SystemMenu, AbdicatingFromTheSpendingMenuSavesTheLandWithoutTheTopUp) {
  Me().RegionHelpSeen.fill(1);
  g.rec.Data.MarketLand = 50;
  InstallFeatureScreens(g);  // the spending menu's way to the system menu
  keys.Push("*AY");
  EXPECT_EQ(ExitCodeOf([&] { RunSpendingMenu(g); }), 0);
  GameData saved;
  ASSERT_TRUE(DecodeGameDataFile(ReadBytes("GAMEDATA.CT"), saved));
  EXPECT_EQ(saved.MarketLand, 50);
}

TEST_F(SystemMenu, AbdicatingEndsTheVisit) {
  Me().UnassignedRegions = 3;
  Me().WastelandRegions = 1;
  Me().CoastalRegions = 4;
  keys.Push("AY");
  EXPECT_EQ(ExitCodeOf([&] { RunSystemMenu(g); }), 0);
  const std::string out = Sent();
  EXPECT_NE(out.find("(y/N) Yes\r\nAs you wish...Bye!\r\nEnd of Game...Please return!\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Population, 0);
  EXPECT_EQ(Me().CoastalRegions, 0);
  EXPECT_EQ(Me().MountainRegions, 0);
  EXPECT_EQ(Me().UnassignedRegions, 3);
  EXPECT_EQ(Me().WastelandRegions, 1);
  // The empty empire is on disk at once.
  EmpireTable saved;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes("EMPIRES.CT"), saved));
  EXPECT_EQ(saved[0].Population, 0);
  EXPECT_EQ(saved[0].CoastalRegions, 0);
  EXPECT_EQ(saved[0].UnassignedRegions, 3);
}

TEST_F(SystemMenu, AbdicatingInsideTheSpendingMenuSavesTheRealLandMarket) {
  g.rec.Data.MarketLand = 40;  // 2 regions + 40: topped up to 298 for the visit
  InstallFeatureScreens(g);  // the spending menu's way to the system menu
  keys.Push("*AY");
  EXPECT_EQ(ExitCodeOf([&] { RunSpendingMenu(g); }), 0);
  GameData saved;
  ASSERT_TRUE(DecodeGameDataFile(ReadBytes("GAMEDATA.CT"), saved));
  EXPECT_EQ(saved.MarketLand, 40);
}

// At the top of the 32-bit range buying offers what the count can still
// hold, and selling what the coins can: nothing is paid for that vanishes.
TEST_F(Spending, TradesStopWhereTheReceivingSideIsFull) {
  Me().Coins = 10000;
  Me().Jets = 2147483647 - 2;
  keys.Push("7\r");
  BuyItem(g, '2', Prices());
  EXPECT_EQ(Sent(), "Buy how many Jets? [MAX=2]  7\r\nYou can't afford that many!!\r\n");
  EXPECT_EQ(Me().Coins, 10000);

  Me().Coins = 2147483647 - 600;  // a soldier sells for 1000 / 4
  Me().Soldiers = 50;
  keys.Push("3\r2\r");
  SellItem(g, '1', Prices());
  SellItem(g, '1', Prices());
  const std::string out = Sent();
  EXPECT_NE(out.find("Sell how many Soldiers? [MAX=2]  3\r\nYou don't have that many!!\r\n"), std::string::npos) << out;
  EXPECT_EQ(Me().Soldiers, 48);
  EXPECT_EQ(Me().Coins, 2147483647 - 100);
}

}  // namespace
}  // namespace cts::econ_test
