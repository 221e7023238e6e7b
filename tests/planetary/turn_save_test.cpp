// A planetary action saves the game in the middle of a turn: the saved game
// counts that turn as played, so hanging up afterwards does not give it back,
// and the end of the turn does not count it a second time. A strike that
// sends nothing saves nothing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rules/economy_math.h"
#include "game/session/turn_sequence.h"
#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

class TurnSaveTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // Rich enough that Enter takes every phase's default.
    EmpireRecord& me = g().CurrentEmpire();
    me.Coins = 10000000;
    me.Food = 10000000;
    SaveGameFiles(g());
  }

  // Every caller key is Enter, except that the keys given for a prompt
  // replace the rest of the script once the prompt has been written.
  void PlayWith(std::vector<std::pair<std::string, std::string>> answers) {
    for (int i = 0; i < 2000; ++i) keys_.Remote("\r");
    size_t next = 0;
    on_poll_ = [this, answers = std::move(answers), next]() mutable {
      if (next >= answers.size() || sent_.find(answers[next].first) == std::string::npos) return;
      sent_.clear();
      keys_ = KeyScript();
      keys_.Remote(answers[next].second);
      ++next;
    };
  }
};

constexpr const char* kPlanetaryPrompt = "Do you wish to do Inter-Planetary Operations?";

TEST_F(TurnSaveTest, AHangUpAfterAPlanetaryActionDoesNotGiveTheTurnBack) {
  const EmpireRecord start = OnDisk();
  ASSERT_EQ(start.TurnsLeft, 5);
  // A recon of kingdom 9, then the caller is gone at the menu.
  PlayWith({{kPlanetaryPrompt, "Y" "1" "9\r"}});
  EXPECT_PROGRAM_EXIT(PlayTurns(g()), 1);
  on_poll_ = nullptr;
  const EmpireRecord saved = OnDisk();
  EXPECT_EQ(saved.TurnsLeft, 4) << "the turn whose income is on disk is spent";
  EXPECT_EQ(saved.Year, start.Year + 1);
  EXPECT_EQ(saved.Score, start.Score + 213);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Queue()[0].Type, "RECON_REQUEST");
  // What the caller was shown still had the turn in play.
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 5);
}

TEST_F(TurnSaveTest, ATurnWithAPlanetaryActionIsCountedOnce) {
  const EmpireRecord start = OnDisk();
  PlayWith({{kPlanetaryPrompt, "Y" "1" "9\r" "1" "3\r" "0" + std::string(300, '\r')},
            {"Do you wish to continue?", "N"}});
  PlayTurns(g());
  on_poll_ = nullptr;
  ASSERT_EQ(Queue().size(), 2u) << "two recons in the one turn";
  const EmpireRecord saved = OnDisk();
  EXPECT_EQ(saved.TurnsLeft, 4);
  EXPECT_EQ(saved.Year, start.Year + 1);
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 4);
}

TEST_F(TurnSaveTest, AStrikeThatSendsNothingSavesAndQueuesNothing) {
  const AttackPartyRecord waiting = GroupStrikeOnKingdom3('A', 17, g().Today + 2);
  WriteParties({waiting});
  struct Case {
    const char* name;
    PlanetaryStatus (*strike)(Game&, const PlanetView&);
    const char* keys;  // up to the three force counts, all 0
  };
  const Case cases[] = {
      {"create", CreateGroupStrike, "3\r" "O" "A" "\r\r\r"},
      {"join", JoinGroupStrike, "1\r" "\r\r\r"},
      {"send", SendSingleStrike, "3\r" "A" "\r\r\r"},
  };
  for (const Case& c : cases) {
    const std::string empires = ReadFileBytes(File("EMPIRES.CT"));
    // The turn's income so far, not yet saved.
    AddClamped(g().CurrentEmpire().Score, 213);
    keys_.Remote(c.keys);
    ASSERT_TRUE(c.strike(g(), View())) << c.name;
    EXPECT_TRUE(keys_.Empty()) << c.name;
    EXPECT_TRUE(ReadFileBytes(File("EMPIRES.CT")) == empires) << c.name << ": EMPIRES.CT was written";
    EXPECT_FALSE(fs::exists(File("CTS.LOC"))) << c.name;
    EXPECT_TRUE(ReadBytes(File("SENDATCK.CT")) == EncodeRecord(waiting)) << c.name;
  }
}

}  // namespace
}  // namespace cts::test
