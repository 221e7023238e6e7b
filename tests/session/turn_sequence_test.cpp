// The turn loop: what every turn adds, the save after each turn, and the
// three ways the loop ends before the caller says stop.
#include "game/session/turn_sequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/records/codec.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

// Plays whole visits through PlayTurns for a rich caller and checks the text sent, the record in
// memory and the saved EMPIRES.CT. Keys, clock and switches are set first, since PlayTurns returns
// only when the loop has ended. Where a test must act in the middle of a turn, it hangs a hook on
// on_poll_ and removes it afterwards, because such hooks can hold references to the test's locals.
class TurnTest : public SessionTest {
 protected:
  TurnTest() { FoundRichCaller(); }

  // Reads the file anew at each call, so it gives what was saved, not what the game holds in
  // memory. A failed decode is recorded but does not stop the test.
  EmpireRecord OnDisk() {
    EmpireTable table;
    EXPECT_TRUE(DecodeEmpireTable(ReadBytes(File("EMPIRES.CT")), table));
    return table[0];
  }
};

TEST_F(TurnTest, EveryTurnAddsScoreAndYearAndIsSavedAtItsEnd) {
  struct Seen {
    int16_t turns;
    int32_t score, year;
  };
  std::vector<Seen> seen;
  // The question comes after the turn's save, so the file read here already holds the turn just
  // played.
  WhenSentEndsWith(kContinue, [&] {
    EmpireRecord e = OnDisk();
    seen.push_back({e.TurnsLeft, e.Score, e.Year});
  });
  // Enter takes the default answer, which is Yes at the continue question.
  PressEnter(2000);
  PlayTurns(g());
  on_poll_ = nullptr;

  // ASSERT, because the loop below indexes five entries. The question is thus asked even after the
  // last turn.
  ASSERT_EQ(seen.size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    const Seen& s = seen[static_cast<size_t>(k - 1)];
    // After turn 1 this means 4 turns left, score 213 and year -19; after turn 5 it means 0, 1065
    // and -15.
    EXPECT_EQ(s.turns, 5 - k);
    EXPECT_EQ(s.score, 213 * k);
    EXPECT_EQ(s.year, -20 + k);
  }
  const std::string out = Sent();
  EXPECT_NE(out.find(std::string(kContinue) + "Yes\r\nSorry, you have used all of your turns today.\r\n"),
            std::string::npos);
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 0);
}

TEST_F(TurnTest, NoTurnsLeftStillShowsWhatHappened) {
  g().CurrentEmpire().TurnsLeft = 0;
  AddReport(g(), "Brigadoon raided your farms!", static_cast<int16_t>(g().CurrentEmpire().EmpireId));
  ASSERT_TRUE(CarryOutCommit(g().dir, g().Pending).ok());  // told by an earlier visit's commit
  g().Pending = FileCommit{};
  keys_.Remote("x");  // the pause after the reports
  PlayTurns(g());
  // The twelve backspaces take the cursor back over the twelve characters of the pause text.
  EXPECT_EQ(Sent(),
            "The following has happened since your last game...\r\n\r\n"
            "\r\nBrigadoon raided your farms!\r\n"
            "-=<Paused>=-\b\b\b\b\b\b\b\b\b\b\b\b"
            "Sorry, you have used all of your turns today.\r\n");
  EXPECT_EQ(g().CurrentEmpire().Score, 0);
  // No turn was played, so nothing was saved.
  EXPECT_FALSE(std::filesystem::exists(File("EMPIRES.CT")));
}

TEST_F(TurnTest, TheTimeLimitHoldsOnlyWithCheckTime) {
  EmpireRecord& e = g().CurrentEmpire();
  e.TurnsLeft = 4;  // not the first visit: no lottery, no refund
  clock_.AdvanceMs(61 * 60 * 1000);  // the door file allows 60 minutes

  g().door_settings.CheckTimeSwitch = true;
  PressEnter(3);  // the pause, the treaty menu, the production question
  PlayTurns(g());
  std::string out = Sent();
  EXPECT_NE(out.find("Sorry - You have run out of time today.\r\n"), std::string::npos);
  EXPECT_EQ(out.find("Score:"), std::string::npos);
  EXPECT_EQ(e.TurnsLeft, 4);

  // The clock still stands past the limit, so the switch alone lets all four turns run.
  g().door_settings.CheckTimeSwitch = false;
  PressEnter(2000);
  PlayTurns(g());
  out = Sent();
  EXPECT_EQ(out.find("run out of time"), std::string::npos);
  EXPECT_NE(out.find("Score: 213\r\n"), std::string::npos);
  EXPECT_EQ(e.TurnsLeft, 0);
}

TEST_F(TurnTest, WithinTheTimeLimitTheTurnsGoOn) {
  g().CurrentEmpire().TurnsLeft = 1;
  g().door_settings.CheckTimeSwitch = true;
  // One minute short of the 60 allowed.
  clock_.AdvanceMs(59 * 60 * 1000);
  PressEnter(2000);
  PlayTurns(g());
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 0);
}

TEST_F(TurnTest, NoAtTheContinueQuestionStops) {
  g().CurrentEmpire().TurnsLeft = 4;
  NoAtContinue();
  PressEnter(2000);
  PlayTurns(g());
  on_poll_ = nullptr;
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 3);
  EXPECT_EQ(g().CurrentEmpire().Score, 213);
}

TEST_F(TurnTest, UnlimitedTurnsCountBelowZero) {
  g().UnlimitedTurns = true;
  g().CurrentEmpire().TurnsLeft = 1;
  // The No comes at the third question, so three turns are played: 1 - 3 = -2 turns left and year
  // -20 + 3 = -17.
  NoAtContinue(3);
  PressEnter(3000);
  PlayTurns(g());
  on_poll_ = nullptr;
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, -2);
  EXPECT_EQ(g().CurrentEmpire().Year, -17);
  EXPECT_EQ(OnDisk().TurnsLeft, -2);
}

TEST_F(TurnTest, AnEmpireLeftWithoutLandIsNotAskedToContinue) {
  EmpireRecord& e = g().CurrentEmpire();
  e.TurnsLeft = 4;
  // Land lost during the turn (as a battle would take it, after the status
  // screen): the loop ends after the save without the question.
  on_poll_ = [&] {
    // Sent text stays in sent_ until it is taken, so this holds from the status screen on; setting
    // 0 again at later polls changes nothing.
    if (sent_.find("Score: ") != std::string::npos) e.MountainRegions = 0;
  };
  PressEnter(2000);
  PlayTurns(g());
  on_poll_ = nullptr;
  std::string out = Sent();
  EXPECT_EQ(out.find("Do you wish to continue?"), std::string::npos);
  // The turn that lost the land still counts and is saved.
  EXPECT_EQ(e.TurnsLeft, 3);
  EXPECT_EQ(OnDisk().TurnsLeft, 3);
}

TEST_F(TurnTest, TurnAvailabilityAndFirstVisit) {
  EmpireRecord& e = g().CurrentEmpire();
  e.TurnsLeft = 5;
  // A visit is the first while all 5 turns of the period are left.
  EXPECT_TRUE(FirstVisitOfPeriod(g()));
  e.TurnsLeft = 4;
  EXPECT_FALSE(FirstVisitOfPeriod(g()));
  EXPECT_TRUE(TurnsAvailable(g()));
  e.TurnsLeft = 0;
  EXPECT_FALSE(TurnsAvailable(g()));
  g().UnlimitedTurns = true;
  EXPECT_TRUE(TurnsAvailable(g()));
}

}  // namespace
}  // namespace cts::test
