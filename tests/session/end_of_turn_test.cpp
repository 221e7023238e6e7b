/*
 * Runs EndOfTurnStatistics on a small game and compares the screen, the empire record and the
 * ranges of the random draws. Draws come in a fixed order, first two that shift the desertion
 * percentage, then one each for soldiers, jets and tanks, then those for the population, so
 * PushInt has to queue values in that order. A draw with nothing queued gives 0. Steps that do not
 * apply draw nothing, which is why the lists of ranges differ between tests. MoodLine and
 * PopulationCapacity are also checked directly.
 */
#include "game/session/end_of_turn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/economy/turn_test_game.h"
#include "tests/support/divider.h"

namespace cts {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TurnTestGame;

// The divider as TurnTestGame's screen shows it, its line end as "\n".
std::string Divider(int width) { return test::Divider(width, "\n"); }

TEST(EndOfTurnStatistics, NewEmpireShrinksTowardItsCapacity) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  EXPECT_EQ(PopulationCapacity(e), 56);
  EndOfTurnStatistics(t.g);
  EXPECT_EQ(t.Screen(), "End of Turn Statistics\n" + Divider(79) +
                            "Your people love thee and hope you rule forever!\n"
                            "Your dominion lost 3 million people.\n" +
                            Divider(78));
  // Both truncations count: -2.2 becomes -2, and -2 x 1.936 = -3.87 becomes -3, so 100 falls to
  // 97. Truncating only at the end would give -4.
  EXPECT_EQ(e.Population, 97);  // trunc(trunc(-44 x 0.05) x sqrt(15) / 2)
  EXPECT_EQ(e.PopularSupport, 100);
  EXPECT_EQ(e.Morale, 100);
  EXPECT_EQ(t.rng.Ranges(), std::deque<int32_t>{5});  // no draw over a capacity div 100 of 0
}

TEST(EndOfTurnStatistics, FastestShrinkOfTheNewEmpire) {
  TurnTestGame t;
  // The draw is added to a base of 5 per cent, so the highest one, 4, gives 9. Then -3.96 becomes
  // -3, and -5.81 becomes -5.
  t.rng.PushInt(4);
  EndOfTurnStatistics(t.g);
  EXPECT_EQ(t.Empire().Population, 95);  // trunc(trunc(-44 x 0.09) x sqrt(15) / 2) = -5
}

TEST(EndOfTurnStatistics, SupportFollowsShortfallAndTaxRate) {
  struct Case {
    int32_t Support;
    int16_t Tax, Shortfall;
    int32_t After;
  };
  // Without a shortfall, low taxes raise support and high ones lower it: from 50, a tax of 0 adds
  // 3, 10 adds 2, 11 adds 1, and 21 or 39 changes nothing; from 100, 40 takes 1 and 50 takes 2.
  // The shortfall is subtracted as well, so 60 with a shortfall of 4 gives 56. The result stays
  // within 0 and 100: 95 with a surplus of 15 stops at 100, and 5 with a shortfall of 9 at 0.
  const Case cases[] = {
      {100, 15, 0, 100}, {100, 50, 0, 98}, {100, 40, 0, 99}, {100, 59, 0, 98},
      {50, 0, 0, 53},    {50, 10, 0, 52},  {50, 11, 0, 51},  {50, 21, 0, 50},
      {50, 39, 0, 50},   {95, 20, -15, 100}, {5, 30, 9, 0},  {60, 30, 4, 56},
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.PopularSupport = c.Support;
    e.TaxRate = c.Tax;
    t.g.Turn.PeopleShortfall = c.Shortfall;
    EndOfTurnStatistics(t.g);
    // Packs both inputs into one number for the failure message: 50039 is support 50 with tax 39.
    SCOPED_TRACE(c.Support * 1000 + c.Tax);
    EXPECT_EQ(e.PopularSupport, c.After);
    // The line is looked up with the new value, so support has to be settled before the mood is
    // printed.
    EXPECT_THAT(t.Screen(), HasSubstr(std::string("\n") + MoodLine(c.After) + "\n"));
  }
}

TEST(EndOfTurnStatistics, MoraleLosesTheArmyShortfallWithoutUpperLimit) {
  struct Case {
    int32_t Morale;
    int16_t Shortfall;
    int32_t After;
  };
  // A negative shortfall is a surplus and is added: 100 - (-10) = 110. Popular support stops at
  // 100, but morale is held only at the bottom, where 5 - 9 gives 0.
  for (const Case& c : {Case{100, 9, 91}, Case{100, -10, 110}, Case{5, 9, 0}}) {
    TurnTestGame t;
    t.Empire().Morale = c.Morale;
    t.Empire().Soldiers = 0;
    t.g.Turn.ArmyShortfall = c.Shortfall;
    EndOfTurnStatistics(t.g);
    EXPECT_EQ(t.Empire().Morale, c.After);
  }
}

TEST(EndOfTurnStatistics, HeadquartersGrowFivePointsToAHundred) {
  // An empire with 0 stays at 0, so growth needs headquarters that have already been started; 97
  // stops at 100 and does not reach 102.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 6}, {50, 55}, {97, 100}, {99, 100},
                                               {100, 100}};
  for (auto [before, after] : cases) {
    TurnTestGame t;
    t.Empire().Headquarters = before;
    EndOfTurnStatistics(t.g);
    EXPECT_EQ(t.Empire().Headquarters, after) << before;
  }
}

TEST(MoodLine, EveryBand) {
  // Several neighbouring values pin the exact limits between two lines: 10 and 11, 17 and 18, 30
  // and 31, 47 and 48, 65 and 66, 80 and 81, 93 and 94.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Your people would do almost anything to kill you!"},
      {10, "Your people would do almost anything to kill you!"},
      {11, "Your people are rebellious and hate you!"},
      {17, "Your people are rebellious and hate you!"},
      {18, "Your people riot daily and cause much trouble!"},
      {24, "Your people have held many meetings about the turmoil in your empire!"},
      {30, "Your people have held many meetings about the turmoil in your empire!"},
      {31, "Some of your people wish that you would be overthrown!"},
      {39, "Your people allow your rule, but are not happy."},
      {47, "Your people allow your rule, but are not happy."},
      {48, "Your people are discontent.  They complain often of your ways."},
      {65, "Your people are discontent.  They complain often of your ways."},
      {66, "Your people are happy."},
      {80, "Your people are happy."},
      {81, "Your people admire your ways and are happy under your rule!"},
      {89, "Your people greatly admire thee and thy courage!"},
      {93, "Your people greatly admire thee and thy courage!"},
      {94, "Your people love thee and hope you rule forever!"},
      {100, "Your people love thee and hope you rule forever!"},
  };
  // MoodLine returns a C string, so the text has to be compared; EXPECT_EQ would compare the
  // pointers.
  for (auto [support, line] : cases) EXPECT_STREQ(MoodLine(support), line) << support;
}

TEST(EndOfTurnStatistics, MoraleFiveLetsTroopsDesert) {
  struct Case {
    int32_t Minus, Plus;  // the two draws that move the percentage
    const char* Lines;
    int32_t Soldiers, Jets, Tanks;
  };
  // Morale 5 starts from 30 per cent; the first draw is subtracted and the second added. With 2
  // and 0 that is 28 per cent, 280 of 1000 soldiers and 14 of 50 tanks; with 0 and 2 it is 32 per
  // cent, 320 and 16.
  const Case cases[] = {
      {2, 0, "280 Soldiers desert you.\n14 Tanks desert you.\n", 720, 100, 36},
      {0, 2, "320 Soldiers desert you.\n16 Tanks desert you.\n", 680, 100, 34},
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.Morale = 5;
    e.Soldiers = 1000;
    e.Jets = 100;
    e.Tanks = 50;
    t.rng.PushInt(c.Minus);
    t.rng.PushInt(c.Plus);
    t.rng.PushInt(1);  // soldiers: three chances in four
    t.rng.PushInt(0);  // jets: they stay
    t.rng.PushInt(3);  // tanks
    EndOfTurnStatistics(t.g);
    const std::string screen = t.Screen();
    // Desertions are reported between the mood and the population, and a kind of troops that stays
    // gets no line.
    EXPECT_THAT(screen, HasSubstr("Your people love thee and hope you rule forever!\n" +
                                  std::string(c.Lines) + "Your dominion"));
    EXPECT_EQ(e.Soldiers, c.Soldiers);
    EXPECT_EQ(e.Jets, c.Jets);
    EXPECT_EQ(e.Tanks, c.Tanks);
    EXPECT_EQ(t.rng.Ranges(), (std::deque<int32_t>{3, 3, 4, 4, 4, 5}));
  }
}

TEST(EndOfTurnStatistics, DesertionByMorale) {
  struct Case {
    int32_t Morale;
    int32_t Percent;  // with both draws 0
  };
  // The percentage drops in steps as morale rises; 9 and 10, 19 and 20, 49 and 50, and 65 and 66
  // lie on either side of a step.
  const Case cases[] = {{0, 30}, {9, 30}, {10, 20}, {19, 20}, {20, 15}, {30, 9},
                        {40, 5}, {49, 5}, {50, 2},  {65, 2},  {66, 0},  {150, 0}};
  for (const Case& c : cases) {
    TurnTestGame t;
    EmpireRecord& e = t.Empire();
    e.Morale = c.Morale;
    e.Soldiers = 1000;
    // Where nobody deserts, values queued here would be taken by the population step and change
    // its result.
    if (c.Percent > 0) {
      t.rng.PushInt(0);
      t.rng.PushInt(0);
      t.rng.PushInt(1);
    }
    EndOfTurnStatistics(t.g);
    SCOPED_TRACE(c.Morale);
    EXPECT_EQ(e.Soldiers, 1000 - 10 * c.Percent);
    if (c.Percent == 0) {
      EXPECT_EQ(t.rng.Ranges().front(), 5);  // straight to the population
    }
  }
}

TEST(EndOfTurnStatistics, DesertionCanBeDrawnAway) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Morale = 60;  // 2 %
  e.Soldiers = 1000;
  t.rng.PushInt(2);
  t.rng.PushInt(0);
  EndOfTurnStatistics(t.g);
  EXPECT_EQ(e.Soldiers, 1000);
  // The first draw takes the 2 per cent down to 0, so the three draws for the kinds of troops are
  // left out and the population's follows at once.
  EXPECT_EQ(t.rng.Ranges(), (std::deque<int32_t>{3, 3, 5}));
}

TEST(EndOfTurnStatistics, CivilWarHalvesTheEmpire) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  // Morale is 100 in a new empire, so nobody deserts and the troop losses below come from the war
  // alone.
  t.g.Turn.CivilWarFlag = true;
  t.g.rec.Data.MarketLand = 10;
  e.CoastalRegions = 5;
  e.UrbanRegions = 3;
  e.MountainRegions = 2;
  e.RiverRegions = 1;
  e.WastelandRegions = 4;
  e.UnassignedRegions = 6;
  e.Soldiers = 51;
  e.Commanders = 3;
  e.Jets = 10;
  e.MissileBases = 9;
  e.Tanks = 7;
  e.Carriers = 1;
  e.Agents = 5;
  e.Population = 300;
  EndOfTurnStatistics(t.g);
  EXPECT_THAT(t.Screen(), HasSubstr(Divider(79) +
                                    "Your dominion goes through a civil war!!\n"
                                    "Half of your empire crumbles beneath your fingers...\n"
                                    "Your people are discontent.  They complain often of your "
                                    "ways.\n"));
  EXPECT_EQ(e.PopularSupport, 50);
  // Halves are rounded down, so a single river region or carrier is lost altogether. Wasteland,
  // unassigned regions and agents are not touched.
  EXPECT_EQ(e.CoastalRegions, 2);
  EXPECT_EQ(e.UrbanRegions, 1);
  EXPECT_EQ(e.MountainRegions, 1);
  EXPECT_EQ(e.RiverRegions, 0);
  EXPECT_EQ(e.WastelandRegions, 4);
  EXPECT_EQ(e.UnassignedRegions, 6);
  // The market gains as many regions as the empire keeps: of 5 coastal ones, 2 stay and 2 are
  // added here, while the odd one goes to neither.
  EXPECT_EQ(t.g.rec.Data.MarketLand, 10 + 2 + 1 + 1 + 0);
  EXPECT_EQ(e.Soldiers, 25);
  EXPECT_EQ(e.Commanders, 1);
  EXPECT_EQ(e.Jets, 5);
  EXPECT_EQ(e.MissileBases, 4);
  EXPECT_EQ(e.Tanks, 3);
  EXPECT_EQ(e.Carriers, 0);
  EXPECT_EQ(e.Agents, 5);
  // Capacity: 2 x 11 + 65 + 16 = 103; x 50/90 = 57; / sqrt(31) = 10; + 50 = 60.
  // Growth: trunc(-240 x 0.05) = -12, x sqrt(15)/2 = -23; the war takes 100 more.
  EXPECT_EQ(e.Population, 300 - 23 - 100);
}

TEST(EndOfTurnStatistics, APopulationFallingBelowZeroCollapsesTheEmpire) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  t.g.Turn.CivilWarFlag = true;
  e.Population = 1000;
  e.TaxRate = 400;
  e.MountainRegions = 2;
  e.WastelandRegions = 1;
  t.rng.PushInt(4);
  EndOfTurnStatistics(t.g);
  // The reported loss is the 1000 million that lived there, the whole population, and the count
  // ends at 0 instead of going negative.
  EXPECT_THAT(t.Screen(), HasSubstr("Your dominion lost 1000 million people.\n"
                                    "Your empire has collapsed due to a lack of people!\n" +
                                    Divider(78)));
  EXPECT_EQ(e.Population, 0);
  EXPECT_EQ(e.MountainRegions, 0);
  EXPECT_EQ(e.WastelandRegions, 1);  // not one of the seven kinds
}

TEST(EndOfTurnStatistics, GrowthTowardALargerCapacity) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.UrbanRegions = 100;  // capacity: trunc(trunc(6532 x 100/90) / sqrt(31)) + 50 = 1353
  t.rng.PushInt(2);      // 7 %
  t.rng.PushInt(12);     // up to capacity div 100
  t.rng.PushInt(3);      // down to capacity div 300
  EndOfTurnStatistics(t.g);
  EXPECT_EQ(PopulationCapacity(e), 1353);
  EXPECT_THAT(t.Screen(), HasSubstr("Your dominion gained 96 million people.\n"));
  // The gap to the capacity is 1353 - 100 = 1253, and 7 per cent of it, 87.71, is cut to 87.
  // Growth has no square root factor, unlike shrinking. The draws then add 12 and take away 3,
  // which makes the 96 on the screen.
  EXPECT_EQ(e.Population, 100 + 87 + 12 - 3);
  // A draw lies below its range, so 12 out of 13 (1353 div 100) and 3 out of 4 (1353 div 300) are
  // the highest possible.
  EXPECT_EQ(t.rng.Ranges(), (std::deque<int32_t>{5, 13, 4}));
}

TEST(EndOfTurnStatistics, HugeCapacitiesDrawOverTheWholeRange) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.UrbanRegions = 10000000;
  const int64_t capacity = PopulationCapacity(e);
  // Guards the test itself: both ranges must be larger than a signed 16-bit number holds, or it
  // would not show that draws work beyond that size.
  ASSERT_GT(capacity / 300, 32767);
  EndOfTurnStatistics(t.g);
  EXPECT_EQ(t.rng.Ranges(),
            (std::deque<int32_t>{5, static_cast<int32_t>(capacity / 100),
                                 static_cast<int32_t>(capacity / 300)}));
  EXPECT_GT(e.Population, 100);
}

TEST(EndOfTurnStatistics, BankInterestSpreadOverTheTurnsOfADay) {
  struct Case {
    int32_t Bank;
    int16_t Interest, TurnsPerDay;
    int32_t After;
  };
  // 10 per cent over 5 turns is 2 per cent a turn, so 10000 earns 200, while a debt of 10000 grows
  // by 400, twice as much. On a debt of 1 the interest is cut to nothing. With 0 turns per day the
  // full 10 per cent is paid at once, so the division by the number of turns must not be reached
  // with 0.
  const Case cases[] = {
      {-10000, 10, 5, -10400}, {10000, 10, 5, 10200}, {0, 10, 5, 0},
      {10000, 0, 5, 10000},    {-1, 10, 5, -1},       {10000, 10, 0, 11000},
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    t.Empire().Bank = c.Bank;
    t.g.rec.Data.BankInterest = c.Interest;
    t.g.rec.Data.TurnsPerDay = c.TurnsPerDay;
    EndOfTurnStatistics(t.g);
    EXPECT_EQ(t.Empire().Bank, c.After) << c.Bank << " " << c.TurnsPerDay;
  }
}

}  // namespace
}  // namespace cts
