// The attack menu and the regular attack: the dialogue with the caller, the
// strengths, the allies' help, the losses, the capture and the crushing.
#include <gtest/gtest.h>

#include <string>

#include "game/warfare/attack_menu.h"
#include "game/warfare/attack_rules.h"
#include "tests/warfare/war_fixture.h"

namespace cts::war_test {
namespace {

using econ_test::Count;

using AttackMenu = WarDialogue;

TEST_F(AttackMenu, QuitMakesNoAttack) {
  // The comparison below takes in the whole output, so an extra prompt or a missing row after the
  // Q would fail the test, not just a wrong closing line.
  keys.Push("Q");
  RunAttackMenu(g);
  EXPECT_EQ(Sent(), AttackMenuShown() + "No Attack Made\r\n");
  EXPECT_FALSE(g.Turn.AttackMade);
}

// Keys the caller typed ahead do not cut the menu short: its rows are drawn
// all the same.
TEST_F(AttackMenu, KeysTypedAheadStillSeeTheWholeMenu) {
  // The Q is put on the caller's line before the menu starts instead of going through keys. The
  // expected text is the same as for a Q pushed there, so early input must not change what is
  // drawn.
  line->Type("Q");
  RunAttackMenu(g);
  EXPECT_EQ(Sent(), AttackMenuShown() + "No Attack Made\r\n");
}

TEST_F(AttackMenu, EnterIsQuitAndAStaleFlagIsCleared) {
  g.Turn.AttackMade = true;  // left from an earlier turn
  keys.Push("\r");
  RunAttackMenu(g);
  EXPECT_EQ(Sent(), AttackMenuShown() + "No Attack Made\r\n");
  EXPECT_FALSE(g.Turn.AttackMade);
}

TEST_F(AttackMenu, ACancelledTargetShowsTheMenuAgain) {
  // Four kinds of attack are chosen and Enter at the target prompt cancels each of them. That
  // makes four prompts answered with None and five menus, the fifth being the one that Q leaves.
  keys.Push("R\rN\rC\rB\rQ");
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_EQ(Count(out, "Attack Menu\r\n"), 5);
  // The echo of the regular attack is followed by an empty line and those of the other three are
  // not, so the strings differ on purpose.
  for (const char* echo : {"Choice> Normal\r\n\r\n", "Choice> Nuclear Raid\r\n",
                           "Choice> Chemical Bombing\r\n", "Choice> BioWarfare\r\n"})
    EXPECT_NE(out.find(echo), std::string::npos) << echo;
  EXPECT_EQ(Count(out, kTargetPrompt + "None\r\n"), 4);
  EXPECT_FALSE(g.Turn.AttackMade);
}

// --- the regular attack ---

using RegularAttackTest = WarDialogue;

TEST_F(RegularAttackTest, SendingNothingLosesTheBattleAndUsesTheAttack) {
  // R picks the regular attack and B the target, then a zero answers each of the three questions
  // about soldiers, jets and tanks. With no attacking strength the battle is over without an
  // exchange, so no real draws are scripted.
  keys.Push("RB0\r0\r0\r");
  for (int v : {0, 0, 2, 0}) rng.PushInt(v);  // loss draws: the defender's blur by 2 points
  rng.PushInt(4);                            // the attacker's morale: 9 points
  RunAttackMenu(g);
  EXPECT_EQ(Sent(), AttackMenuShown() + "Normal\r\n\r\n" + kTargetPrompt +
                        "Brigadoon\r\n"
                        "You have 50 soldiers, 2 Commanders, 0 Jets, 0 Missile Bases, \r\n"
                        "0 Tanks, and 0 Carriers.\r\n"
                        "Send how many Soldiers? [MAX=50] 0\r\n"
                        "Send how many Jets? [MAX=0] 0\r\n"
                        "Send how many Tanks? [MAX=0] 0\r\n"
                        "\r\nAnd the battle begins\r\n"
                        "\r\nYou lost 0 Soldiers, 0 Jets, and 0 Tanks.\r\n\r\n"
                        "You also destroyed 1 Soldiers, 0 Missile Bases, and 0 Tanks.\r\n\r\n"
                        "You lost the battle!\r\n");
  EXPECT_TRUE(g.Turn.AttackMade);
  // A side that comes with nothing has a loss share of 1, but the share applies to the force sent.
  // The whole of 0 is 0, and the 50 soldiers at home stay untouched.
  EXPECT_EQ(Me().Soldiers, 50);
  EXPECT_EQ(Me().Morale, 91);
  // The draws 2 and 0 give the defender a loss of 1 - (1 + 0.00 - 0.02) = 0.02, and 2 % of 50
  // soldiers is 1.
  EXPECT_EQ(Foe().Soldiers, 49);
  EXPECT_EQ(Foe().MountainRegions, 2);
  const auto reports = ReportsOnDisk();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].RecipientId, 2);
  // The literal is split after \x0B because a hex escape takes in all hex digits that follow.
  // Joined up, the A of Avalon would become part of the escape.
  EXPECT_EQ(reports[0].ReportLines[0], "\x0B" "Avalon\x07 attacked you but lost.");
  EXPECT_EQ(News(), "Avalon attempted to overcome Brigadoon unsuccessfully\r\n\r\n");
}

// A damaged record's negative holding is a maximum of none: Enter sends
// nothing of it, never a negative force.
TEST_F(RegularAttackTest, ANegativeHoldingSendsNothing) {
  Me().Tanks = -7;
  // Soldiers are refused with a typed 0, while the last two questions get a bare Enter, which
  // sends the maximum shown. That is the path on which a negative maximum could slip into the
  // force.
  keys.Push("RB0\r0\r\r");
  for (int v : {0, 0, 2, 0}) rng.PushInt(v);
  rng.PushInt(4);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Send how many Jets? [MAX=0] 0\r\n"
                     "Send how many Tanks? [MAX=0] 0\r\n"
                     "\r\nAnd the battle begins\r\n"
                     "\r\nYou lost 0 Soldiers, 0 Jets, and 0 Tanks.\r\n"),
            std::string::npos)
      << out;
  // The record keeps its odd value: the attack neither repairs it nor takes losses from it.
  EXPECT_EQ(Me().Tanks, -7);
}

TEST_F(RegularAttackTest, ADefencelessDefenderLosesAtOnceAndARegion) {
  Foe().Soldiers = 0;
  Foe().Headquarters = 50;
  // Enter at each question sends the maximum, here all 50 soldiers and nothing else. The loss of 2
  // % then costs 1 of them.
  keys.Push("RB\r\r\r");
  keys.Push("M1\r");  // the captured region becomes a mountain
  for (int v : {2, 0, 0, 0}) rng.PushInt(v);  // the attacker loses the 2 points alone
  rng.PushInt(0);                            // the defender's morale: 5 points
  rng.PushInt(2);                            // its headquarters: 7 points
  // The defender holds 2 regions, of which a tenth rounds down to 0, so the minimum of one applies
  // and a single capture draw is used up. Draw 6 stands for a mountain.
  rng.PushInt(6);                            // the capture: a mountain
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("\r\nAnd the battle begins\r\n"
                     "\r\nYou lost 1 Soldiers, 0 Jets, and 0 Tanks.\r\n\r\n"
                     "You also destroyed 0 Soldiers, 0 Missile Bases, and 0 Tanks.\r\n\r\n"
                     "You won the battle!  You captured 1 Regions!\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Me().Soldiers, 49);
  // The attacker began with 2 mountains. The captured region arrives without a kind and becomes
  // the third one through the M1 answer, which also brings the unassigned count back to 0.
  EXPECT_EQ(Me().MountainRegions, 3);
  EXPECT_EQ(Me().UnassignedRegions, 0);
  EXPECT_EQ(Me().Score, 82);
  EXPECT_EQ(Foe().MountainRegions, 1);
  EXPECT_EQ(Foe().Morale, 95);
  EXPECT_EQ(Foe().Headquarters, 43);
  const auto reports = ReportsOnDisk();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ReportLines[0], "\x0B" "Avalon\x07 attacked and defeated you.");
  EXPECT_EQ(News(), "Avalon defeated the defenses of Brigadoon\r\n\r\n");
}

TEST_F(RegularAttackTest, CommandersAndCarriersLimitWhatIsSent) {
  Me().Soldiers = 120;  // 2 commanders lead 100
  Me().Jets = 250;
  Me().Carriers = 2;  // carry 200
  Me().Tanks = 3;
  Foe().Soldiers = 0;
  // Each first answer is over the limit and makes the question come again. The Enter after it then
  // accepts the maximum, so six answers serve three questions.
  keys.Push("RB120\r\r201\r\r4\r\r");
  keys.Push("M1\r");
  // In order these are four loss draws, the defender's morale, its headquarters and the capture.
  // The zeros mean no losses for the 100 soldiers, and 6 takes a mountain.
  for (int v : {0, 0, 0, 0, 0, 0, 6}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Send how many Soldiers? [MAX=100] 120\r\n"
                     "Send how many Soldiers? [MAX=100] 100\r\n"
                     "Send how many Jets? [MAX=200] 201\r\n"
                     "Send how many Jets? [MAX=200] 200\r\n"
                     "Send how many Tanks? [MAX=3] 4\r\n"
                     "Send how many Tanks? [MAX=3] 3\r\n"),
            std::string::npos)
      << out;
}

TEST(AttackStrength, SentUnitsTimesTheMoraleFactor) {
  EmpireRecord e;
  e.Morale = 81;     // 81 div 2 + 50 = 90
  e.Headquarters = 100;  // tanks count 2.25
  // Soldiers count a half and jets one, so the sum is 69 and the strength 69 * 90 = 6210. The odd
  // morale of 81 shows that the halving drops the remainder.
  EXPECT_EQ(AttackStrength(e, {100, 10, 4}), (50 + 10 + 9) * 90);
  EXPECT_EQ(AttackStrength(e, {}), 0);
  EmpireRecord d = e;
  d.Soldiers = 100;
  d.MissileBases = 10;
  d.Tanks = 4;
  // Missile bases take the place of jets in the defence and carry the same weight of one, which is
  // why the expected value equals that of the attack.
  EXPECT_EQ(DefenceStrength(d), (50 + 10 + 9) * 90);
  d.Soldiers = 2000000000;  // beyond 32 bits: held at the top
  d.Morale = 100;
  // The soldiers alone give 1000000000 * 100, far over the 32-bit maximum. Wrapping round instead
  // of stopping there could turn a huge army into a negative strength.
  EXPECT_EQ(DefenceStrength(d), std::numeric_limits<int32_t>::max());
}

TEST(AllyShareOf, TheTreatyTable) {
  struct Case {
    int16_t code;
    int32_t soldiers, tanks;
  };
  // The shares are percentages: 40 means 400 of 1000 soldiers. The bare codes 8 and -1 check that
  // a number without a share in the table brings no help.
  const Case cases[] = {
      {RelationNone, 0, 0},           {RelationPeaceTreaty, 0, 0},
      {RelationTradeAgreement, 0, 0}, {RelationDefenseAgreement, 10, 10},
      {RelationProtectiveAlliance, 20, 20}, {RelationSoldierAlliance, 40, 0},
      {RelationTankDefensePlan, 0, 40}, {RelationFullDefenseAlliance, 40, 40},
      {8, 0, 0},                      {-1, 0, 0},
  };
  for (const Case& c : cases) {
    const AllyShare s = AllyShareOf(c.code);
    EXPECT_EQ(s.Soldiers, c.soldiers) << c.code;
    EXPECT_EQ(s.Tanks, c.tanks) << c.code;
  }
}

TEST_F(RegularAttackTest, ASoldierAlliancePartnerSendsFourTenthsAndIsToldOfNoTanks) {
  EmpireRecord& ally = NewEmpire('C', 3, "Caledon");
  ally.Soldiers = 1000;
  ally.Tanks = 30;
  SetRel('B', 'C', RelationSoldierAlliance);
  const AlliedHelp help = AlliedHelpFor(g.rec, 'B');
  EXPECT_EQ(help.Soldiers, 400);
  EXPECT_EQ(help.Tanks, 0);
  // The 400 soldiers count a half each, as for the other forces. No morale factor is in this
  // figure yet.
  EXPECT_EQ(help.Strength, 200);

  keys.Push("RB0\r0\r0\r");
  // The first four are the loss draws and the fifth is the attacker's morale, since the attack
  // with nothing sent is lost.
  for (int v : {0, 0, 2, 0, 0}) rng.PushInt(v);  // the defenders lose 2 %
  RunAttackMenu(g);
  EXPECT_NE(Sent().find("His allies send 400 Soldiers and 0 Tanks.\r\n"), std::string::npos);
  // The ally bears the defenders' 2 % on the 400 soldiers it sent, which is 8. The 600 it kept at
  // home are not counted.
  EXPECT_EQ(ally.Soldiers, 1000 - 8);
  EXPECT_EQ(ally.Tanks, 30);
  const auto reports = ReportsOnDisk();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].RecipientId, 3);
  EXPECT_EQ(reports[1].ReportLines[0],
            "You lost \x0B" "8\x07 Soldiers and \x0B" "0\x07 Tanks defending \x0B" "Brigadoon\x07 from \x0B"
            "Avalon\x07");
}

TEST_F(RegularAttackTest, ACrushedDefenderGivesAllItsMilitaryAndHearsNothing) {
  EmpireRecord& foe = Foe();
  foe.Soldiers = 0;  // nothing that defends ...
  foe.Jets = 5;      // ... but jets, commanders and carriers to be taken
  foe.Commanders = 3;
  foe.Carriers = 1;
  foe.MountainRegions = 1;
  keys.Push("RB\r\r\r");
  keys.Push("U1\r");
  // One region is held, so the minimum capture of one takes everything and turns a plain victory
  // into a crushing. A single capture draw is therefore enough.
  for (int v : {0, 0, 0, 0, 0, 0, 6}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("You have crushed the enemy completely!  You captured all 1 Regions!\r\n"
                     "You also get all the remains of his military...\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Me().Jets, 5);
  // The attacker's own 2 commanders and the 3 taken over.
  EXPECT_EQ(Me().Commanders, 5);
  EXPECT_EQ(Me().Carriers, 1);
  EXPECT_EQ(Me().Soldiers, 50);
  EXPECT_EQ(Me().UrbanRegions, 1);
  // The 82 is the score of the one-region victory tested above; the 192 come on top of it in this
  // crushing.
  EXPECT_EQ(Me().Score, 192 + 82);
  EXPECT_EQ(foe.Jets, 5);  // the dead empire keeps its record until the maintenance
  EXPECT_EQ(TotalRegions(foe), 0);
  EXPECT_FALSE(Exists("REPORTS.CT"));
  EXPECT_EQ(News(), "Avalon has crushed the puny empire of Brigadoon\r\n\r\n");
}

TEST_F(RegularAttackTest, AnEmpireCrushedEarlierGivesNothingMore) {
  EmpireRecord& foe = Foe();
  foe.Soldiers = 0;
  foe.Jets = 5;
  foe.MountainRegions = 0;  // crushed earlier today
  keys.Push("RB\r\r\r");
  // Six draws and not seven: with no region left to take, none is spent on a capture. The keys
  // likewise hold no answer for placing land.
  for (int v : {0, 0, 0, 0, 0, 0}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("You won the battle!  You captured 0 Regions!\r\n"), std::string::npos) << out;
  // Taking the remains depends on capturing the last region in this battle. Otherwise a second
  // attack on the same dead record would hand out its jets again.
  EXPECT_EQ(Me().Jets, 0);
  EXPECT_EQ(Me().UnassignedRegions, 0);
  EXPECT_EQ(Me().Score, 0);
  EXPECT_EQ(ReportsOnDisk().size(), 1u);
}

TEST_F(RegularAttackTest, APeaceTreatyPartnerCannotBeAttackedAndAnAllyOnlyDoubleCrossed) {
  SetRel('A', 'B', RelationPeaceTreaty);
  // The Enter and the Q lead out of the refused attack. They must be used up in this first run, or
  // the second one would read them ahead of its own keys.
  keys.Push("RB\rQ");
  RunAttackMenu(g);
  EXPECT_NE(Sent().find("You have a Peace Treaty with that\r\n"
                        "empire!  Peace treaties can only be broken formally!\r\n"),
            std::string::npos);
  EXPECT_FALSE(g.Turn.AttackMade);

  // The ally's treaty is broken when the target is chosen, before the
  // battle: the halved morale fights, and the ally sends itself no help.
  SetRel('A', 'B', RelationFullDefenseAlliance);
  keys.Push("RBY0\r0\r0\r");
  for (int v : {0, 0, 0, 0, 0}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find(kTargetPrompt + "Are you sure you wish to\r\ndouble-cross your ally? (Y/n) Yes\r\n"
                     "Treaty broken!"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("His allies send"), std::string::npos);
  EXPECT_EQ(Rel('A', 'B'), RelationNone);
  EXPECT_EQ(Rel('B', 'A'), RelationNone);
  // The broken treaty halves morale from 100 to 50, then the lost battle takes 5 points. The other
  // way round would give 47.
  EXPECT_EQ(Me().Morale, 50 - 5);
  EXPECT_EQ(Me().PopularSupport, 50);
  EXPECT_TRUE(g.Turn.AttackMade);
}

// --- the settling of a battle, as a rule ---

using Settle = WarDialogue;

TEST_F(Settle, TheCaptureTakesATenthOfTheRegionsAndAtLeastOne) {
  struct Case {
    int32_t regions, taken;
  };
  for (const Case& c : {Case{9, 1}, Case{25, 2}, Case{19, 1}, Case{20, 2}, Case{1, 1}}) {
    // The records live on from case to case, so what the previous capture added has to be cleared
    // before the next count.
    Me().UnassignedRegions = 0;
    Me().Score = 0;
    Foe().MountainRegions = c.regions;
    rng.PushInt(0);  // morale
    rng.PushInt(0);  // headquarters
    for (int i = 0; i < c.taken; ++i) rng.PushInt(6);
    // The result is handed over ready made as a victory without losses, so no battle is fought and
    // the settlement's own draws are the first ones taken.
    const AttackOutcome o =
        SettleBattle(g.rec, 'A', 'B', {}, AlliedHelpFor(g.rec, 'B'), {true, 0, 0}, rng, false);
    EXPECT_EQ(o.RegionsTaken, c.taken) << c.regions;
    EXPECT_EQ(Foe().MountainRegions, c.regions - c.taken);
    EXPECT_EQ(Me().UnassignedRegions, c.taken);
    // An empty script shows that the settlement took its two fixed draws and one more for each
    // captured region.
    EXPECT_EQ(rng.IntsLeft(), 0u);
  }
}

TEST_F(Settle, MoraleFallsFiveToNinePointsButNotBelowFive) {
  struct Case {
    int32_t morale;
    int draw;
    int32_t after;
  };
  for (bool won : {true, false}) {
    for (const Case& c : {Case{8, 0, 5}, Case{8, 4, 5}, Case{100, 4, 91}, Case{20, 0, 15}}) {
      EmpireRecord& loser = won ? Foe() : Me();
      loser.Morale = c.morale;
      // Ten regions make the tenth exactly 1, so a victory needs one capture draw in each case,
      // whatever earlier cases took.
      Foe().MountainRegions = 10;
      rng.PushInt(c.draw);
      // A victory costs the defender morale and headquarters and brings a capture; a defeat costs
      // the attacker morale alone. Pushing these two draws after a defeat would leave them for the
      // next case.
      if (won) rng.PushInt(0), rng.PushInt(6);  // headquarters; the capture
      SettleBattle(g.rec, 'A', 'B', {}, AlliedHelpFor(g.rec, 'B'), {won, 0, 0}, rng, false);
      EXPECT_EQ(loser.Morale, c.after) << c.morale << " won " << won;
    }
  }
}

TEST_F(Settle, ThePictureTakesOneDrawInTenOnlyWithPictures) {
  // A lost battle: the picture's draw comes before the morale's.
  rng.PushInt(0);
  rng.PushInt(4);
  AttackOutcome o = SettleBattle(g.rec, 'A', 'B', {}, {}, {false, 0, 0}, rng, true);
  EXPECT_TRUE(o.ShowPicture);
  EXPECT_EQ(Me().Morale, 91);
  // The picture asks for one of 10 and appears on 0. Morale asks for one of 5, so the draws 0 to 4
  // become 5 to 9 points.
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{10, 5}));
  o = SettleBattle(g.rec, 'A', 'B', {}, {}, {false, 0, 0}, rng, false);
  EXPECT_FALSE(o.ShowPicture);
  EXPECT_EQ(rng.Ranges().size(), 3u);
}

TEST(CaptureRegions, TakesNoMoreThanTheDefenderHolds) {
  ScriptedRandom rng;
  EmpireRecord d;
  d.MountainRegions = 1;
  d.WastelandRegions = 5;  // counts towards the total, but is never taken
  // Every draw names coastal land the defender has none of: after a
  // thousand of them the mountain goes all the same, and then nothing is left.
  EXPECT_EQ(CaptureRegions(d, 3, rng), 1);
  EXPECT_EQ(d.MountainRegions, 0);
  EXPECT_EQ(d.WastelandRegions, 5);
  // All the draws went into the first region. Once the mountain is gone the capture stops without
  // drawing for the other two, although wasteland is left.
  EXPECT_EQ(rng.Ranges().size(), 1000u);
}

TEST(CaptureRegions, DrawsKindsInCradiumOrder) {
  ScriptedRandom rng;
  EmpireRecord d;
  d.CoastalRegions = d.RiverRegions = d.AgriculturalRegions = d.DesertRegions = 1;
  d.IndustrialRegions = d.UrbanRegions = d.MountainRegions = 1;
  // Four draws yield three regions, because a draw naming a kind that has run out is repeated and
  // does not count as a capture. Holding one of each kind makes urban land run out after the
  // first.
  for (int v : {5, 5, 1, 3}) rng.PushInt(v);  // urban, urban again (none left), river, desert
  EXPECT_EQ(CaptureRegions(d, 3, rng), 3);
  EXPECT_EQ(d.UrbanRegions, 0);
  EXPECT_EQ(d.RiverRegions, 0);
  EXPECT_EQ(d.DesertRegions, 0);
  EXPECT_EQ(TotalRegions(d), 4);
}

}  // namespace
}  // namespace cts::war_test
