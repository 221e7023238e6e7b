/*
 * Plays the food market from typed keys and compares the screen text, the empire, the market's
 * stock and the turn's counters with worked values. The dialogue tests give each run a fresh
 * TurnTestGame, type the keys before the call, run RunFoodMarket once and then read the results.
 * Control passes from the trading loop to the feeding of people and army, and back to trading if
 * the player reconsiders. Typed keys must match the questions that the empire's numbers raise, so
 * a changed need or stock changes the key string too.
 */
#include "game/economy/food_market.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/economy/turn_test_game.h"

namespace cts {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TurnTestGame;

// Ends without a line break, because the word for the chosen key is echoed on the same line.
const char* kPrompt = "Would you like to Buy, Sell, Visit Bank or Continue? ";
const char* kReconsider =
    "Your actions may lead to DISASTEROUS results.\nWould you like to reconsider? (Y/n) ";

// The expected text of one market screen up to its prompt. The blank line above it is left to the
// caller: it appears on entering the market and after reconsidering, but not when the screen is
// redrawn after a trade.
std::string MarketScreen(int32_t market, int32_t buying, int32_t selling, int32_t coins,
                         int32_t food) {
  return "Welcome to The Planetary Food Market!\nWe have " + std::to_string(market) +
         " Megatons of food available today.\nWe are buying for " + std::to_string(buying) +
         " and selling for " + std::to_string(selling) + ".\nYou have " + std::to_string(coins) +
         "  Coins and " + std::to_string(food) + " Megatons of food.\n\n" + kPrompt;
}

// Both sides of each threshold are checked: 500001 sells at 2 but 500000 at 3, and 249999 already
// costs 4. Anything below 50000, negative amounts included, gets the top price of 7. The market
// buys for one coin less than it sells.
TEST(FoodPricesFor, TheLadder) {
  struct Case {
    int64_t X;
    int32_t Selling;
  };
  const Case cases[] = {{2000000000, 2}, {500001, 2}, {500000, 3}, {499999, 3}, {250000, 3},
                        {249999, 4},     {100000, 4}, {99999, 5},  {50000, 5},   {49999, 7},
                        {0, 7},          {-5, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(FoodPricesFor(c.X).Selling, c.Selling);
    EXPECT_EQ(FoodPricesFor(c.X).Buying, c.Selling - 1);
  }
}

// Only a tenth of the food held counts, rounded down, on top of the market's stock. Food 10 with
// stock 500000 gives 500001 and the cheapest price; food 9 adds nothing to 499999, where counting
// it whole would have passed the threshold.
TEST(RunFoodMarket, PricesFollowTheFoodHeldTogether) {
  struct Case {
    int32_t Food, Market, Buying, Selling;
  };
  const Case cases[] = {{10, 500000, 1, 2}, {0, 499999, 2, 3}, {9, 499999, 2, 3}};
  for (const Case& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    // With nobody to feed, C alone ends the run and the food stays as set.
    e.Population = 0;
    e.Soldiers = 0;
    e.Food = c.Food;
    t.g.rec.Data.MarketFood = c.Market;
    t.Type("C");
    RunFoodMarket(t.g);
    EXPECT_EQ(t.Screen(), "\n" + MarketScreen(c.Market, c.Buying, c.Selling, 0, c.Food) +
                              "Continue\n\n");
  }
}

// The price basis is 100000 + 30000 / 10 = 103000, hence 3 and 4. A population of 100 needs 3300,
// that is 33 for each unit, and 50 soldiers need 50. Feeding in full skips the question about
// reconsidering, so three keys are enough.
TEST(RunFoodMarket, NewEmpireFeedsPeopleAndArmyInFull) {
  TurnTestGame t;
  t.Type("\r\r\r");  // Enter is Continue; then both defaults
  RunFoodMarket(t.g);
  EXPECT_EQ(t.Screen(), "\n" + MarketScreen(100000, 3, 4, 0, 30000) +
                            "Continue\n"
                            "\n"
                            "Your People Need 3300 Megatons of food\n"
                            "How much will you give? [3300]  3300\n"
                            "\n"
                            "Your Armed Forces Require 50 Megatons of food\n"
                            "How much will you give? [50]  50\n"
                            "\n");
  EXPECT_EQ(t.Empire().Food, 30000 - 3300 - 50);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 0);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 0);
  EXPECT_FALSE(t.g.Turn.CivilWarFlag);
}

// 1000 coins at 4 each pay for 250. An answer of 600 is refused outright rather than cut down to
// 250, and the market is shown again with nothing changed.
TEST(RunFoodMarket, BuyingIsBoundByStockAndCoins) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 1000;
  t.Type("b600\rB250\rC\r\r");
  RunFoodMarket(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kPrompt) +
                                "Buy Food\nHow much food do you wish to buy? [MAX=250]  600\n"
                                "You cannot buy that much!\n0 Megatons of food bought.\n" +
                                MarketScreen(100000, 3, 4, 1000, 30000) +
                                "Buy Food\nHow much food do you wish to buy? [MAX=250]  250\n"
                                "250 Megatons of food bought.\n" +
                                MarketScreen(99750, 3, 4, 0, 30250) + "Continue\n"));
  EXPECT_EQ(e.Coins, 0);
  EXPECT_EQ(t.g.rec.Data.MarketFood, 99750);
  EXPECT_EQ(e.Food, 30250 - 3300 - 50);
}

// At 7 coins each the purse would pay for 142857, so the stock of 20 is the tighter bound. Enter
// takes the default of 0, not the maximum.
TEST(RunFoodMarket, BuyingIsBoundByTheMarketStock) {
  TurnTestGame t;
  t.Empire().Coins = 1000000;
  t.g.rec.Data.MarketFood = 20;  // x = 3020: the dearest rung
  t.Type("B\rC\r\r");
  RunFoodMarket(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("How much food do you wish to buy? [MAX=20]  0\n"
                                    "0 Megatons of food bought.\n"));
}

// Food sells at the lower price: 1000 x 3 = 3000 coins. The sale moves the basis to 101000 + 2900
// = 103900, still on the same rung, so the redrawn prices do not change.
TEST(RunFoodMarket, SellingIsBoundByTheFoodHeld) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  t.Type("S40000\rS1000\rC\r\r");
  RunFoodMarket(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr("Sell Food\nHow much food do you wish to sell? [MAX=30000]  40000\n"
                                "You cannot sell that much!\n0 Megatons of food sold.\n"));
  EXPECT_THAT(screen, HasSubstr("Sell Food\nHow much food do you wish to sell? [MAX=30000]  1000\n"
                                "1000 Megatons of food sold.\n" +
                                MarketScreen(101000, 3, 4, 3000, 29000)));
  EXPECT_EQ(e.Coins, 3000);
  EXPECT_EQ(t.g.rec.Data.MarketFood, 101000);
  EXPECT_EQ(e.Food, 29000 - 3300 - 50);
}

// The offer is the smaller of the need and the food left, so the army is offered 0 once the people
// have taken all 1000. Giving less than the need brings up the warning, but shortfall is measured
// against the offer, and here that was given in full.
TEST(RunFoodMarket, GivingAllOfTooLittleFoodIsShortWithoutShortfall) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Food = 1000;
  t.Type("C\r\rN");
  RunFoodMarket(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr("Your People Need 3300 Megatons of food\n"
                                "How much will you give? [1000]  1000\n"));
  EXPECT_THAT(screen, HasSubstr("Your Armed Forces Require 50 Megatons of food\n"
                                "How much will you give? [0]  0\n\n" +
                                std::string(kReconsider) + "No\n"));
  EXPECT_EQ(e.Food, 0);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 0);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 0);
  EXPECT_FALSE(t.g.Turn.CivilWarFlag);
}

// The share is (given + 1) / (offered + 1), which stays defined when nothing can be offered. Food
// equals the need in these cases, so the offer is the whole need. Famine starts below 0.65 for the
// people, but for the army only around 0.4.
TEST(RunFoodMarket, ShortfallAndFamineByTheShareOfTheOffer) {
  struct Case {
    int32_t Population, Soldiers, Food;
    const char* Keys;
    int16_t People, Army;
    bool Famine;
  };
  const Case cases[] = {
      {30, 0, 990, "C0\rN", 4, 0, true},       // 1/991
      {30, 0, 990, "C640\rN", 1, 0, true},     // 641/991 = 0.647, below 0.65
      {30, 0, 990, "C650\rN", 1, 0, false},    // 651/991 = 0.657
      {0, 1000, 1000, "C0\rN", 0, 4, true},    // 1/1001
      {0, 1000, 1000, "C400\rN", 0, 2, false}, // 401/1001 = 0.4006
      {0, 1000, 1000, "C398\rN", 0, 3, true},  // 399/1001 = 0.3986
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.Population = c.Population;
    e.Soldiers = c.Soldiers;
    e.Food = c.Food;
    t.Type(c.Keys);
    RunFoodMarket(t.g);
    SCOPED_TRACE(c.Keys);
    // A leftover key would mean that a question was not asked, most likely the warning that N
    // answers.
    EXPECT_FALSE(t.line->CharWaiting());
    EXPECT_EQ(t.g.Turn.PeopleShortfall, c.People);
    EXPECT_EQ(t.g.Turn.ArmyShortfall, c.Army);
    EXPECT_EQ(t.g.Turn.CivilWarFlag, c.Famine);
  }
}

// The people's 4 is added to the 3 already there. An army that needs nothing leaves its counter
// alone, even a negative one.
TEST(RunFoodMarket, ShortfallsAddToTheTurnsCounters) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Population = 30;
  e.Soldiers = 0;
  e.Food = 990;
  t.g.Turn.PeopleShortfall = 3;
  t.g.Turn.ArmyShortfall = -2;
  t.Type("C0\rN");
  RunFoodMarket(t.g);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 7);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, -2);
  EXPECT_EQ(e.Food, 990);
}

// Ten megatons at 4 leave 60 coins. Y returns to the market before the gift of 0 is counted, so
// only the second feeding decides the shortfalls.
TEST(RunFoodMarket, ReconsideringThenFeedingInFullLeavesNoShortfall) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Population = 30;  // needs 990
  e.Soldiers = 0;
  e.Food = 5000;
  e.Coins = 100;
  t.Type("B10\rC0\rY" "C\r");
  RunFoodMarket(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kReconsider) + "Yes\n\n" +
                                MarketScreen(99990, 3, 4, 60, 5010) + "Continue\n"));
  EXPECT_THAT(screen, EndsWith("How much will you give? [990]  990\n\n"));
  EXPECT_EQ(e.Food, 5010 - 990);  // the purchase of the first pass stands
  EXPECT_EQ(e.Coins, 60);
  EXPECT_EQ(t.g.Turn.PeopleShortfall, 0);
  EXPECT_EQ(t.g.Turn.ArmyShortfall, 0);
  EXPECT_FALSE(t.g.Turn.CivilWarFlag);
}

TEST(RunFoodMarket, NothingToFeedAsksNothing) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Population = 0;
  e.Soldiers = 0;
  t.Type("C");
  RunFoodMarket(t.g);
  EXPECT_THAT(t.Screen(), EndsWith("Continue\n\n"));
  EXPECT_EQ(e.Food, 30000);
}

// Ten soldiers put up for sale raise the army's need from 50 to 97, so they add 47 rather than 10.
TEST(RunFoodMarket, SoldiersOnTheMarketEatToo) {
  TurnTestGame t;
  t.Empire().Population = 0;
  t.Empire().MarketStock[ItemIndex(ItemSoldiers)] = 10;
  t.Type("C\r");
  RunFoodMarket(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("Your Armed Forces Require 97 Megatons of food\n"));
  EXPECT_EQ(t.Empire().Food, 30000 - 97);
}

// x is not on offer and leaves no trace on the screen; lower-case v works like V. Q leaves the
// bank for the market, which is drawn again and still needs its own C.
TEST(RunFoodMarket, TheBankIsOneKeyAway) {
  TurnTestGame t;
  t.Empire().Population = 0;
  t.Empire().Soldiers = 0;
  t.Type("xvQC");
  RunFoodMarket(t.g);
  const std::string screen = t.Screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kPrompt) + "Visit Bank\n"));
  EXPECT_THAT(screen, HasSubstr("The Planetary Bank"));
  EXPECT_THAT(screen, EndsWith(MarketScreen(100000, 3, 4, 0, 30000) + "Continue\n\n"));
  EXPECT_FALSE(t.line->CharWaiting());
}

// Food is bought and sold only as far as the receiving side can hold it.
TEST(RunFoodMarket, TradesStopWhereTheReceivingSideIsFull) {
  // The food held would allow a sale of 30000, but the purse has no room for a single coin, so the
  // limit drops to 0.
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 2147483647;  // the purse is full: selling food would lose its price
  t.Type("S\rC\r\r");
  RunFoodMarket(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr("How much food do you wish to sell? [MAX=0] "));
  EXPECT_EQ(t.g.rec.Data.MarketFood, 100000);
}

}  // namespace
}  // namespace cts
