// Terrorist operations: the player's side, the operation decided at the
// target's board and the result delivered at the sender's.
#include <gtest/gtest.h>

#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

// Drives a terrorist operation through its stages: the menu that queues and charges it, the
// handler that decides it at the target's board, and the handler that turns the result into a
// report at the sender's. OpAgainstA builds an incoming operation, and Resolve encodes it, runs
// the deciding handler and decodes the answer. Effects on the target are read from the live empire
// record, reports from the returned InboundEffects. Scripted random numbers are used up in order,
// the contest between the agents first and the damage second, so a test must push them in that
// order.
class TerrorTest : public OpsTest {
 protected:
  // An operation from empire C (id 31) of kingdom 3 against our slot A.
  TerroristOpBody OpAgainstA(int16_t kind, int32_t agents) {
    TerroristOpBody op;
    op.SenderLetter = 'C';
    op.TargetLetter = 'A';
    op.SenderId = 31;
    // Read from the live record so that the operation finds its target; the tests of a missing
    // target overwrite it.
    op.TargetId = g().rec.Empire('A').EmpireId;
    op.SenderKingdom = 3;
    op.TargetKingdom = 2;
    op.Agents = agents;
    op.Kind = kind;
    return op;
  }
  // Holds for operations that get an answer, since it expects exactly one queued packet. With an
  // empty queue the failure is recorded and a default result comes back, so the caller's checks
  // still run.
  TerroristResultBody Resolve(const TerroristOpBody& op, InboundEffects* out = nullptr) {
    InboundEffects fx = Handle(ResolveTerroristOp, EncodeRecord(op));
    EXPECT_EQ(fx.Queue.size(), 1u);
    TerroristResultBody res;
    if (!fx.Queue.empty()) {
      EXPECT_EQ(fx.Queue[0].Type, "TERRORIST_RESULT");
      EXPECT_EQ(fx.Queue[0].Destination, 3);
      res = Decoded<TerroristResultBody>(fx.Queue[0].Body);
    }
    if (out) *out = fx;
    return res;
  }
  // A reference, not a copy: tests set the values through it and then see what the handler
  // changed.
  EmpireRecord& Target() { return g().rec.Empire('A'); }
};

TEST_F(TerrorTest, TheEleventhOperationIsRefusedBeforeTheMenu) {
  g().CurrentEmpire().TerrorOpsToday = 10;
  ASSERT_TRUE(TerroristOperations(g(), View(), 1000));
  const std::string out = Sent();
  EXPECT_EQ(out, "Limit ten Terrorist Operations per day!\r\n");
  // The count is still ten here, so the different message shows that the price is checked before
  // the daily limit. 999 coins is one short of the 1000 asked.
  g().CurrentEmpire().Coins = 999;
  ASSERT_TRUE(TerroristOperations(g(), View(), 1000));
  EXPECT_EQ(Sent(), "You can't afford that!\r\n");
}

TEST_F(TerrorTest, AnOperationIsQueuedCountedAndPaidTogether) {
  g().CurrentEmpire().Agents = 77;
  // Kind 9, kingdom 3, then empire C. The number of agents is not asked for: all 77 go.
  keys_.Remote("9" "3\r" "C");
  ASSERT_TRUE(TerroristOperations(g(), View(), 2024));
  EXPECT_EQ(g().CurrentEmpire().Coins, 1000000 - 2024);
  EXPECT_EQ(g().CurrentEmpire().TerrorOpsToday, 1);
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Type, "TERRORIST_OP");
  EXPECT_EQ(q[0].Destination, 3);
  const auto op = Decoded<TerroristOpBody>(q[0].Body);
  EXPECT_EQ(op.SenderLetter, 'A');
  EXPECT_EQ(op.TargetLetter, 'C');
  EXPECT_EQ(op.TargetId, 23);
  EXPECT_EQ(op.SenderId, g().CurrentEmpire().EmpireId);
  EXPECT_EQ(op.SenderKingdom, 2);
  EXPECT_EQ(op.TargetKingdom, 3);
  EXPECT_EQ(op.Agents, 77);
  EXPECT_EQ(op.Kind, 9);
  EXPECT_FALSE(fs::exists(File("COMMIT.JNL")));
}

TEST_F(TerrorTest, NoAgentsAreAlwaysCaught) {
  // The report names the sender's empire from this board's recon of kingdom 3: letter C is slot 2,
  // hence Sandvale.
  ASSERT_TRUE(WritePlanet(g(), [] {
    PlanetRecord r = ReconOf(3, "Ironhold", 1);
    r.SetEmpireName(2, "Sandvale");
    return r;
  }()));
  Target().Agents = 5;
  // Agents get through when the draw is below the number sent. With none sent no draw can be, not
  // even 0.
  random_.PushInt(4);  // the highest draw of Random(5)
  InboundEffects fx;
  const auto res = Resolve(OpAgainstA(9, 0), &fx);
  EXPECT_EQ(res.Title, "Agents of yours were caught in Northmark.");
  ASSERT_EQ(fx.Reports.size(), 1u);
  EXPECT_EQ(fx.Reports[0].ReportLines[0], "Agents from Sandvale (Gamma) were caught in your empire!");
  EXPECT_EQ(fx.Reports[0].RecipientId, Target().EmpireId);
  EXPECT_EQ(Target().Coins, 1000000) << "nothing happens to a target that caught them";
  // No agents on either side: caught as well.
  Target().Agents = 0;
  EXPECT_EQ(Resolve(OpAgainstA(9, 0)).Title, "Agents of yours were caught in Northmark.");
}

TEST_F(TerrorTest, TheSpyReportHoldsTheTargetAsItStandsWhenHandled) {
  // With no defenders the contest draws from Random(10) for ten agents sent, so whatever comes up
  // is below ten and the spy gets through without a scripted number.
  Target().Agents = 0;
  Target().Soldiers = 1234;
  Target().Jets = 56;
  Target().MissileBases = 7;
  Target().Tanks = 89;
  Target().Morale = 91;
  InboundEffects fx;
  const auto res = Resolve(OpAgainstA(1, 10), &fx);
  EXPECT_EQ(res.Title, "Military Status of Northmark:    Soldiers = 1234    Jets = 56");
  EXPECT_EQ(res.Detail, "Missile Bases = 7   Tanks = 89   Morale = 91%");
  EXPECT_TRUE(fx.Reports.empty()) << "a spy is not noticed";
  EXPECT_EQ(res.SenderLetter, 'C');
  EXPECT_EQ(res.SenderId, 31);
  EXPECT_EQ(res.Stamp, g().Today);
}

TEST_F(TerrorTest, BombCoinsBankDestroysHalfToThreeQuarters) {
  // Both ends of Random(25). The loss is 50 plus the draw in percent: of 1000 coins, 0 destroys
  // 500 and 24 destroys 740.
  for (int32_t draw : {0, 24}) {
    Target().Agents = 0;
    // Set again on each pass, because the bombing before has reduced it.
    Target().Coins = 1000;
    random_.PushInt(0);  // the contest
    random_.PushInt(draw);
    InboundEffects fx;
    const auto res = Resolve(OpAgainstA(9, 10), &fx);
    const int32_t lost = draw == 0 ? 500 : 740;
    EXPECT_EQ(Target().Coins, 1000 - lost);
    EXPECT_EQ(res.Title, "Date : 12/31/2026          Target: Northmark (Beta Realm)");
    EXPECT_EQ(res.Detail, "Agents bombed Coins supplies throughout the realm!");
    ASSERT_EQ(fx.Reports.size(), 1u);
    EXPECT_EQ(fx.Reports[0].ReportLines[0], std::to_string(lost) + " coins supplies destroyed in multiple explosions!");
  }
  // Two draws per operation: the contest over 10, then the damage over 25.
  EXPECT_EQ(random_.Ranges(), (std::deque<int32_t>{10, 25, 10, 25}));
}

TEST_F(TerrorTest, EveryKindDoesWhatItSays) {
  // One operation per row: the scripted damage draw, the report expected, the field hit and its
  // value afterwards. For kind 2, a draw of 9 kills 89 of 100 agents and leaves 11; for kind 8, a
  // draw of 74 destroys 740 of 1000 food and leaves 260.
  struct Case {
    int16_t kind;
    int32_t draw;
    const char* report;
    // A member pointer lets one loop check a different field for each kind.
    int32_t EmpireRecord::*field;
    int32_t after;
  } cases[] = {
      {2, 9, "Intelligence centers bombed!  89 Agents killed!", &EmpireRecord::Agents, 11},  // of 100
      {3, 0, "Alcohol and Drugs demoralized your forces!", &EmpireRecord::Morale, 66},
      {4, 0, "800 troops fled your realm!", &EmpireRecord::Soldiers, 200},
      {5, 14, "840 jets deserted your realm!", &EmpireRecord::Jets, 160},
      {6, 4, "940 killed in random shootings!", &EmpireRecord::Population, 60},
      {7, 0, "Rebellions in the country suddenly gained massive support!", &EmpireRecord::PopularSupport, 71},
      {8, 74, "740 food destroyed in multiple explosions!", &EmpireRecord::Food, 260},
  };
  for (const Case& c : cases) {
    EmpireRecord& t = Target();
    t.Agents = 100;
    t.Morale = t.Soldiers = t.Jets = t.Population = t.PopularSupport = t.Food = 1000;
    // Morale and support start from 100 instead of 1000; the expected 66 and 71 are counted from
    // that.
    t.Morale = 100;
    t.PopularSupport = 100;
    random_.PushInt(0);  // through: 0 < 1000 agents sent
    // Kinds 3 and 7 take a fixed share and draw no second number. One pushed for them would be
    // left over and become the contest draw of the next case.
    if (c.kind != 3 && c.kind != 7) random_.PushInt(c.draw);
    InboundEffects fx;
    Resolve(OpAgainstA(c.kind, 1000), &fx);
    // Kind 6 also hurts a second field, which the table has no column for; 87.5 is rounded down.
    if (c.kind == 6) {
      EXPECT_EQ(t.PopularSupport, 87) << "7/8 of 100";
    }
    EXPECT_EQ(t.*c.field, c.after) << c.kind;
    ASSERT_EQ(fx.Reports.size(), 1u) << c.kind;
    EXPECT_EQ(fx.Reports[0].ReportLines[0], c.report);
  }
  EXPECT_EQ(random_.IntsLeft(), 0u);
}

TEST_F(TerrorTest, ATargetGoneOrOutOfRangeIsNotLocated) {
  struct Case {
    uint8_t letter;
    int32_t id;
  } cases[] = {{'A', 999}, {'@', 1}, {'Z', 1}, {0xC4, 1}, {'B', -1}};
  // A has the right letter but another id, '@' and 'Z' lie just outside A..Y, and 0xC4 is a byte
  // above ASCII. Each miss is still answered, as Resolve expects.
  for (const Case& c : cases) {
    TerroristOpBody op = OpAgainstA(9, 1000);
    op.TargetLetter = c.letter;
    op.TargetId = c.id;
    EXPECT_EQ(Resolve(op).Title, "Your agents could not locate their target on Beta Realm.") << int(c.letter);
  }
  EXPECT_EQ(Target().Coins, 1000000);
  // A sender outside the planet gets no answer and nothing changes.
  TerroristOpBody op = OpAgainstA(9, 1000);
  op.SenderKingdom = 77;
  // Calls Handle directly, since Resolve would fail on the empty queue that is wanted here.
  const InboundEffects fx = Handle(ResolveTerroristOp, EncodeRecord(op));
  EXPECT_TRUE(fx.Queue.empty());
  EXPECT_TRUE(fx.Reports.empty());
}

TEST_F(TerrorTest, TheResultBecomesTheSendersReportWithoutControlBytes) {
  TerroristResultBody res;
  res.Title = "Military Status of X\x1b[2J:" + std::string(200, 'x');
  res.Detail = "Tanks = 5\x07\xFF";
  res.SenderLetter = 'A';
  res.SenderId = g().rec.Empire('A').EmpireId;
  res.SenderKingdom = 2;
  res.TargetKingdom = 9;
  res.TargetLetter = 'C';
  res.TargetId = 4;
  TerroristOpBody op;
  op.SenderLetter = 'A';
  op.SenderId = res.SenderId;
  op.SenderKingdom = 2;
  op.TargetKingdom = 9;
  op.TargetLetter = 'C';
  op.TargetId = 4;
  // Three operations were sent: the two alike are answered one each.
  TerroristOpBody other = op;
  // Only the target letter differs, so this entry must survive the answers meant for the other
  // two.
  other.TargetLetter = 'D';
  WriteBytes(File("SENTOPS.CT"), EncodeSentOps({op, other, op}));
  InboundEffects fx = Handle(DeliverTerroristResult, EncodeRecord(res));
  ASSERT_EQ(fx.Reports.size(), 1u);
  const ReportRecord& r = fx.Reports[0];
  EXPECT_EQ(r.RecipientId, res.SenderId);
  // The escape byte becomes '?' and the line is cut at 120 characters: 25 up to the colon, then 95
  // of the 200 x's.
  EXPECT_EQ(r.ReportLines[0], ("Military Status of X?[2J:" + std::string(200, 'x')).substr(0, 120));
  EXPECT_EQ(r.ReportLines[1], "Tanks = 5??");
  EXPECT_TRUE(Handle(DeliverTerroristResult, EncodeRecord(res)).Refusals.empty()) << "the second one sent";
  const InboundEffects third = Handle(DeliverTerroristResult, EncodeRecord(res));
  EXPECT_TRUE(third.Reports.empty()) << "each operation is answered once";
  ASSERT_EQ(third.Refusals.size(), 1u);
  EXPECT_EQ(third.Refusals[0],
            "TERRORIST_RESULT from kingdom 9 refused: it answers no operation this board sent and still waits for");
  std::vector<TerroristOpBody> left;
  ASSERT_TRUE(ReadSentOps(g(), left));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].TargetLetter, 'D');
  // A sender that left the slot, or a letter outside A..Y: dropped (the
  // operation is answered all the same).
  for (uint8_t letter : {'A', 'Z'}) {
    res.SenderLetter = letter;
    res.SenderId = letter == 'A' ? 999 : 1;
    op.SenderLetter = res.SenderLetter;
    op.SenderId = res.SenderId;
    // The operation is listed anew for each letter. Without a matching entry the result would be
    // refused, and the check of the recipient would not be what is tested.
    WriteBytes(File("SENTOPS.CT"), EncodeSentOps({op}));
    const InboundEffects fx2 = Handle(DeliverTerroristResult, EncodeRecord(res));
    EXPECT_TRUE(fx2.Reports.empty());
    EXPECT_TRUE(fx2.Refusals.empty());
  }
}

}  // namespace
}  // namespace cts::test
