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
  TurnOrderTest() { FoundRichCaller(); }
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
