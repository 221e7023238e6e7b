// Covert operations: the records of COVERT.CT, the covert menu's rules, the
// success roll, the settling of filed operations and the bribery alarm.
#include <gtest/gtest.h>

#include "base/file.h"

#include "game/files/game_files.h"
#include "game/session/system_menu.h"
#include "game/session/maintenance.h"
#include "tests/diplomacy/diplo_fixture.h"

namespace cts::diplo_test {
namespace {

using econ_test::Count;
using Covert = DiploTest;
using ReportList = std::vector<std::pair<int32_t, std::string>>;

const std::string kTargetPrompt = "Choose a Target [A-Y,?=List RETURN to Abort] ";

// Queues draws in the order in which the code under test will ask for them.
void Push(ScriptedRandom& rng, std::initializer_list<int32_t> draws) {
  for (int32_t d : draws) rng.PushInt(d);
}

// Reduces the reports to recipient and text, so that they compare directly with the literal lists
// in the tests.
ReportList AsList(const std::vector<CovertReport>& reports) {
  ReportList out;
  for (const auto& r : reports) out.emplace_back(r.RecipientId, r.Text);
  return out;
}

TEST(CovertRecords, NineteenBytesInFileOrderAndAnEmptyRecord) {
  // Three ids of four bytes, low byte first, three letters and a four-byte operation make 4 * 3 +
  // 3 + 4 = 19 bytes.
  const CovertOpRecord r{1, 2, 3, 'A', 'B', 'C', CovertSetUp};
  EXPECT_EQ(EncodeRecord(r), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'A', 'B',
                                                   'C', 3, 0, 0, 0}));
  CovertOpRecord empty = r;
  ClearCovertOp(empty);
  // Cleared letters are blanks (32), not zero bytes, so an empty record is not simply 19 zeros.
  EXPECT_EQ(EncodeRecord(empty), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 32,
                                                       32, 0, 0, 0, 0}));
}

// --- the menu ---

TEST_F(Covert, WithoutAgentsTheMenuIsNeverShown) {
  Me().Agents = 0;
  RunCovertMenu(g);
  EXPECT_EQ(Sent(), "");
}

TEST_F(Covert, TheLastAgentSentOutEndsTheMenuAndIsFiledAtOnce) {
  Me().Agents = 1;
  Me().Coins = 1000000;
  // 2 picks the operation and B the target. No 0 follows to quit, because the menu must end by
  // itself once the last agent is gone.
  keys.Push("2B");
  RunCovertMenu(g);
  const std::string out = Sent();
  EXPECT_EQ(Count(out, "Covert Operations\r\n"), 1);
  EXPECT_NE(out.find("Choice> Stir Revolts\r\n" + kTargetPrompt +
                     "Bravo\r\nCovert Agent Sent out\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Me().Agents, 0);
  EXPECT_EQ(Me().Coins, 900000);
  EXPECT_EQ(Me().CovertTriedThisTurn[1], 1);
  // Filed at once, with the coins and the agent it took; later saves do not
  // file it again.
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{Op(1, 'A', 2, 'B', CovertStirRevolts)}));
  // Decoded from the disk and not taken from memory: the record, the price of 100000 and the agent
  // must have been written together before this test calls any save itself.
  EmpireTable saved;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes("EMPIRES.CT"), saved));
  EXPECT_EQ(saved[LetterSlot('A')].Coins, 900000);
  EXPECT_EQ(saved[LetterSlot('A')].Agents, 0);
  SaveGameFiles(g);
  SaveGameFiles(g);
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{Op(1, 'A', 2, 'B', CovertStirRevolts)}));
}

TEST_F(Covert, SpyingMayBeRepeatedButAHostileOperationOnlyTriedOncePerTurn) {
  Me().Agents = 10;
  Me().Coins = 1000000;
  E('B').Agents = 1000;
  // In each pair the first draw is not 0 and so gives no free success. The second is the highest
  // number the range allows, 1009 of 1010 and then 1008 of 1009, because the first caught spy is
  // already gone.
  Push(rng, {5, 1009, 5, 1008});  // both spies are caught (10 + 1000, then 9 + 1000 agents)
  // Two spies, one operation, then the same operation again. That last 2 is refused before a
  // target is asked for, so the 0 after it reaches the menu and quits.
  keys.Push("1B1B2B20");
  RunCovertMenu(g);
  const std::string out = Sent();
  EXPECT_EQ(Count(out, "Your agent was caught!\r\n"), 2);
  EXPECT_EQ(Count(out, "Covert Agent Sent out"), 1);
  EXPECT_EQ(Count(out, "Limit one try per turn!\r\n"), 1);
  // Two caught spies and the one agent sent out leave 10 - 3 = 7.
  EXPECT_EQ(Me().Agents, 7);
  EXPECT_EQ(Me().Coins, 900000);  // spying is not paid for
  EXPECT_EQ(Me().CovertTriedThisTurn[0], 0);
  // The literal is split after the escape because a hex escape takes in every hex digit that
  // follows; the A of the name would otherwise become part of it. The same holds for Bravo and
  // Cairn below.
  EXPECT_EQ(Reports(), (ReportList{{2, "\x0B" "Avalon\x07 was found spying on you."},
                                   {2, "\x0B" "Avalon\x07 was found spying on you."}}));
}

TEST_F(Covert, InProtectionOnlySpyingHelpAndQuitWork) {
  Me().Agents = 10;
  // Enough for even the dearest operation used in these tests, so a refusal cannot come from the
  // price.
  Me().Coins = 5000000;
  // A year below zero puts the empire in protection.
  Me().Year = -3;
  // 2, 3, 4, 5, 7, 8 and 9 are the seven refusals. The help question takes the first 0 as its
  // answer, 1 and 6 each reach the target prompt, where RETURN aborts, and the last 0 quits.
  keys.Push("2345789?01\r6\r0");
  RunCovertMenu(g);
  const std::string out = Sent();
  EXPECT_EQ(Count(out, "Our empire is in protection, my lord.\r\n"), 7);
  EXPECT_EQ(Count(out, "Help on which item? "), 1);
  EXPECT_EQ(Count(out, kTargetPrompt), 2);
  EXPECT_EQ(Me().Coins, 5000000);
}

TEST_F(Covert, RefusedOperationsFileAndChargeNothing) {
  Me().Agents = 10;
  Me().Coins = 1000000;
  Me().BribedAgent[1] = 1;  // an agent bribed in Bravo already
  // The first 3 is aborted at the second empire, the next names Bravo twice, and 8 meets the agent
  // already bribed there. None of them may use up the key meant for the next.
  keys.Push("3B\r3BB8B0");
  RunCovertMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Please choose the second Empire.\r\n" + kTargetPrompt + "None\r\n"),
            std::string::npos);
  EXPECT_EQ(Count(out, "You can't set a Dominion up with itself!\r\n"), 1);
  EXPECT_EQ(Count(out, "You already have an agent bribed in that empire!\r\n"), 1);
  EXPECT_EQ(Me().Agents, 10);
  EXPECT_EQ(Me().Coins, 1000000);
  // Saving brings out an operation that was queued in memory in spite of the refusal; the file
  // must not even come into being.
  SaveGameFiles(g);
  EXPECT_FALSE(Exists("COVERT.CT"));
  // One coin below the price of bribery. This time the 8 is turned down before the target prompt,
  // so the 0 quits the menu.
  Me().Coins = 999999;
  keys.Push("80");
  RunCovertMenu(g);
  EXPECT_EQ(Count(Sent(), "Sorry!  You cannot afford that!\r\n"), 1);
}

TEST_F(Covert, ABribedAgentExposesAnEmpiresOperationsForADay) {
  Me().Agents = 1;
  Me().Coins = 3000000;
  // The index is the slot of the empire where the agent sits: A is 0, B is 1, C is 2.
  Me().BribedAgent[2] = 1;  // in Cairn
  keys.Push("9C0");
  RunCovertMenu(g);
  EXPECT_NE(Sent().find("Choice> Expose Enemy Ops\r\nYou have Bribed Agents in the following "
                        "Empires:\r\n(C) Cairn\r\nChoose An Empire> Bribed Agent will expose "
                        "enemy operations for 24 Hours.\r\n"),
            std::string::npos);
  // Times count in days, so 1.0 is the 24 hours of the message. The mark is kept in the exposing
  // empire's record under the slot of the exposed one, which is where CovertRoll finds it when
  // that empire acts.
  EXPECT_DOUBLE_EQ(Me().BribeTime[2], g.Today + 1.0);
  EXPECT_EQ(Me().Coins, 0);
}

TEST_F(Covert, TheSystemMenuOpensTheCovertMenu) {
  Me().Agents = 0;
  // Without agents the system menu prints the refusal itself, and Q is its own next key. With
  // agents, 0 must first leave the covert menu before Q can leave this one.
  keys.Push("CQ");
  RunSystemMenu(g);
  EXPECT_NE(Sent().find("Your Choice? Covert Ops\r\nYou have no Covert Agents!\r\n"),
            std::string::npos);
  Me().Agents = 2;
  keys.Push("C0Q");
  RunSystemMenu(g);
  EXPECT_EQ(Count(Sent(), "Covert Operations\r\n"), 1);
}

// --- the roll ---

TEST_F(Covert, TheRoll) {
  // Draws are the numbers handed to the roll and Ranges the limits it asked for, so a case fixes
  // the order and the size of the draws as well as the result.
  struct Case {
    const char* What;
    int32_t Attacker, Target, Divisor;
    bool Bribed, Exposed;
    std::vector<int32_t> Draws;
    bool Success;
    std::deque<int32_t> Ranges;
  };
  // In the first case 100000 and 50000 are halved twice to 25000 and 12500, so the second draw is
  // out of 37500 and wins below 25000: 24999 succeeds, 25000 fails. With the divisor and the
  // bribe, 100 / 2 * 2 = 100 against 100 gives a range of 200, and 99 still wins. An exposed
  // attacker needs a 0 out of 10 before the ordinary roll starts at all.
  const Case cases[] = {
      {"halved twice, just below", 100000, 50000, 1, false, false, {3, 24999, 7}, true, {10, 37500, 30}},
      {"halved twice, at the line", 100000, 50000, 1, false, false, {3, 25000}, false, {10, 37500}},
      {"no agents on either side", 0, 0, 1, false, false, {1, 0}, false, {10, 0}},
      {"the free success", 0, 0, 1, false, false, {0, 7}, true, {10, 30}},
      {"divided, then doubled by a bribe", 100, 100, 2, true, false, {1, 99, 7}, true, {10, 200, 30}},
      {"exposed: fails at once", 100, 0, 1, false, true, {4}, false, {10}},
      {"exposed, the tenth chance", 100, 0, 1, false, true, {0, 3, 0, 7}, true, {10, 10, 100, 30}},
  };
  for (const Case& c : cases) {
    ScriptedRandom r;
    for (int32_t d : c.Draws) r.PushInt(d);
    E('A').Agents = c.Attacker;
    E('A').Score = 100;
    E('A').BribedAgent[1] = c.Bribed ? 1 : 0;
    E('B').Agents = c.Target;
    // Half a day ahead means the exposure is still running; 0 means there is none.
    E('B').BribeTime[0] = c.Exposed ? g.Today + 0.5 : 0;
    EXPECT_EQ(CovertRoll(g.rec.Empires, 'A', 'B', c.Divisor, g.Today, r), c.Success) << c.What;
    EXPECT_EQ(r.Ranges(), c.Ranges) << c.What;
    // A success makes one more draw, out of 30, and adds it to the score: 100 + 7. A failure
    // neither draws nor scores.
    EXPECT_EQ(E('A').Score, c.Success ? 107 : 100) << c.What;
  }
}

// --- settling ---

TEST_F(Covert, SettledOperationsChangeTheTargetAndBringTheAgentHome) {
  struct Case {
    int32_t Operation;
    std::vector<int32_t> Draws;  // after the roll's free success and its score
    ReportList Reports;
  };
  // The effect follows from the draws: 9 costs 19 percent of the soldiers, 190 of 1000, and 69
  // costs 89 percent of the food, 8900 of 10000. Bribery draws nothing after its roll and tells
  // only the briber.
  const Case cases[] = {
      {CovertStirRevolts, {3},
       {{1, "Your agents were successful in stirring revolts in \x0B" "Bravo\x07."},
        {2, "Your public opinion dropped due to revolts around the countryside!"}}},
      {CovertDissensions, {9, 0},
       {{1, "Your agent successfully caused dissension in \x0B" "Bravo\x07."},
        {2, "You lost \x0B" "190\x07 soldiers in dissensions."}}},
      {CovertDemoralize, {4},
       {{1, "Your agent successfully demoralized forces in \x0B" "Bravo\x07."},
        {2, "Alcohol caused a military morale drop in your empire."}}},
      {CovertBombing, {5, 69},
       {{1, "Your agent bombed Food Storages in \x0B" "Bravo\x07."},
        {2, "\x0B" "8900\x07 Megatons of Food was destroyed in random bombings!"}}},
      {CovertBribery, {},
       {{1, "Your agent successfully bribed an agent in \x0B" "Bravo\x07."}}},
  };
  for (const Case& c : cases) {
    // A new Bravo for each case, so that the effects of one do not reach the next.
    DiploTest::NewEmpire('B', 2, "Bravo").Year = 0;
    E('B').Soldiers = 1000;
    E('B').Food = 10000;
    E('A').Agents = 5;
    // Cleared because a bribed agent doubles the attacker's agents in the roll.
    E('A').BribedAgent[1] = 0;
    ScriptedRandom r;
    // The first 0 is the free success, the second adds nothing to the score.
    r.PushInt(0);
    r.PushInt(0);
    for (int32_t d : c.Draws) r.PushInt(d);
    std::vector<CovertOpRecord> records{Op(1, 'A', 2, 'B', c.Operation)};
    EXPECT_EQ(AsList(SettleCovertOps(g.rec.Empires, records, g.Today, r)), c.Reports) << c.Operation;
    // A settled record is blanked where it stands; the list keeps its length until it is
    // compacted.
    EXPECT_EQ(records, (std::vector<CovertOpRecord>{CovertOpRecord{}}));
    EXPECT_EQ(E('A').Agents, 6) << c.Operation;
    // A leftover draw would mean that the operation asked for fewer numbers than the case lists.
    EXPECT_EQ(r.IntsLeft(), 0u) << c.Operation;
  }
  // What the last cases did to their targets.
  EXPECT_EQ(E('A').BribedAgent[1], 1);
}

TEST_F(Covert, TheEffectsOnTheTarget) {
  E('B').PopularSupport = 100;
  E('B').Soldiers = 1000;
  E('B').Morale = 7;
  E('B').Food = 10000;
  std::vector<CovertOpRecord> records{Op(1, 'A', 2, 'B', CovertStirRevolts),
                                      Op(1, 'A', 2, 'B', CovertDissensions),
                                      Op(1, 'A', 2, 'B', CovertDemoralize),
                                      Op(1, 'A', 2, 'B', CovertBombing)};
  // Each operation starts with two zeros for the roll and the score; after them come 3 for the
  // revolts, 9 and 0 for the dissensions, 4 for the morale and 5 and 69 for the bombing.
  Push(rng, {0, 0, 3, 0, 0, 9, 0, 0, 0, 4, 0, 0, 5, 69});
  SettleCovertOps(g.rec.Empires, records, g.Today, rng);
  // A draw of 3 takes 5 + 3 = 8 off the support.
  EXPECT_EQ(E('B').PopularSupport, 92);
  EXPECT_EQ(E('B').Soldiers, 810);  // 19 percent
  EXPECT_EQ(E('B').Morale, 5);      // not below 5
  EXPECT_EQ(E('B').Food, 1100);     // 89 percent destroyed
}

TEST_F(Covert, FailedOperationsTellBothSidesAndLoseTheAgent) {
  // Each failure tells the sender first and the target second, in the order of the records.
  const ReportList caught = {
      {1, "Your agents failed to stir revolts in \x0B" "Bravo\x07."},
      {2, "\x0B" "Avalon\x07 was found stirring revolts in your empire!"},
      {1, "Your agent failed to cause dissensions in \x0B" "Bravo\x07."},
      {2, "\x0B" "Avalon\x07 was caught trying to support dissensions!"},
      {1, "You failed to demoralize forces in \x0B" "Bravo\x07."},
      {2, "\x0B" "Avalon\x07 was caught trying to demoralize your forces!"},
      {1, "You failed to bomb targets in \x0B" "Bravo\x07."},
      {2, "\x0B" "Avalon\x07 tried to bomb your Empire!"},
      {1, "You failed to bribe an agent in \x0B" "Bravo\x07."},
      {2, "\x0B" "Avalon\x07 was caught trying to bribe one of your agents!"},
  };
  std::vector<CovertOpRecord> records;
  for (int32_t op : {CovertStirRevolts, CovertDissensions, CovertDemoralize, CovertBombing,
                     CovertBribery}) {
    records.push_back(Op(1, 'A', 2, 'B', op));
    Push(rng, {1, 0});  // no free success; no agents on either side
  }
  EXPECT_EQ(AsList(SettleCovertOps(g.rec.Empires, records, g.Today, rng)), caught);
  // Filing already took the agent off the count, so losing it means that settling adds nothing
  // back.
  EXPECT_EQ(E('A').Agents, 0);
  EXPECT_EQ(E('A').BribedAgent[1], 0);
}

TEST_F(Covert, ASetUpWhoseSecondRollFailsReportsToBothVictims) {
  // Gives the set-up an alliance to break, so that failure and success leave different relations
  // behind.
  SetRel('B', 'C', RelationProtectiveAlliance);
  std::vector<CovertOpRecord> records{Op(1, 'A', 2, 'B', CovertSetUp, 3, 'C')};
  // A set-up rolls once for each victim. The first pair is a free success and its score; in the
  // second pair 1 is no free success, and 0 out of no agents on either side fails.
  Push(rng, {0, 0, 1, 0});  // the first roll succeeds, the second fails
  const std::string caught = "\x0B" "Avalon\x07was caught trying to set you up.";
  EXPECT_EQ(AsList(SettleCovertOps(g.rec.Empires, records, g.Today, rng)),
            (ReportList{{1, "Your agents failed to set up \x0B" "Bravo\x07 and \x0B" "Cairn\x07."},
                        {2, caught},
                        {3, caught}}));
  EXPECT_EQ(Rel('B', 'C'), RelationProtectiveAlliance);
  EXPECT_EQ(E('A').Agents, 0);

  records = {Op(1, 'A', 2, 'B', CovertSetUp, 3, 'C')};
  Push(rng, {0, 0, 0, 0});
  EXPECT_EQ(AsList(SettleCovertOps(g.rec.Empires, records, g.Today, rng)),
            (ReportList{{1, "Your agent successfully set up \x0B" "Bravo\x07 and \x0B" "Cairn\x07."},
                        {2, "\x0B" "Cairn\x07 attacked you but lost."},
                        {3, "\x0B" "Bravo\x07 attacked you but lost."}}));
  // Only when both rolls succeed is the alliance dissolved.
  EXPECT_EQ(Rel('B', 'C'), RelationNone);
  // One agent did the work against both victims, so one comes home.
  EXPECT_EQ(E('A').Agents, 1);
}

TEST_F(Covert, AnEmpireGoneFromItsSlotIsNotFound) {
  // The slot is filled, but its id is 9 while the records name 2. A target must match by id as
  // well as by letter, or the newcomer would suffer for operations filed against Bravo.
  NewEmpire('B', 9, "Bolt");  // Bravo's slot holds a new empire
  // The missing empire is the target of the first record and the second victim of the other;
  // either is enough to call the operation off.
  std::vector<CovertOpRecord> records{Op(1, 'A', 2, 'B', CovertBombing),
                                      Op(1, 'A', 3, 'C', CovertSetUp, 2, 'B')};
  EXPECT_EQ(AsList(SettleCovertOps(g.rec.Empires, records, g.Today, rng)),
            (ReportList{{1, "Your agent could not find his target."},
                        {1, "Your agent could not find his target."}}));
  // The check comes before the roll, so not one number is drawn, yet the agent is lost.
  EXPECT_TRUE(rng.Ranges().empty());
  EXPECT_EQ(E('A').Agents, 0);
}

TEST_F(Covert, TheMaintenanceSettlesQueuesTheReportsAndCompactsToNothing) {
  E('B').Food = 10000;
  // An empty record, a live one and one with an unknown operation: only the middle one uses up
  // draws and sends reports.
  WriteCovertOps({CovertOpRecord{}, Op(1, 'A', 2, 'B', CovertBombing),
                  Op(1, 'A', 2, 'B', 77)});  // not an operation: only cleared
  Push(rng, {0, 0, 5, 69});
  const std::vector<uint8_t> filed = ReadBytes("COVERT.CT");
  // Settling works on memory alone. If the program stopped here, the file would still hold the
  // operation and the empires on the disk would be untouched, so the next run could settle it
  // again.
  SettleCovertOps(g);
  // On the disk with the save that keeps what the operations did.
  EXPECT_EQ(ReadBytes("COVERT.CT"), filed);
  EXPECT_TRUE(Reports().empty());
  SaveGameFiles(g);
  // All three records are now blank but keep their places; taking them out is the separate step
  // below.
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>(3)));
  EXPECT_EQ(Reports().size(), 2u);
  CompactCovertOps(g);
  SaveGameFiles(g);
  // Compacting the last record away leaves an empty file, not a missing one.
  EXPECT_TRUE(Exists("COVERT.CT"));
  EXPECT_TRUE(CovertOps().empty());
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(File("COVERT.CT"))));
  // The second save must not send the same reports again.
  EXPECT_EQ(Reports().size(), 2u);

  // Compaction alone keeps the filed records only.
  const CovertOpRecord live = Op(3, 'C', 1, 'A', CovertDemoralize);
  // The ids are still set, but the operation alone decides whether a record is kept.
  CovertOpRecord settled_with_ids = live;
  settled_with_ids.Operation = CovertNone;
  WriteCovertOps({settled_with_ids, live, CovertOpRecord{}});
  CompactCovertOps(g);
  SaveGameFiles(g);
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{live}));
}

TEST_F(Covert, ARemovedEmpiresOperationsAndTheAgentsBribedInItGoWithIt) {
  const CovertOpRecord by_cairn = Op(3, 'C', 1, 'A', CovertDemoralize);
  // Bravo's record is blanked in place, so Cairn's stays second.
  WriteCovertOps({Op(2, 'B', 1, 'A', CovertStirRevolts), by_cairn});
  E('A').BribedAgent[1] = 1;  // Avalon's agent in Bravo, exposing it
  E('A').BribeTime[1] = g.Today + 1.0;
  E('C').BribedAgent[0] = 1;  // Cairn's agent in Avalon stays
  // Thirty days without play are enough for removal.
  E('B').LastPlayDay = g.Today - 30;
  RemoveInactiveEmpires(g);
  SaveGameFiles(g);  // which removes Bravo
  EXPECT_EQ(CovertOps(), (std::vector<CovertOpRecord>{CovertOpRecord{}, by_cairn}));
  EXPECT_EQ(E('A').BribedAgent[1], 0);
  EXPECT_EQ(E('A').BribeTime[1], 0.0);
  EXPECT_EQ(E('C').BribedAgent[0], 1);

  // A new empire in Bravo's slot hears no alarm about Avalon's old agent.
  NewEmpire('B', 9, "Bolt");
  // The alarm looks for other empires' agents in the current empire's slot. Avalon's mark for slot
  // 1, had it stayed, would now point at Bolt.
  g.CurrentLetter = 'B';
  BribeInvestigation(g);
  EXPECT_EQ(Sent(), "");
}

// --- the bribery alarm ---

TEST_F(Covert, NoAlarmWithoutABribedAgent) {
  // Without a traitor the chance of an alarm is not even drawn, so the sequence of random numbers
  // is left as it was.
  BribeInvestigation(g);
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(rng.Ranges().empty());
}

TEST_F(Covert, AnInvestigationFindsEachTraitorByHalves) {
  Me().Agents = 10;
  Me().Coins = 1000000;
  E('B').BribedAgent[0] = 1;
  E('C').BribedAgent[0] = 1;
  // The alarm is one chance in 12 and comes on 0. After payment each bribed agent gets a draw out
  // of 2, and 0 finds him.
  Push(rng, {0, 0, 1});  // the alarm; Bravo's traitor found, Cairn's not
  keys.Push("P");
  BribeInvestigation(g);
  EXPECT_EQ(Sent(),
            "Sources tell you that one or more of your agents are being bribed by\r\n"
            "yet unknown sources!\r\n"
            "Do you wish to: Pay 13530 to investigate, Ignore this, or Execute\r\n"
            "all of your agents? [PIE] \r\n"
            "Pay to Investigate.\r\n"
            "Traitor from Bravo found and executed!\r\n"
            "A total of 1 traitors were found!\r\n");
  EXPECT_EQ(E('B').BribedAgent[0], 0);
  EXPECT_EQ(E('C').BribedAgent[0], 1);
  EXPECT_EQ(Me().Coins, 1000000 - 13530);
  // Finding a traitor ends the bribe but takes nothing off the number of agents.
  EXPECT_EQ(Me().Agents, 10);
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{12, 2, 2}));
}

TEST_F(Covert, TheAlarmsOtherAnswers) {
  Me().Agents = 10;
  E('B').BribedAgent[0] = 1;
  // One coin short of the 13530 asked in the test above.
  Me().Coins = 13529;
  keys.Push("P");
  BribeInvestigation(g);
  EXPECT_NE(Sent().find("Pay to Investigate.\r\nSorry, you cannot afford this!\r\n"),
            std::string::npos);
  EXPECT_EQ(E('B').BribedAgent[0], 1);

  // RETURN is taken as ignoring the alarm: nothing is printed after the prompt, and the bribe goes
  // on.
  keys.Push("\r");  // ignored
  BribeInvestigation(g);
  EXPECT_NE(Sent().find("all of your agents? [PIE] \r\n"), std::string::npos);
  EXPECT_EQ(E('B').BribedAgent[0], 1);

  rng.PushInt(5);  // no alarm this turn
  BribeInvestigation(g);
  EXPECT_EQ(Sent(), "");

  // E needs a second answer, Y. Executing the agents costs all of them but also ends the bribe.
  keys.Push("EY");
  BribeInvestigation(g);
  EXPECT_NE(Sent().find("Execute 'em all...\r\nAre you positive? (Y/n) Yes\r\n"
                        "All of your agents have been executed.\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Agents, 0);
  EXPECT_EQ(E('B').BribedAgent[0], 0);
}

}  // namespace
}  // namespace cts::diplo_test
