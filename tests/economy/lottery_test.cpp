#include "game/economy/lottery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/economy/turn_test_game.h"

namespace cts {
namespace {

using testing::TurnTestGame;

// Queues the six suggested letters (all 'A') and then the six winning letters.
void DrawWinners(TurnTestGame& t, const char* winners) {
  for (int i = 0; i < 6; ++i) t.rng.PushInt(0);
  for (const char* w = winners; *w; ++w) t.rng.PushInt(*w - 'A');
}

TEST(RunLottery, SixEqualLettersCanMatchSixTimes) {
  TurnTestGame t;
  EmpireRecord& e = t.Empire();
  e.Coins = 5000;
  e.Bank = 12;
  DrawWinners(t, "AAAAAA");
  t.Type("Yaaaaaa");
  RunLottery(t.g);
  EXPECT_EQ(t.Screen(),
            "Would you like to buy a lottery ticket? (y/N) Yes\n"
            "Choose your 6 letters: AAAAAA\n"
            "Winning Letters: AAAAAA\n"
            "You won 100000000 coins!  They will be placed in the bank.\n");
  EXPECT_EQ(e.Bank, 100000012);
  EXPECT_EQ(e.Coins, 5000);  // the ticket is free
}

TEST(RunLottery, AMatchedLetterCannotMatchAgain) {
  struct Case {
    const char* Chosen;
    const char* Winners;
    int32_t Prize;
  };
  const Case cases[] = {
      {"ABCDEF", "AAZZZB", 100000},     // A once, B once
      {"AABBCC", "ABCZZZ", 5000000},    // three
      {"QWERTY", "ZZZZZZ", 0},          // none
      {"ABCDEF", "FEDCBA", 100000000},  // order does not matter
      {"ZZZZZY", "ZZZZZZ", 40000000},
      {"AAAAAB", "BAAAAZ", 40000000},
      {"MMMMMM", "MZZZZZ", 25000},
      {"ABCDEF", "ABCDZZ", 10000000},
  };
  for (const Case& c : cases) {
    TurnTestGame t;
    t.Empire().Coins = 10000;
    DrawWinners(t, c.Winners);
    t.Type(std::string("Y") + c.Chosen);
    RunLottery(t.g);
    SCOPED_TRACE(c.Chosen);
    EXPECT_EQ(t.Empire().Bank, c.Prize);
    EXPECT_THAT(t.Screen(), ::testing::HasSubstr(std::string("Winning Letters: ") + c.Winners +
                                                 "\n"));
  }
}

TEST(RunLottery, MatchedLettersShowInYellowAndMissesInRed) {
  TurnTestGame t(/*ansi=*/true);
  t.Empire().Coins = 5000;
  DrawWinners(t, "ABAAAA");
  t.Type("YAAAAAZ");
  RunLottery(t.g);
  const std::string yellow = "\x1b[1;33m", red = "\x1b[0;40;31m";
  EXPECT_THAT(t.Screen(), ::testing::HasSubstr("Winning Letters: " + yellow + "A" + red + "B" +
                                               yellow + "A" + yellow + "A" + yellow + "A" +
                                               yellow + "A" + "\n"));
  EXPECT_EQ(t.Empire().Bank, 40000000);
}

TEST(RunLottery, NoPrizeIsSaidSo) {
  TurnTestGame t;
  t.Empire().Coins = 5000;
  DrawWinners(t, "ZZZZZZ");
  t.Type("YBBBBBB");
  RunLottery(t.g);
  EXPECT_THAT(t.Screen(), ::testing::EndsWith(
                              "Winning Letters: ZZZZZZ\n"
                              "Sorry.  You did not win this time!  Better luck next time!\n"));
  EXPECT_EQ(t.Empire().Bank, 0);
}

TEST(RunLottery, EnterTakesTheSuggestedLetter) {
  TurnTestGame t;
  t.Empire().Coins = 5000;
  for (int i = 0; i < 6; ++i) t.rng.PushInt(7 + i);  // H I J K L M
  t.Type("Y\r\r\r\r\r\r");
  RunLottery(t.g);
  EXPECT_THAT(t.Screen(), ::testing::HasSubstr("Choose your 6 letters: HIJKLM\n"));
  EXPECT_EQ(t.rng.Ranges().size(), 12u);
}

TEST(RunLottery, NotOfferedBelow5000CoinsAndNoRefusesTheTicket) {
  {
    TurnTestGame t;
    t.Empire().Coins = 4999;
    t.Type("Y");
    RunLottery(t.g);
    EXPECT_EQ(t.Screen(), "");
    EXPECT_TRUE(t.line->CharWaiting());  // the key is left for the next prompt
  }
  {
    TurnTestGame t;
    t.Empire().Coins = 5000;
    t.Type("\r");
    RunLottery(t.g);
    EXPECT_EQ(t.Screen(), "Would you like to buy a lottery ticket? (y/N) No\n");
    EXPECT_EQ(t.Empire().Bank, 0);
    EXPECT_TRUE(t.rng.Ranges().empty());
  }
}

TEST(LotteryPrize, ByMatches) {
  const int32_t prizes[] = {0, 25000, 100000, 5000000, 10000000, 40000000, 100000000};
  for (int m = 0; m <= 6; ++m) EXPECT_EQ(LotteryPrize(m), prizes[m]);
}

// The draw is saved at once: a caller who hangs up after a poor draw finds no
// fresh ticket on the next call of the same turn period.
TEST(RunLottery, AHangUpAfterTheDrawGivesNoNewTicket) {
  TurnTestGame t;
  t.g.Today = 13500.4;
  t.Empire().Coins = 10000;
  DrawWinners(t, "ZZZZZZ");
  t.Type("YABCDEF");
  RunLottery(t.g);
  ASSERT_THAT(t.Screen(), ::testing::HasSubstr("Sorry.  You did not win this time!"));

  // The line drops; the next call loads the game from its files.
  LoadGameFiles(t.g);
  t.g.Today = 13500.7;
  RunLottery(t.g);
  EXPECT_EQ(t.Screen(), "") << "no second ticket is offered";

  // The next day is a new turn period with a ticket of its own.
  t.g.Today = 13501.2;
  DrawWinners(t, "ZZZZZZ");
  t.Type("YABCDEF");
  RunLottery(t.g);
  EXPECT_THAT(t.Screen(), ::testing::HasSubstr("Winning Letters: ZZZZZZ"));
}

}  // namespace
}  // namespace cts
