// The maintenance's settling of COVERT.CT and the save that keeps it: the
// settled operations leave the file together with what they did to the
// empires, and their reports come with them, whenever the program is cut
// short; the next maintenance settles whatever is still filed, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file.h"
#include "game/files/game_files.h"
#include "tests/diplomacy/diplo_fixture.h"
#include "tests/hardening/file_walk.h"

namespace cts::diplo_test {
namespace {

using test::Differences;
using test::DirImage;
using test::Image;
using test::kWalkedOps;
using test::OpName;
using test::Restore;

class CovertSave : public DiploTest {
 protected:

  // What a new start of the program has: nothing in memory but the files.
  void NextStart() {
    g.Pending = FileCommit{};
    RecoverGameFiles(g);
    LoadGameFiles(g);
  }
  // The maintenance's steps on COVERT.CT.
  void Settle() {
    SettleCovertOps(g);
    CompactCovertOps(g);
  }
};

TEST_F(CovertSave, ACrashAtAnyPointLosesNoOperationAndRepeatsNone) {
  // Avalon stirs revolts in Bravo; every scripted draw is 0, a success that
  // takes 5 off Bravo's support and tells both sides.
  SaveGameFiles(g);
  const CovertOpRecord op = Op(1, 'A', 2, 'B', CovertStirRevolts);
  WriteCovertOps({op});
  const DirImage before = Image(g.dir);
  const int16_t support = E('B').PopularSupport;

  // Cut short before the save: the operation is still filed, with nothing
  // done and nobody told.
  Settle();
  EXPECT_EQ(E('B').PopularSupport, support - 5);
  NextStart();
  EXPECT_EQ(Differences(Image(g.dir), before), "");
  EXPECT_EQ(E('B').PopularSupport, support);

  // The save whole, to count its operations.
  Settle();
  faults.Clear();
  SaveGameFiles(g);
  int counts[3];
  for (FileOp op_kind : kWalkedOps) counts[static_cast<int>(op_kind)] = faults.Done(op_kind);
  NextStart();
  EXPECT_TRUE(CovertOps().empty());
  EXPECT_EQ(Reports().size(), 2u);
  EXPECT_EQ(E('B').PopularSupport, support - 5);

  int walked = 0;
  for (FileOp op_kind : kWalkedOps) {
    for (int nth = 1; nth <= counts[static_cast<int>(op_kind)]; ++nth) {
      SCOPED_TRACE(std::string(OpName(op_kind)) + " " + std::to_string(nth));
      Restore(g.dir, before);
      NextStart();
      Settle();
      faults.Arrange(op_kind, nth, kCrashHere);
      bool crashed = false;
      try {
        SaveGameFiles(g);
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
      faults.Clear();
      EXPECT_TRUE(crashed);
      NextStart();
      // All or none.
      if (CovertOps().empty()) {
        EXPECT_EQ(E('B').PopularSupport, support - 5);
        EXPECT_EQ(Reports().size(), 2u);
      } else {
        EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{op}));
        EXPECT_EQ(E('B').PopularSupport, support);
        EXPECT_TRUE(Reports().empty());
        // The next day's first caller settles it.
        Settle();
        SaveGameFiles(g);
        NextStart();
      }
      // Settled once, told once.
      EXPECT_TRUE(CovertOps().empty());
      EXPECT_EQ(E('B').PopularSupport, support - 5);
      EXPECT_EQ(Reports().size(), 2u);
      EXPECT_FALSE(Exists("SAVE.NEW"));
      ++walked;
    }
  }
  // The journal, the records, REPORTS.CT and COVERT.CT are all written.
  EXPECT_GE(walked, 4 * 3);
}

TEST_F(CovertSave, AnOperationFiledWhileTheMaintenancesCopyWaitsIsKept) {
  SaveGameFiles(g);
  WriteCovertOps({Op(1, 'A', 2, 'B', CovertStirRevolts)});
  Settle();
  const CovertOpRecord later = Op(3, 'C', 1, 'A', CovertDemoralize);
  FileCovertOp(g, later);
  SaveGameFiles(g);
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{later}));
}

}  // namespace
}  // namespace cts::diplo_test
