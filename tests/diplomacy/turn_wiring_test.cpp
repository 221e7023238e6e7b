// Treaties and covert operations in their places in a visit: the treaty mail
// and menu before the first turn, the covert menu after the food market, the
// bribery alarm after the bank; the maintenance settles and compacts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/files/game_files.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "game/session/maintenance.h"
#include "game/session/turn_sequence.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

class DiplomacyInTheVisit : public SessionTest {
 protected:
  DiplomacyInTheVisit() {
    EmpireRecord& a = FoundRichCaller();
    a.Agents = 5;
    a.TurnsLeft = 3;
    Found('B', "MARY JONES", "Bravo").BribedAgent[0] = 1;  // Bravo has bribed one of Avalon's
  }
};

TEST_F(DiplomacyInTheVisit, EachStepComesInItsPlace) {
  AppendTreaty(g(), TreatyRecord{g().rec.Empire('B').EmpireId, g().rec.Empire('A').EmpireId, 'B',
                                 'A', RelationPeaceTreaty});
  ASSERT_NO_FATAL_FAILURE(
      ExpectInOrder(PlayOneTurnOfAVisit(),
                    {
                        "The following has happened since your last game...\r\n\r\n",
                        "Bravo proposes a Peace Treaty.  Accept? (Y/n) Yes\r\n",
                        "-=<Paused>=-",
                        "*Treaty Menu*",
                        "Your choice? Done\r\n",
                        "Change Production? (y/N) No",
                        " coins were earned in taxes.",
                        " Megatons of food available today.",
                        "Covert Operations\r\n",
                        "Choice> Done\r\n",
                        "[D,W,I,L,Q] ",
                        "Sources tell you that one or more of your agents are being bribed by\r\n",
                        "*Spending Menu*",
                        "End of Turn Statistics",
                    }));
  // The turn's save carried the answer out.
  EXPECT_EQ(g().rec.Empire('B').Relation[0], RelationPeaceTreaty);
  EXPECT_EQ(DecodeTreatyFile(ReadBytes(File("TREATY.CT"))), (std::vector<TreatyRecord>{TreatyRecord{}}));
}

TEST_F(DiplomacyInTheVisit, TheMaintenanceSettlesBeforeItCompacts) {
  EmpireRecord& a = g().rec.Empire('A');
  EmpireRecord& b = g().rec.Empire('B');
  a.LastPlayDay = g().Today;
  b.LastPlayDay = g().Today;
  FileCovertOp(g(), CovertOpRecord{a.EmpireId, b.EmpireId, 0, 'A', 'B', ' ', CovertBribery});
  AppendTreaty(g(), TreatyRecord{});  // handled earlier
  RunDailyMaintenance(g());
  // The scripted draws are all 0: the free success.
  EXPECT_EQ(a.BribedAgent[1], 1);
  EXPECT_EQ(a.Agents, 6);
  SaveGameFiles(g());  // COVERT.CT goes with the empires the operation changed
  EXPECT_EQ(std::filesystem::file_size(File("COVERT.CT")), 0u);
  EXPECT_EQ(std::filesystem::file_size(File("TREATY.CT")), 0u);
}

}  // namespace
}  // namespace cts::test
