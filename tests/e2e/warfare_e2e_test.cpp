// Two callers of one game fight through the built program: the first founds
// an empire and leaves, the second founds one and attacks the first in its
// turn; on the next day the first caller is told of the battle before its
// turns, and the news rolled over in the night carries the battle's line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

class WarfareE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every default of the reset, but no protection: new empires may be
    // attacked at once.
    const std::string keys = std::string(5, '\r') + "0\r" + std::string(40, '\r');
    std::string screen;
    ASSERT_EQ(RunToEnd({"CTS", {"RESET"}, game_.Path(), keys}, &screen), 0) << screen;
  }

  ProgramRun Caller(const CallerModem& modem, std::string_view name, int days_later = 0) {
    WriteDoorFile(game_.Path(), name);
    return ModemCall(game_.Path(), modem, days_later);
  }

  TempDir game_{"warfare"};
};

TEST_F(WarfareE2eTest, TheDefenderHearsOfTheBattleAndTheNewsKeepsIt) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "faketime is not installed (scripts/setup.sh installs it)";

  // --- the first caller founds Aland and leaves at once ---
  {
    CallerModem modem;
    Running cts(Caller(modem, "Alice Defender"));
    const PlainTurn visit("ALICE DEFENDER", "Aland");
    const std::string_view menu_keys[] = {"0"};
    AnswerPrompts(cts, modem, visit.Answers(), menu_keys, Seconds(60));
    ASSERT_EQ(cts.Wait(Seconds(20)), 0) << modem.Received();
  }

  // --- the second caller founds Bland and attacks Aland in its first turn ---
  std::string attack;
  {
    CallerModem modem;
    Running cts(Caller(modem, "Bob Attacker"));
    const PlainTurn visit("BOB ATTACKER", "Bland",
                          {.attack = "R",
                           .more = {{"RETURN to Abort] ", "A"},
                                    {"Send how many Soldiers? ", "\r"},
                                    {"Send how many Jets? ", "\r"},
                                    {"Send how many Tanks? ", "\r"},
                                    {"Regions left] Your choice? ", "M"},  // a won region becomes a mountain
                                    {"regions? [MAX=", "1\r"}}});
    const std::string_view menu_keys[] = {"1", "0"};
    const size_t menus = AnswerPrompts(cts, modem, visit.Answers(), menu_keys, Seconds(90));
    ASSERT_EQ(cts.Wait(Seconds(20)), 0) << modem.Received();
    EXPECT_EQ(menus, 2u) << modem.Received();
    attack = modem.Received();
  }
  const bool won = attack.find("You won the battle!  You captured 1 Regions!\r\n") != std::string::npos;
  const bool lost = attack.find("You lost the battle!\r\n") != std::string::npos;
  ASSERT_NE(won, lost) << attack;
  // The pirates may take a thirty-third of the 50 soldiers during the
  // income, now and then (the random source is seeded from the clock).
  int soldiers = 50;
  if (size_t at = attack.find(" has captured "); at != std::string::npos) {
    at += std::string_view(" has captured ").size();
    size_t end = at;
    while (end < attack.size() && attack[end] >= '0' && attack[end] <= '9') ++end;
    if (end > at && attack.compare(end, 9, " Soldiers") == 0) soldiers -= std::stoi(attack.substr(at, end - at));
  }
  const std::string have = "You have " + std::to_string(soldiers) +
                           " soldiers, 2 Commanders, 0 Jets, 0 Missile Bases, \r\n0 Tanks, and 0 Carriers.\r\n";
  const std::string send =
      "Send how many Soldiers? [MAX=" + std::to_string(soldiers) + "] " + std::to_string(soldiers) + "\r\n";
  for (const std::string& seen :
       {std::string("Attack Menu\r\n"), std::string("(R) Regular Attack\r\n"), std::string("Choice> Normal\r\n"),
        std::string("Aland\r\n"), have, send, std::string("\r\nAnd the battle begins"), std::string("You lost "),
        std::string("You also destroyed "), std::string("End of Turn Statistics")})
    EXPECT_NE(attack.find(seen), std::string::npos) << seen << "\n" << attack;
  const std::string news_line = won ? "Bland defeated the defenses of Aland\r\n\r\n"
                                    : "Bland attempted to overcome Aland unsuccessfully\r\n\r\n";
  EXPECT_NE(ReadText(game_ / "CTNEWS.TOD").find(news_line), std::string::npos);

  // --- the next day the first caller plays, and is told before its turn ---
  {
    CallerModem modem;
    Running cts(Caller(modem, "Alice Defender", 1));
    const PlainTurn visit("ALICE DEFENDER", "Aland");
    const std::string_view menu_keys[] = {"1", "0"};
    AnswerPrompts(cts, modem, visit.Answers(), menu_keys, Seconds(90));
    ASSERT_EQ(cts.Wait(Seconds(20)), 0) << modem.Received();
    const std::string& sent = modem.Received();
    const size_t since = sent.find("The following has happened since your last game...");
    ASSERT_NE(since, std::string::npos) << sent;
    const std::string told =
        won ? "Bland attacked and defeated you.\r\n" : "Bland attacked you but lost.\r\n";
    const size_t report = sent.find(told, since);
    ASSERT_NE(report, std::string::npos) << sent;
    EXPECT_LT(report, sent.find("Change Production?", since)) << "told before the turn";
  }
  EXPECT_NE(ReadText(game_ / "CTNEWS.YES").find(news_line), std::string::npos)
      << ReadText(game_ / "CTNEWS.YES");
}

}  // namespace
}  // namespace cts::e2e
