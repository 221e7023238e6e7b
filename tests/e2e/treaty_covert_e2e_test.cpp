// Treaties and covert operations between two callers of one game, through
// the built program on a pseudo-terminal: a proposal made on one day is
// accepted by the other owner on the next; an operation filed on one day is
// settled by the next day's first caller, and both owners read its reports.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/codec.h"
#include "game/files/news.h"
#include "game/records/records.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "tests/e2e/program_runner.h"
#include "tests/support/ansi.h"

namespace cts::e2e {
namespace {

// A prompt and the keys typed each time it comes: the next of the list, the
// last one again once the list is used up.
struct Reply {
  std::string_view prompt;
  std::vector<std::string_view> keys;
};

// The agents pirates captured from the caller during a visit: each turn's
// income may lose a share of one holding to them, drawn at random.
int32_t AgentsCapturedBy(const std::string& sent) {
  const std::string text = test::StripAnsi(sent);
  const std::regex capture("has captured ([0-9]+) Agents");
  int32_t n = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), capture), end; it != end; ++it)
    n += std::stoi((*it)[1].str());
  return n;
}

// Answers every prompt of a visit until the program ends (or the limit).
void Converse(Running& program, CallerModem& modem, std::vector<Reply> replies, Seconds limit) {
  std::vector<size_t> used(replies.size(), 0);
  size_t pos = 0;
  const auto give_up = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
  while (program.Alive() && std::chrono::steady_clock::now() < give_up) {
    modem.Drain(Seconds(0.05));
    const std::string& got = modem.Received();
    size_t best = std::string::npos;
    size_t which = 0;
    for (size_t i = 0; i < replies.size(); ++i) {
      const size_t at = got.find(replies[i].prompt, pos);
      if (at != std::string::npos && (best == std::string::npos || at < best)) {
        best = at;
        which = i;
      }
    }
    if (best == std::string::npos) continue;
    pos = best + replies[which].prompt.size();
    const auto& keys = replies[which].keys;
    modem.Type(keys[std::min(used[which]++, keys.size() - 1)]);
  }
}

// Every prompt a plain turn of a new empire asks, answered the plain way.
std::vector<Reply> TurnReplies() {
  return {
      {"Do you want ANSI Graphics? (Y/n) ", {"n"}},
      {"Do you want Special Effects? (Y/n) ", {"n"}},
      {"Would you like Instructions? (y/N) ", {"\r"}},
      {"Would you like to buy a lottery ticket? (y/N) ", {"\r"}},
      {"-=<Paused>=-", {" "}},
      {"Change Production? (y/N) ", {"\r"}},
      {"Do you wish to visit the Bank? (y/N) ", {"\r"}},
      {"How much will you give? ", {"\r"}},
      {"Would you like to reconsider? (Y/n) ", {"n"}},
      {"ontinue? ", {"C"}},
      {"[D,W,I,L,Q] ", {"Q"}},
      {"Your Choice? ", {"0"}},
      {"Choice> ", {"Q"}},  // the attack menu: no attack
      {"Do you wish to do any trading? (y/N) ", {"\r"}},
      {"Do you wish to send a message? (y/N) ", {"\r"}},
      {"Do you wish to continue? (Y/n) ", {"n"}},
  };
}

class TreatyCovertE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    CopyShippedFiles(game_.Path(), {"CTS.ANS", "CTS.MSG", "CTTREATY.HLP", "CTCOVERT.HLP"});
  }

  // One call of the named caller, days_later days after the reset, answering
  // the turn's prompts and the given ones; returns what the caller received.
  std::string Call(std::string_view caller, int days_later, std::vector<Reply> replies) {
    WriteDoorFile(game_.Path(), caller);
    CallerModem modem;
    Running cts(ModemCall(game_.Path(), modem, days_later));
    std::vector<Reply> all = TurnReplies();
    all.insert(all.end(), replies.begin(), replies.end());
    Converse(cts, modem, all, Seconds(90));
    const std::optional<int> code = cts.Wait(Seconds(20));
    EXPECT_EQ(code, 0) << modem.Received() << cts.Screen();
    return modem.Received();
  }

  // Founds the caller's empire and quits at the main menu.
  void Found(std::string_view caller, std::string_view name, std::string_view upper) {
    const std::string dominion = "Name your Dominion, " + std::string(upper) + ": ";
    const std::string typed = std::string(name) + "\r";
    const std::string sure = "Name Your Empire " + std::string(name) + "? (Y/n) ";
    const std::string sent =
        Call(caller, 0, {{dominion, {typed}}, {sure, {"y"}}, {"Enter Choice [", {"0"}}});
    ASSERT_NE(sent.find("Quit Game"), std::string::npos) << sent;
  }

  TempDir game_{"treatycovert"};
};

TEST_F(TreatyCovertE2eTest, AProposalIsAcceptedAtTheOtherOwnersNextVisit) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "faketime is not installed (scripts/setup.sh installs it)";
  Found("Anne Archer", "Avalon", "ANNE ARCHER");

  // Bob founds Bravo and proposes a peace treaty to Avalon before his turn.
  const std::string bob = Call("Bob Baker", 0,
                               {{"Name your Dominion, BOB BAKER: ", {"Bravo\r"}},
                                {"Name Your Empire Bravo? (Y/n) ", {"y"}},
                                {"Enter Choice [", {"1", "0"}},
                                {"Your choice? ", {"1", "0"}},
                                {"Choose a Target [", {"A"}}});
  EXPECT_NE(bob.find("PEACE TREATY"), std::string::npos) << "the help section";
  EXPECT_NE(bob.find("proposed to "), std::string::npos) << bob;
  ASSERT_EQ(DecodeTreatyFile(ReadBytes(game_ / "TREATY.CT")).size(), 1u);
  EXPECT_EQ(ReadEmpires(game_.Path())[0].Relation[1], RelationNone);

  // The next day Anne is asked and accepts.
  const std::string anne = Call("Anne Archer", 1,
                                {{"Enter Choice [", {"1", "0"}},
                                 {"Accept? (Y/n) ", {"y"}},
                                 {"Your choice? ", {"0"}}});
  EXPECT_NE(anne.find("Bravo"), std::string::npos);
  EXPECT_NE(anne.find(" proposes a "), std::string::npos) << anne;
  const EmpireTable empires = ReadEmpires(game_.Path());
  EXPECT_EQ(empires[0].EmpireName, "Avalon");
  EXPECT_EQ(empires[0].Relation[1], RelationPeaceTreaty);
  EXPECT_EQ(empires[1].Relation[0], RelationPeaceTreaty);
  EXPECT_EQ(DecodeTreatyFile(ReadBytes(game_ / "TREATY.CT")),
            (std::vector<TreatyRecord>{TreatyRecord{}}));

  // And Bob learns of it on his next visit.
  const std::string bob_again =
      Call("Bob Baker", 1, {{"Enter Choice [", {"1", "0"}}, {"Your choice? ", {"0"}}});
  EXPECT_NE(bob_again.find(" accepted your "), std::string::npos) << bob_again;
}

TEST_F(TreatyCovertE2eTest, AnOperationFiledOneDayIsSettledByTheNextDaysFirstCaller) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "faketime is not installed (scripts/setup.sh installs it)";
  Found("Anne Archer", "Avalon", "ANNE ARCHER");
  Found("Bob Baker", "Bravo", "BOB BAKER");

  // Both out of protection; Bravo's agents so many that the revolts succeed.
  EmpireTable empires = ReadEmpires(game_.Path());
  empires[0].Year = 0;
  empires[1].Year = 0;
  empires[1].Agents = 30000;
  empires[1].Coins = 2000000;
  WriteEmpires(game_.Path(), empires);

  const std::string bob = Call("Bob Baker", 0,
                               {{"Enter Choice [", {"1", "0"}},
                                {"Your choice? ", {"0"}},
                                {"Turns left.\r\nChoice> ", {"2", "0"}},  // the covert menu
                                {"Choose a Target [", {"A"}}});
  EXPECT_NE(bob.find("Covert Agent Sent out"), std::string::npos) << bob;
  const auto filed = DecodeCovertFile(ReadBytes(game_ / "COVERT.CT"));
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_EQ(filed[0].Operation, CovertStirRevolts);
  EXPECT_EQ(filed[0].TargetLetter, 'A');
  const int32_t captured = AgentsCapturedBy(bob);
  EXPECT_EQ(ReadEmpires(game_.Path())[1].Agents, 29999 - captured);

  // The next day Anne calls first: the maintenance settles the operation.
  const std::string anne =
      Call("Anne Archer", 1, {{"Enter Choice [", {"1", "0"}}, {"Your choice? ", {"0"}}});
  EXPECT_NE(anne.find("Your public opinion dropped due to revolts around the countryside!"),
            std::string::npos)
      << anne;
  EXPECT_TRUE(ReadText(game_ / "COVERT.CT").empty());
  EXPECT_EQ(ReadEmpires(game_.Path())[1].Agents, 30000 - captured);  // the agent came home

  const std::string bob_again =
      Call("Bob Baker", 1,
           {{"Enter Choice [", {"1", "0"}},
            {"Your choice? ", {"0"}},
            {"Turns left.\r\nChoice> ", {"0"}}});
  EXPECT_NE(bob_again.find("Your agents were successful in stirring revolts in "), std::string::npos)
      << bob_again;
}

}  // namespace
}  // namespace cts::e2e
