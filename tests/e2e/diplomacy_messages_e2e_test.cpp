// Two callers of one game through the built program on a pseudo-terminal:
// the first writes to the second and offers a trade deal in a turn; the
// second reads the message, replies and accepts the deal on the next visit;
// the records then hold the goods that changed hands, and nothing the first
// caller typed reached the second with an ESC.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/codec.h"
#include "game/records/records.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// Prompts that may come at any time of a visit, and their answers.
constexpr Answer kAnyTime[] = {
    {"Do you want ANSI Graphics? (Y/n) ", "n"},
    {"Do you want Special Effects? (Y/n) ", "n"},
    {"Name Your Empire ", "y"},
    {"Would you like Instructions? (y/N) ", "\r"},
    {"-=<Paused>=-", " "},
    {"Would you like to buy a lottery ticket? (y/N) ", "\r"},
    {"Change Production? (y/N) ", "\r"},
    {"Do you wish to visit the Bank? (y/N) ", "\r"},
    {"How much will you give? ", "\r"},
    {"Would you like to reconsider? (Y/n) ", "n"},
    {"ontinue? ", "C"},
    {"[D,W,I,L,Q] ", "Q"},
    {"Your choice? ", "0"},  // the treaty menu
    {"Your Choice? ", "0"},
    {"Turns left.\r\nChoice> ", "0"},  // the covert menu
    {"Choice> ", "Q"},                   // the attack menu: no attack
    {"Do you wish to continue? (Y/n) ", "n"},
    {"Enter Choice [", ""},  // the next of the menu keys
};

// One visit: the prompts of kAnyTime and others, plus the steps of a script
// answered strictly in their order (the same prompt may want other keys
// each time it comes).
struct Visit {
  std::string caller;
  std::vector<std::string_view> menu_keys;
  std::vector<Answer> script;
  std::vector<Answer> also = {};  // more prompts that may come at any time
};

std::string PlayVisit(const fs::path& dir, const Visit& v, size_t* script_done) {
  WriteDoorFile(dir, v.caller);
  CallerModem modem;
  Running cts(ModemCall(dir, modem));
  std::vector<Answer> any(std::begin(kAnyTime), std::end(kAnyTime));
  any.insert(any.end(), v.also.begin(), v.also.end());
  AnswerPrompts(cts, modem, any, v.menu_keys, Seconds(90), v.script, script_done);
  const std::optional<int> code = cts.Wait(Seconds(20));
  EXPECT_TRUE(code.has_value() && *code == 0) << modem.Received();
  return modem.Received();
}

class DiplomacyMessagesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
  }
  TempDir game_{"diplomacy_messages"};
};

TEST_F(DiplomacyMessagesE2eTest, AMessageAReplyAndATradeDealBetweenTwoCallers) {
  const fs::path dir = game_.Path();
  size_t done = 0;
  // Both callers found their empires; the first types ESC sequences into its name.
  PlayVisit(dir, {"Alice Tester", {"0"}, {{"Name your Dominion, ALICE TESTER: ", "Ash\x1B[2Jland\r"}}},
            &done);
  ASSERT_EQ(done, 1u);
  PlayVisit(dir, {"Bob Tester", {"0"}, {{"Name your Dominion, BOB TESTER: ", "Bogland\r"}}}, &done);
  ASSERT_EQ(done, 1u);

  // The two have a trade agreement; the goods to trade are set.
  EmpireTable t = ReadEmpires(dir);
  EmpireRecord& a = t[0];
  EmpireRecord& b = t[1];
  ASSERT_EQ(a.EmpireName, "Ashland");
  ASSERT_EQ(b.EmpireName, "Bogland");
  a.Relation[1] = b.Relation[0] = RelationTradeAgreement;
  a.Coins = b.Coins = 100000;
  a.Agents = 20;
  a.Commanders = 10;
  a.Carriers = 3;
  b.Agents = 0;
  b.Commanders = 10;
  WriteEmpires(dir, t);

  // Alice writes to Bob from the main menu, then offers 7 agents for 4
  // commanders in her turn.
  const Visit alice{"Alice Tester",
                    {"7", "1", "0"},
                    {
                        {"Do you wish to send a message? (y/N) ", "y"},
                        {" Send to: ", "B\r"},
                        {"# = a Number 0-7", "Hello Bob \x1B[5m/4Lwelcome\r/s\r"},
                        {"Do you wish to send another message? (y/N) ", "n"},
                        {"Do you wish to do any trading? (y/N) ", "y"},
                        {"RETURN to Abort] ", "B"},
                        {"[1-9] ", "7"},
                        {"Send how many Agents? ", "7\r"},
                        {"[1-9] ", "\r"},
                        {"[1-9] ", "4"},
                        {"Demand how many Commanders? ", "4\r"},
                        {"[1-9] ", "\r"},
                        {"Send Trade Deal? (Y/n) ", "y"},
                        {"RETURN to Abort] ", "\r"},
                        {"Do you wish to do any trading? (y/N) ", "n"},
                        {"Do you wish to send a message? (y/N) ", "n"},
                    }};
  std::string seen = PlayVisit(dir, alice, &done);
  ASSERT_EQ(done, alice.script.size()) << seen;
  EXPECT_NE(seen.find("Trade Deal sent to Bogland"), std::string::npos);
  t = ReadEmpires(dir);
  EXPECT_EQ(t[0].Agents, 13);  // the offer left at once
  auto deals = DecodeTradeDeals(ReadBytes(dir / "TRADE.CT"));
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_TRUE(deals[0].Open());

  // Bob reads the message and replies privately, then plays: the deal
  // arrives and he accepts it.
  const Visit bob{"Bob Tester",
                  {"6", "1", "0"},
                  {
                      {"to Ignore for now", "R"},
                      {"Private Reply? (Y/n) ", "y"},
                      {"# = a Number 0-7", "Thanks Alice\r/s\r"},
                      {"gnore for now] ", "Y"},
                  },
                  {{"Do you wish to do any trading? (y/N) ", "n"},
                   {"Do you wish to send a message? (y/N) ", "n"}}};
  seen = PlayVisit(dir, bob, &done);
  ASSERT_EQ(done, bob.script.size()) << seen;
  EXPECT_NE(seen.find("Message From: Ashland\r\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Hello Bob welcome\r\n"), std::string::npos);
  EXPECT_NE(seen.find("A trade deal has arrived from Ashland.\r\n"), std::string::npos);
  EXPECT_NE(seen.find("Accepted\r\n"), std::string::npos);
  EXPECT_EQ(seen.find('\x1B'), std::string::npos) << "an ESC reached the second caller";

  // Alice finds the reply.
  seen = PlayVisit(dir, {"Alice Tester", {"6", "0"}, {{"to Ignore for now", "D"}}}, &done);
  ASSERT_EQ(done, 1u) << seen;
  EXPECT_NE(seen.find("Message From: Bogland\r\n"), std::string::npos);
  EXPECT_NE(seen.find("Thanks Alice"), std::string::npos);

  t = ReadEmpires(dir);
  EXPECT_EQ(t[0].Agents, 13);
  EXPECT_EQ(t[0].Commanders, 14);
  EXPECT_EQ(t[1].Agents, 7);
  EXPECT_EQ(t[1].Commanders, 6);
  deals = DecodeTradeDeals(ReadBytes(dir / "TRADE.CT"));
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_FALSE(deals[0].Open());
  EXPECT_FALSE(fs::exists(dir / "SAVE.NEW"));
  const auto messages = DecodeMessageFile(ReadBytes(dir / "MESSAGES.CT"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].Recipients[1], -1);
  EXPECT_EQ(messages[1].Recipients[0], -1);
  EXPECT_EQ(messages[0].Lines[0], "Hello Bob \x0C" "welcome");
}

}  // namespace
}  // namespace cts::e2e
