// Cross-checks of the economy inside a whole visit: when the lottery is
// offered at the start of a visit, and which menu rows a caller on the line
// sees when typing at the prompts or ahead of them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <limits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "econ_dialogue.h"
#include "game/context.h"
#include "game/economy/food_market.h"
#include "game/economy/income.h"
#include "game/economy/spending.h"
#include "game/economy/upkeep.h"
#include "game/session/turn_sequence.h"
#include "platform/line/line.h"

namespace cts::econ_test {
namespace {

// --- the lottery at the start of a visit ---

using VisitStart = EconDialogue;

// The keys of one whole turn of a new empire that pays and feeds everything
// at the defaults, then stops at "Do you wish to continue?".
constexpr const char* kOneTurn =
    " "       // the pause after the reports
    "\r"      // the treaty menu left
    "\r"      // production split unchanged
    " "       // the pause after the income
    "\r\r\r"  // no bank; forces and regions paid
    "C\r\r"   // food market left; people and army fed
    "Q"       // the bank of the turn
    "0"       // the spending menu
    "Q"       // no attack
    "\r\r"    // no trade deals, no messages
    "n";      // no further turn

TEST_F(VisitStart, TheLotteryNeedsTheFirstVisitAndFiveThousandCoins) {
  struct Case {
    int32_t coins;
    int16_t turns_left;
    bool offered;
  };
  // A new empire holds no coins when its first visit starts, so it is not
  // offered a ticket; a richer empire on the first visit of the period is;
  // after one turn of the period nobody is.
  for (const Case& c : {Case{0, 5, false}, Case{4999, 5, false}, Case{5000, 5, true},
                        Case{1000000, 4, false}}) {
    Me().Coins = c.coins;
    Me().TurnsLeft = c.turns_left;
    Me().Score = 0;
    if (c.offered) keys.Push("\r");  // no ticket
    keys.Push(kOneTurn);
    PlayTurns(g);
    const std::string out = Sent();
    const std::string since = "The following has happened since your last game...\r\n";
    const std::string start =
        c.offered ? "Would you like to buy a lottery ticket? (y/N) No\r\n" + since : since;
    EXPECT_EQ(out.substr(0, start.size()), start) << c.coins << " " << c.turns_left;
    EXPECT_EQ(Count(out, "lottery"), c.offered ? 1 : 0);
    EXPECT_EQ(Me().TurnsLeft, c.turns_left - 1);
    EXPECT_EQ(Me().Score, 213);
    EXPECT_EQ(keys.Left(), 0u);
  }
}

// --- records at the ends of the range ---

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using AtTheLimits = EconDialogue;

TEST_F(AtTheLimits, ARegionCountFarBelowZeroTopsUpTheLandWithinRange) {
  Me().CoastalRegions = kMin;  // a damaged record
  keys.Push("0");
  RunSpendingMenu(g);
  EXPECT_EQ(g.rec.Data.MarketLand, 1000);
}

TEST_F(AtTheLimits, TaxesBeyondEveryRangeFillTheCoins) {
  Me().Population = kMax;
  Me().TaxRate = 32767;
  Me().PopularSupport = kMax;  // damaged
  Me().MountainRegions = 0;
  Me().Relation[1] = 2;  // and an ally on top
  NewEmpire('B', 2, "Brine").Population = kMax;
  CollectIncome(g);
  EXPECT_EQ(Me().Coins, kMax);
}

TEST_F(AtTheLimits, FoodBoughtAtTheMostFoodHeldStaysInRange) {
  Me().Food = kMax;
  Me().Coins = 1000;
  g.rec.Data.MarketFood = 100000;
  keys.Push("B1\rC\r\r");  // buy one megaton; feed the defaults
  RunFoodMarket(g);
  EXPECT_EQ(Me().Food, kMax - 3300 - 50);
  // The store is full: none is offered, so none is paid for and lost.
  EXPECT_NE(Sent().find("How much food do you wish to buy? [MAX=0]  1\r\nYou cannot buy that much!"),
            std::string::npos);
  EXPECT_EQ(Me().Coins, 1000);
  EXPECT_EQ(g.rec.Data.MarketFood, 100000);
}

TEST_F(AtTheLimits, ALoanUnderADamagedInterestRateAsksNothing) {
  for (int16_t interest : {int16_t{-5}, int16_t{-32768}}) {
    g.rec.Data.BankInterest = interest;
    Me().Coins = kMax;
    Me().Bank = -10000;
    keys.Push("\r\r\r\r");  // no bank visit; forces, regions, loan
    DemandUpkeep(g);
    EXPECT_NE(Sent().find("The Coins Bank Requires you pay 0 Coins towards your loan."),
              std::string::npos);
    EXPECT_EQ(Me().Bank, -10000);
    EXPECT_EQ(Me().Coins, kMax - 2100 - 20000);
  }
}

// --- menu rows for a caller on the line ---

class LineRows : public ::testing::Test {
 protected:
  LineRows() : g(Platform{console, keyboard, clock, rng}, scratch_.Path()) {
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    // The caller's keys arrive one at a time, as when the caller reads each
    // prompt before answering it; Ahead() types them all ahead.
    test::OpenDoorOnLine(g, line, clock);
    InstallFeatureScreens(g);  // the spending menu's way to the system menu
    g.rec.Data.MarketLand = 1000;
    g.CurrentLetter = 'A';
    EmpireRecord& e = g.CurrentEmpire();
    e.EmpireId = 1;
    e.PlayerName = "PLAYER";
    e.EmpireName = "Avalon";
    e.Soldiers = 50;
    e.MountainRegions = 2;
    e.TurnsLeft = 5;
    e.UnitPrice = {1000, 15000, 1400, 1900, 6000, 19000};
  }

  test::ScratchDir scratch_{"cts_audit"};  // before g, which works in it

  LocalConsole console;
  ScriptedKeyboard keyboard;  // the sysop types nothing
  ScriptedClock clock;
  ScriptedRandom rng;
  test::PacedLine* line = nullptr;
  Game g;
};

// Spending menu, system menu, trading market, system menu again, sell menu,
// spending menu, Done.
constexpr const char* kMenuWalk = "*V\rQSB0";

const std::vector<std::string> kRows = {
    // the spending menu
    "(*) System Menu\r\n", "(S) Sell\r\n", "(1) Soldiers ", "(2) Jets ", "(3) Missile Bases ",
    "(4) Commanders ", "(5) HeadQuarters ", "(6) Regions ", "(7) Covert Agents ", "(8) Tanks ",
    "(9) Carriers ", "(0) Done\r\n",
    // the system menu
    "(A) Abdicate\r\n", "(B) Visit Bank\r\n", "(E) Empire Status\r\n", "(S) See Scores\r\n",
    "(T) Set Tax Rate\r\n", "(V) Visit Trading Market!\r\n", "(2) Set Industries\r\n",
    "(Q) Quit\r\n",
    // the trading market
    "(3) MissileBases  ", "(5) Food          ", "(7) Agents        ",
    // the sell menu
    "(B) Buy\r\n"};

TEST_F(LineRows, ACallerAnsweringEachPromptSeesEveryRow) {
  line->Type(kMenuWalk);
  RunSpendingMenu(g);
  const std::string out = line->TakeSent();
  for (const std::string& row : kRows) EXPECT_NE(out.find(row), std::string::npos) << row;
  // The spending menu came three times, the sell menu once: each drew its rows.
  EXPECT_EQ(Count(out, "(1) Soldiers                1000          50\r\n"), 3);
  EXPECT_EQ(Count(out, "(1) Soldiers                 250          50\r\n"), 1);
  EXPECT_EQ(line->Left(), 0u);
}

TEST_F(LineRows, KeysTypedAheadOnTheLineSkipTheRows) {
  line->Ahead();
  line->Type(kMenuWalk);
  RunSpendingMenu(g);
  const std::string out = line->TakeSent();
  for (const std::string& row : kRows) EXPECT_EQ(out.find(row), std::string::npos) << row;
  // Titles, headers and prompts are written all the same.
  EXPECT_EQ(Count(out, "*Spending Menu*\r\n"), 4);
  EXPECT_EQ(Count(out, "Trading Market\r\nKey Name "), 1);
  EXPECT_EQ(Count(out, "You have 0 coins and 4 turns.\r\nYour Choice? "), 4);
  EXPECT_EQ(line->Left(), 0u);
}

}  // namespace
}  // namespace cts::econ_test
