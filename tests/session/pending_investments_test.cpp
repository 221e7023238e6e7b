// The investments' place in a visit and in the daily maintenance: paybacks
// are settled at the start of a visit that still has turns, and the
// maintenance drops what is settled and what belonged to a removed empire.
#include <gtest/gtest.h>

#include "game/files/game_files.h"

#include <vector>

#include "game/files/news.h"
#include "game/economy/investments.h"
#include "game/session/maintenance.h"
#include "game/session/turn_sequence.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

class PendingInvestmentsTest : public SessionTest {
 protected:
  std::vector<InvestmentRecord> OnDisk() {
    return DecodeInvestmentFile(ReadBytes(File("INVEST.CT")));
  }
  static InvestmentRecord Investment(const EmpireRecord& owner, char letter, int32_t amount,
                                     int32_t payback, double due) {
    InvestmentRecord r;
    r.OwnerId = owner.EmpireId;
    r.OwnerLetter = static_cast<uint8_t>(letter);
    r.Amount = amount;
    r.Payback = payback;
    r.DueTime = due;
    return r;
  }
};

TEST_F(PendingInvestmentsTest, MaintenanceDropsSettledRecordsAndThoseOfARemovedEmpire) {
  EmpireRecord& stays = Found('A', "ANNE", "Avalon");
  stays.LastPlayDay = g().Today;
  EmpireRecord& goes = Found('B', "BOB", "Brigadoon");
  goes.LastPlayDay = g().Today - 30;  // InactiveDays is 10
  const int32_t goes_id = goes.EmpireId;
  g().extra.InactiveDays = 10;

  AppendInvestment(g(), Investment(stays, 'A', 1000, 1168, g().Today + 1));
  AppendInvestment(g(), Investment(stays, 'A', 500, 700, 0));  // settled yesterday
  AppendInvestment(g(), Investment(goes, 'B', 9000, 12000, g().Today + 2));
  ASSERT_EQ(OnDisk().size(), 3u);

  RunDailyMaintenance(g());
  SaveGameFiles(g());  // the maintenance's commit

  EXPECT_TRUE(g().rec.Empire('B').PlayerName.empty());
  const std::vector<InvestmentRecord> left = OnDisk();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].OwnerId, stays.EmpireId);
  EXPECT_EQ(left[0].OwnerLetter, 'A');
  EXPECT_EQ(left[0].Amount, 1000);
  EXPECT_EQ(left[0].Payback, 1168);
  for (const InvestmentRecord& r : left) EXPECT_NE(r.OwnerId, goes_id);
}

TEST_F(PendingInvestmentsTest, AVisitWithTurnsSettlesThePaybackBeforeTheReports) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  g().CurrentLetter = 'A';
  e.TurnsLeft = 0;  // no turns: nothing is settled
  AppendInvestment(g(), Investment(e, 'A', 1000, 1168, g().Today - 0.25));
  keys_.Remote("x");  // the pause after the reports
  PlayTurns(g());
  EXPECT_EQ(Sent().find("Payback"), std::string::npos);
  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_EQ(OnDisk()[0].DueTime, g().Today - 0.25);
  EXPECT_EQ(e.Bank, 0);

  // The next visit has turns; the caller stops after the first one. Rich
  // enough that Enter answers every phase.
  e.TurnsLeft = 4;
  e.Coins = 10000000;
  e.Food = 10000000;
  PressEnter(2000);
  bool seen_before_turn = false;
  on_poll_ = [&] {
    // The payback is in the bank by the time the first prompt of the visit waits.
    if (!seen_before_turn) seen_before_turn = e.Bank == 1168;
  };
  PlayTurns(g());
  on_poll_ = nullptr;
  const std::string out = Sent();
  EXPECT_TRUE(seen_before_turn);
  const size_t report = out.find("Payback on your investment was 1168\r\n");
  ASSERT_NE(report, std::string::npos) << out;
  EXPECT_LT(out.find("The following has happened since your last game..."), report);
  ASSERT_EQ(OnDisk().size(), 1u);
  EXPECT_EQ(OnDisk()[0].DueTime, 0.0) << "settled once";
  EXPECT_GE(e.Bank, 1168);  // the payback plus the interest of the turns
}

}  // namespace
}  // namespace cts::test
