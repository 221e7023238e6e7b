// A whole turn of a new empire, played through a pseudo-terminal: every
// prompt from the door questions to the main menu's Quit is answered, and the
// record file afterwards holds what the turn did.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <string_view>

#include "game/records/codec.h"
#include "game/records/records.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

class EconomyE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    WriteDoorFile(game_.Path(), "Economy Tester");
  }
  TempDir game_{"economy"};
};

TEST_F(EconomyE2eTest, ANewEmpirePlaysOneWholeTurn) {
  CallerModem modem;
  Running cts(ModemCall(game_.Path(), modem));

  // Answer prompts in the order they come until the program ends: the first
  // main-menu prompt plays, the second quits.
  const PlainTurn turn("ECONOMY TESTER", "Ashland");
  const std::string_view menu_keys[] = {"1", "0"};
  const size_t menus = AnswerPrompts(cts, modem, turn.Answers(), menu_keys, Seconds(60));
  const std::optional<int> code = cts.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << modem.Received();
  EXPECT_EQ(*code, 0) << modem.Received() << cts.Screen();
  EXPECT_EQ(menus, 2u) << modem.Received();

  const std::string& sent = modem.Received();
  // The coins the spending menu showed are the coins the turn ends with.
  std::smatch m;
  const std::regex coins_line("You have (\\d+) coins and 4 turns\\.\\r\\n");
  ASSERT_TRUE(std::regex_search(sent, m, coins_line)) << sent;
  const int32_t shown = std::stoi(m[1].str());
  EXPECT_NE(sent.find("End of Turn Statistics"), std::string::npos);
  // A new empire starts its first visit without coins: no lottery ticket.
  EXPECT_EQ(sent.find("lottery"), std::string::npos);
  // A caller who answers each prompt sees every row of the spending menu.
  for (const char* row : {"(*) System Menu\r\n", "(S) Sell\r\n", "(1) Soldiers ", "(5) HeadQuarters ",
                          "(9) Carriers ", "(0) Done\r\n", "(Q) Quit\r\n",
                          "Choice> No Attack Made\r\n"}) {
    EXPECT_NE(sent.find(row), std::string::npos) << row;
  }

  EmpireTable empires;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(game_ / "EMPIRES.CT"), empires));
  const EmpireRecord& e = empires[0];
  EXPECT_EQ(e.EmpireName, "Ashland");
  EXPECT_EQ(e.PlayerName, "ECONOMY TESTER");
  EXPECT_EQ(e.Score, 213);
  EXPECT_EQ(e.Year, -19);
  EXPECT_EQ(e.TurnsLeft, 4);
  EXPECT_EQ(e.Coins, shown);
  EXPECT_GT(e.Coins, 0);
  if (::testing::Test::HasFailure()) ADD_FAILURE() << sent;
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts::e2e
