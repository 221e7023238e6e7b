// The order of a visit: what happened since the last game, then each phase
// of a turn in its place, from income to the question whether to go on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/files/news.h"
#include "game/economy/investments.h"
#include "game/session/turn_sequence.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

class TurnOrderTest : public SessionTest {
 protected:
  TurnOrderTest() {
    // Rich enough that Enter takes every phase's default and nothing is unpaid.
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    e.Coins = 10000000;
    e.Food = 10000000;
    g().CurrentLetter = 'A';
  }

  // Plays the visit, answering Enter everywhere and No at the first
  // "Do you wish to continue?"; gives what the caller received.
  std::string PlayOneTurnOfAVisit() {
    const std::string ask = "Do you wish to continue? (Y/n) ";
    size_t checked = 0;
    on_poll_ = [&] {
      if (sent_.size() == checked || sent_.size() < ask.size()) return;
      checked = sent_.size();
      if (sent_.compare(sent_.size() - ask.size(), ask.size(), ask) == 0) {
        keys_ = KeyScript();
        keys_.Remote("n");
      }
    };
    for (int i = 0; i < 2000; ++i) keys_.Remote("\r");
    PlayTurns(g());
    on_poll_ = nullptr;
    return Sent();
  }

  // Each text is found after the one before it.
  static void ExpectInOrder(const std::string& out, const std::vector<std::string_view>& texts) {
    size_t at = 0;
    for (std::string_view t : texts) {
      const size_t found = out.find(t, at);
      ASSERT_NE(found, std::string::npos) << "\"" << t << "\" not found after position " << at
                                          << " of:\n" << out;
      at = found + t.size();
    }
  }
};

TEST_F(TurnOrderTest, TheFirstVisitOfADayRunsEveryStepInItsPlace) {
  EmpireRecord& e = g().CurrentEmpire();
  e.TurnsLeft = 5;  // the first visit of the period: lottery and tax refund
  AppendInvestment(g(), InvestmentRecord{e.EmpireId, 'A', 1000, 1168, g().Today - 0.5});
  AddReport(g(), "Brigadoon sends its greetings.", static_cast<int16_t>(e.EmpireId));

  const std::string out = PlayOneTurnOfAVisit();
  ExpectInOrder(out, {
                         "Would you like to buy a lottery ticket? (y/N) No\r\n",
                         "The following has happened since your last game...\r\n\r\n",
                         "The King has given you a 50 coin tax refund!\r\n",
                         // the payback's report comes out after the reports already waiting
                         "Brigadoon sends its greetings.",
                         "Payback on your investment was 1168",
                         "-=<Paused>=-",
                         "Change Production? (y/N) No",
                         // the turn
                         " coins were earned in taxes.",
                         "Score: 213",
                         "Your Armed Forces Require ",
                         " Megatons of food available today.",
                         "[D,W,I,L,Q] ",
                         "*Spending Menu*",
                         "End of Turn Statistics",
                         "Do you wish to continue? (Y/n) No\r\n",
                     });
  EXPECT_EQ(e.TurnsLeft, 4);
  EXPECT_EQ(e.Score, 213);
  EXPECT_EQ(e.Year, -19);
}

TEST_F(TurnOrderTest, ALaterVisitHasNeitherLotteryNorRefund) {
  EmpireRecord& e = g().CurrentEmpire();
  e.TurnsLeft = 3;
  const std::string out = PlayOneTurnOfAVisit();
  EXPECT_EQ(out.find("lottery"), std::string::npos);
  EXPECT_EQ(out.find("tax refund"), std::string::npos);
  ExpectInOrder(out, {"The following has happened since your last game...\r\n\r\n", "-=<Paused>=-",
                      "Change Production? (y/N) No", " coins were earned in taxes.",
                      "End of Turn Statistics", "Do you wish to continue? (Y/n) No\r\n"});
  EXPECT_EQ(e.TurnsLeft, 2);
}

}  // namespace
}  // namespace cts::test
