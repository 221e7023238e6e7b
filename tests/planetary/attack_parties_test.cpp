// Attack parties: the forces a player sends, group strikes waiting in
// SENDATCK.CT, the invasion at the target's board and the party's return.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

// Follows a force from the prompts that take it out of an empire to its return. ChooseForces fills
// the player's entry in a party; a group strike then waits in SENDATCK.CT until LaunchDueParties
// queues it, while an individual strike is queued at once. ResolveInvasion fights at the target's
// board and answers with an AttackResultsBody, which ReturnAttackParty shares out among the
// empires at home. The tests build the far side's messages by hand and check the queue, news and
// reports that come back. Entry 0 of a party belongs to empire A, entry 2 to empire C.
class PartyTest : public OpsTest {
 protected:
  // Reads the waiting parties back from disk, so a test sees what was written and not what memory
  // holds. The size check catches a partly written record.
  std::vector<AttackPartyRecord> Parties() {
    const std::vector<uint8_t> bytes = ReadBytes(File("SENDATCK.CT"));
    EXPECT_EQ(bytes.size() % kAttackPartyRecordSize, 0u);
    return DecodePartyFile(bytes);
  }
  // A party of kingdom 3 attacking our empire A (or the whole board).
  AttackPartyRecord Invaders(int16_t kind, bool whole_planet, int32_t soldiers) {
    AttackPartyRecord p;
    p.OriginKingdom = 3;
    p.TargetKingdom = 2;
    p.TargetLetter = whole_planet ? kEntirePlanet : 'A';
    // A target empire is given by letter and id together; a strike on the whole board means no
    // single empire and carries id 0.
    p.TargetId = whole_planet ? 0 : static_cast<int16_t>(g().rec.Empire('A').EmpireId);
    p.SenderLetter = 'C';
    p.Kind = kind;
    p.Entries[2].Soldiers = soldiers;
    // One commander for each full 50 soldiers: 1000 soldiers bring 20, and 10 bring none.
    p.Entries[2].Commanders = soldiers / 50;
    return p;
  }
  EmpireRecord& Me() { return g().CurrentEmpire(); }
};

TEST_F(PartyTest, CommandersAndCarriersLimitTheForces) {
  Me().Soldiers = 120;
  Me().Commanders = 2;
  Me().Jets = 150;
  Me().Carriers = 1;
  Me().Tanks = 0;
  AttackPartyRecord party = EmptyParty();
  // Each 101 is one above the limit shown and is followed by the number that is taken. Two
  // commanders allow 2 * 50 = 100 soldiers although 120 are there, and one carrier allows 100 jets
  // although 150 are there. The empty answer sends no tanks, and Y confirms the cost.
  keys_.Remote("101\r100\r" "101\r99\r" "\r" "Y");
  ASSERT_TRUE(ChooseForces(g(), party));
  const std::string out = Sent();
  EXPECT_NE(out.find("Send how many Soldiers? [MAX=100] "), std::string::npos) << out;
  EXPECT_NE(out.find("Send how many Jets? [MAX=100] "), std::string::npos) << out;
  EXPECT_NE(out.find("Send how many Tanks? [MAX=0] "), std::string::npos) << out;
  const ParticipantEntry& mine = party.Entries[0];
  EXPECT_EQ(mine.Soldiers, 100);
  EXPECT_EQ(mine.Commanders, 2);
  EXPECT_EQ(mine.Jets, 99);
  EXPECT_EQ(mine.Carriers, 0) << "99 jets take no carrier";
  EXPECT_EQ(Me().Soldiers, 20);
  EXPECT_EQ(Me().Commanders, 0);
  EXPECT_EQ(Me().Jets, 51);
  EXPECT_EQ(Me().Carriers, 1);
  // T = 2 regions: 40 a jet, 20 a soldier.
  EXPECT_NE(out.find("This attack will cost 5960 coins.\r\n"), std::string::npos) << out;
  EXPECT_EQ(Me().Coins, 1000000 - 5960);
}

TEST_F(PartyTest, SendingNothingAsksNothingMore) {
  keys_.Remote("\r\r\r");
  AttackPartyRecord party = EmptyParty();
  // A copy, since Me() returns a reference that would follow any change.
  const EmpireRecord before = Me();
  // With all three counts at 0 the result is false, which tells the caller that there is no party
  // to send.
  EXPECT_FALSE(ChooseForces(g(), party));
  const std::string out = Sent();
  EXPECT_EQ(out.find("This attack will cost"), std::string::npos) << out;
  EXPECT_EQ(out.find("Send this Attack?"), std::string::npos) << out;
  EXPECT_EQ(Me().Coins, before.Coins);
  EXPECT_EQ(Me().Soldiers, before.Soldiers);
}

TEST_F(PartyTest, AGroupStrikeWaitsItsDaysAndLeavesOnce) {
  // The answers give kingdom 3, its empire A, 50 soldiers, no jets or tanks, the confirmation and
  // the days to wait. The 9 is not taken and the 3 after it is, so the party leaves three days
  // after the whole part of today's date.
  keys_.Remote("3\r" "O" "A" "50\r" "\r" "\r" "Y" "9\r3\r");
  ASSERT_TRUE(CreateGroupStrike(g(), View()));
  std::vector<AttackPartyRecord> parties = Parties();
  ASSERT_EQ(parties.size(), 1u);
  EXPECT_EQ(parties[0].Kind, 1);
  EXPECT_EQ(parties[0].TargetLetter, 'A');
  EXPECT_EQ(parties[0].TargetId, 17);
  EXPECT_EQ(parties[0].OriginKingdom, 2);
  EXPECT_EQ(parties[0].Entries[0].Soldiers, 50);
  EXPECT_EQ(parties[0].DepartureDay, std::trunc(g().Today) + 3);
  EXPECT_EQ(Me().GroupStrikesToday, 1);
  EXPECT_EQ(Me().Soldiers, 0);
  // No answers are waiting here: the daily limit has to refuse before the first prompt. The status
  // stays good, because telling the player no is not a failure of the game.
  keys_.Remote("");
  ASSERT_TRUE(CreateGroupStrike(g(), View()));
  EXPECT_NE(Sent().find("You can only create one Group Strike per day!"), std::string::npos);

  const double created = g().Today;
  // Day 2 is one day early and leaves the party in the file, day 3 moves it to the queue, and day
  // 4 must not queue it again. The launch comes before the compaction, which drops what has been
  // sent.
  for (int day : {2, 3, 4}) {
    g().Today = std::trunc(created) + day + 0.25;
    ASSERT_TRUE(LaunchDueParties(g()));
    ASSERT_TRUE(CompactParties(g()));
    const auto q = Queue();
    EXPECT_EQ(q.size(), day == 2 ? 0u : 1u) << day;
    EXPECT_EQ(Parties().size(), day == 2 ? 1u : 0u) << day;
  }
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Type, "ATTACK");
  EXPECT_EQ(q[0].Destination, 3);
  EXPECT_EQ(Decoded<AttackPartyRecord>(q[0].Body).Entries[0].Soldiers, 50);
}

TEST_F(PartyTest, ASentPartyWhoseResultNeverCameIsDroppedAfterItsDays) {
  const double today = std::trunc(g().Today);
  std::vector<AttackPartyRecord> sent;
  // The ages are one day past the limit, the limit itself, and two days. A party exactly
  // kSentPartyKeepDays old is still kept, so just the first of the three goes.
  for (double age : {kSentPartyKeepDays + 1, kSentPartyKeepDays, 2.0}) {
    AttackPartyRecord p = Invaders(0, false, 50);
    p.DepartureDay = today - age;
    sent.push_back(p);
  }
  WriteBytes(File("SENTATCK.CT"), EncodeParties(sent));
  ASSERT_TRUE(CompactParties(g()));
  std::vector<AttackPartyRecord> kept;
  ASSERT_TRUE(ReadSentParties(g(), kept));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].DepartureDay, today - kSentPartyKeepDays);
  EXPECT_EQ(kept[1].DepartureDay, today - 2);
}

TEST_F(PartyTest, JoiningTwiceAddsUp) {
  WriteParties({GroupStrikeOnKingdom3('A', 17, std::trunc(g().Today) + 2)});
  Me().Soldiers = 100;
  Me().Commanders = 2;
  for (int i = 0; i < 2; ++i) {
    // Commanders are worked out for each join separately: 30 / 50 gives 0 both times, although the
    // 60 soldiers together would call for one. Both joins add to the same entry of the same party.
    keys_.Remote("1\r" "30\r" "\r" "\r" "Y");
    ASSERT_TRUE(JoinGroupStrike(g(), View()));
  }
  const std::string out = Sent();
  EXPECT_NE(out.find("(1) Gamma             Ironhold                   30       0        0\r\n"), std::string::npos) << out;
  const auto parties = Parties();
  ASSERT_EQ(parties.size(), 1u);
  EXPECT_EQ(parties[0].Entries[0].Soldiers, 60);
  EXPECT_EQ(parties[0].Entries[0].Commanders, 0) << "30 soldiers take no commander";
  EXPECT_EQ(Me().Soldiers, 40);
  // A missing file means that there are no parties and is not an error. The output of the joins
  // was already taken by Sent() above, so the whole text can be compared below.
  fs::remove(File("SENDATCK.CT"));
  ASSERT_TRUE(JoinGroupStrike(g(), View()));
  EXPECT_EQ(Sent(), "There are not any attack parties at this time.\r\n");
}

TEST_F(PartyTest, AnIndividualStrikeLeavesAtOnceOncePerPeriod) {
  Me().Soldiers = 100;
  Me().Commanders = 2;
  keys_.Remote("3\r" "A" "100\r" "\r" "\r" "Y");
  ASSERT_TRUE(SendSingleStrike(g(), View()));
  EXPECT_FALSE(fs::exists(File("SENDATCK.CT")));
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Type, "ATTACK");
  const auto p = Decoded<AttackPartyRecord>(q[0].Body);
  EXPECT_EQ(p.Kind, 2);
  EXPECT_EQ(p.SenderLetter, 'A');
  EXPECT_EQ(p.Entries[0].Soldiers, 100);
  EXPECT_EQ(p.Entries[0].Commanders, 2);
  EXPECT_EQ(Me().SingleStrikesToday, 1);
  // The forces left the empire on disk together with the queued strike.
  EXPECT_EQ(OnDisk().Soldiers, 0);
  // SingleStrikesToday now stands at 1, which stops this call with a message. As with group
  // strikes, the status stays good.
  ASSERT_TRUE(SendSingleStrike(g(), View()));
  EXPECT_NE(Sent().find("You can only send one individual Strike per day!"), std::string::npos);
}

TEST_F(PartyTest, AnEntirePlanetWithoutForcesMeetsNoDefence) {
  Defenceless(g().rec.Empire('A'), 47);
  EmpireRecord& b = Found('B', "BOB", "Southwatch");
  Defenceless(b, 20);
  EXPECT_EQ(InvasionDefence(g().rec.Empire('A')), 0);
  EXPECT_EQ(InvasionDefence(b), 0);
  // Each empire loses by its own land: a tenth of 47 is 4 and a tenth of 20 is 2, with the
  // fractions dropped. Ten soldiers are enough against a defence of 0.
  const InboundEffects fx = Handle(ResolveInvasion, EncodeRecord(Invaders(1, true, 10)));
  ASSERT_EQ(fx.Queue.size(), 1u);
  const auto res = Decoded<AttackResultsBody>(fx.Queue[0].Body);
  EXPECT_EQ(res.Outcome, 1);
  EXPECT_EQ(res.RegionsTaken, 4 + 2);
  EXPECT_EQ(res.Party.Entries[2].Soldiers, 10) << "nothing was lost against no defence";
  // One news line for the whole planet, with every region taken.
  EXPECT_EQ(fx.News, std::vector<std::string>{"Planetary Invasion from Gamma - 6 regions lost!"});
  ASSERT_EQ(fx.Reports.size(), 2u);
  EXPECT_EQ(fx.Reports[1].RecipientId, b.EmpireId);
  EXPECT_EQ(fx.Reports[1].ReportLines[0], "Planetary Invasion From Gamma");
  EXPECT_EQ(fx.Reports[1].ReportLines[2], "You lost 2 Regions!");
}

TEST_F(PartyTest, GroupStrikesTakeATenthAndIndividualOnesAFifth) {
  for (int16_t kind : {1, 2}) {
    // The attacker's name comes from our own record of kingdom 3, where cell 2 belongs to sender
    // letter C. An individual strike is reported with that name, while a group strike is reported
    // by its kingdom alone.
    ASSERT_TRUE(WritePlanet(g(), [] {
      PlanetRecord r = ReconOf(3, "Ironhold", 1);
      r.SetEmpireName(2, "Sandvale");
      return r;
    }()));
    // Puts the land back to 47 on each turn. Without it the second strike would start from 43, and
    // a fifth of that is 8, not 9.
    Defenceless(g().rec.Empire('A'), 47);
    const InboundEffects fx = Handle(ResolveInvasion, EncodeRecord(Invaders(kind, false, 1000)));
    const auto res = Decoded<AttackResultsBody>(fx.Queue.at(0).Body);
    const int32_t lost = kind == 1 ? 4 : 9;
    EXPECT_EQ(res.RegionsTaken, lost);
    EXPECT_EQ(TotalRegions(g().rec.Empire('A')), 47 - lost);
    ASSERT_EQ(fx.News.size(), 1u);
    EXPECT_EQ(fx.News[0], kind == 1 ? "Northmark invaded from Gamma - 4 regions lost!"
                                    : "Northmark invaded from Gamma (Sandvale) - 9 regions lost!");
    ASSERT_EQ(fx.Reports.size(), 1u);
    EXPECT_EQ(fx.Reports[0].ReportLines[0], kind == 1 ? "Planetary Invasion From Gamma" : "Planetary Invasion From Gamma by Sandvale");
    EXPECT_EQ(fx.Reports[0].ReportLines[1], "Your forces were crushed by the enemy!");
    EXPECT_EQ(fx.Reports[0].ReportLines[2], "You lost " + std::to_string(lost) + " Regions!");
  }
}

TEST_F(PartyTest, SurvivorsShareTheRegionsByStrength) {
  Found('B', "BOB", "Southwatch");
  AttackResultsBody res;
  res.Party.OriginKingdom = 2;
  res.Party.TargetKingdom = 3;
  res.Party.TargetLetter = 'A';
  res.Party.Kind = 1;
  res.Party.Entries[0].Soldiers = 600;  // strength 300
  res.Party.Entries[0].Commanders = 12;
  res.Party.Entries[1].Jets = 100;      // strength 100
  res.Party.Entries[1].Carriers = 1;
  res.Outcome = 1;
  res.RegionsTaken = 40;
  SentOut(res.Party);
  // Both copies are taken after SentOut and before the result is handled, so the differences below
  // show just what the return added.
  const EmpireRecord a = g().rec.Empire('A');
  const EmpireRecord b = g().rec.Empire('B');
  const InboundEffects fx = Handle(ReturnAttackParty, EncodeRecord(res));
  // A soldier counts half and a jet counts one, so the strengths are 300 and 100 of 400. Empire A
  // gets 40 * 300 / 400 = 30 regions and B gets 40 * 100 / 400 = 10. They arrive unassigned, and
  // A's score rises by 133 for each of its 30.
  EXPECT_EQ(g().rec.Empire('A').UnassignedRegions, a.UnassignedRegions + 30);
  EXPECT_EQ(g().rec.Empire('B').UnassignedRegions, b.UnassignedRegions + 10);
  EXPECT_EQ(g().rec.Empire('A').Score, a.Score + 30 * 133);
  EXPECT_EQ(g().rec.Empire('A').Soldiers, a.Soldiers + 600);
  EXPECT_EQ(g().rec.Empire('A').Commanders, a.Commanders + 12);
  EXPECT_EQ(g().rec.Empire('B').Carriers, b.Carriers + 1);
  EXPECT_EQ(fx.News, std::vector<std::string>{"An Attack Party has returned from Ironhold (Gamma) with 40 regions!"});
  ASSERT_EQ(fx.Reports.size(), 2u);
  EXPECT_EQ(fx.Reports[0].ReportLines[0], "An Attack Party has returned from Ironhold (Gamma)");
  EXPECT_EQ(fx.Reports[0].ReportLines[1], "Your forces blew the enemy away and captured 30 Regions!");
  EXPECT_EQ(fx.Reports[0].ReportLines[2], "600 Soldiers, 0 Jets, and 0 Tanks returned home.");
}

TEST_F(PartyTest, ATargetGoneSendsEveryoneHomeUnharmed) {
  AttackPartyRecord p = Invaders(2, false, 500);
  // Letter A is still held, but by an empire with another id, as when a new empire has taken over
  // the letter. The strike must not fall on that one.
  p.TargetId = 999;
  const EmpireRecord target = g().rec.Empire('A');
  const InboundEffects fx = Handle(ResolveInvasion, EncodeRecord(p));
  EXPECT_TRUE(fx.News.empty());
  EXPECT_TRUE(fx.Reports.empty());
  EXPECT_EQ(g().rec.Empire('A').Soldiers, target.Soldiers);
  ASSERT_EQ(fx.Queue.size(), 1u);
  EXPECT_EQ(fx.Queue[0].Destination, 3);
  auto res = Decoded<AttackResultsBody>(fx.Queue[0].Body);
  EXPECT_EQ(res.Outcome, 3);
  EXPECT_EQ(res.Party.Entries[2].Soldiers, 500);

  // Back home (here, as if we were kingdom 3's board): the party returns whole.
  res.Party.Entries[0] = res.Party.Entries[2];
  // The forces now stand in entry 0 for our empire A; left in entry 2 as well, they would be in
  // the party twice.
  res.Party.Entries[2] = {};
  res.Party.TargetKingdom = 3;
  SentOut(res.Party);
  const EmpireRecord home = g().rec.Empire('A');
  const InboundEffects back = Handle(ReturnAttackParty, EncodeRecord(res));
  EXPECT_TRUE(back.News.empty());
  ASSERT_EQ(back.Reports.size(), 1u);
  EXPECT_EQ(back.Reports[0].ReportLines[0], "An Attack Party has returned, but could not find their target!");
  EXPECT_EQ(back.Reports[0].ReportLines[1], "");
  EXPECT_EQ(back.Reports[0].ReportLines[2], "500 Soldiers, 0 Jets, and 0 Tanks returned home.");
  EXPECT_EQ(g().rec.Empire('A').Soldiers, home.Soldiers + 500);
  // Invaders gave the 500 soldiers 500 / 50 = 10 commanders, and they come home too.
  EXPECT_EQ(g().rec.Empire('A').Commanders, home.Commanders + 10);
  EXPECT_EQ(g().rec.Empire('A').UnassignedRegions, home.UnassignedRegions);
}

TEST_F(PartyTest, CountsFromAnotherBoardAreHeldInRange) {
  AttackResultsBody res;
  res.Party.TargetKingdom = 3;
  res.Party.TargetLetter = 'A';
  res.Party.Entries[0].Soldiers = 2000000000;
  res.Party.Entries[0].Commanders = 2000000000;
  res.Outcome = 1;
  res.RegionsTaken = 2000000000;
  g().rec.Empire('A').Soldiers = 2000000000;
  g().rec.Empire('A').Commanders = 5;
  SentOut(res.Party);
  // A count below 0 is no result of the party sent: nothing comes home.
  res.Party.Entries[0].Jets = -5;
  // -5 jets returned and 5 lost add up to the 0 that were sent, so a check of the sum alone would
  // let this pass; the sign itself has to be refused.
  res.Party.Entries[0].JetsLost = 5;
  EXPECT_EQ(Handle(ReturnAttackParty, EncodeRecord(res)).Refusals.size(), 1u);
  EXPECT_EQ(g().rec.Empire('A').Commanders, 5);
  res.Party.Entries[0].Jets = 0;
  res.Party.Entries[0].JetsLost = 0;
  // The refusal did not use up the sent party: the same result with its jets put right is now
  // accepted.
  Handle(ReturnAttackParty, EncodeRecord(res));
  // 2000000000 + 2000000000 does not fit a signed 32-bit count and is held at its maximum, while 5
  // + 2000000000 commanders fit and stay exact. The score for that many regions is held at the
  // same maximum.
  EXPECT_EQ(g().rec.Empire('A').Soldiers, 2147483647);
  EXPECT_EQ(g().rec.Empire('A').Commanders, 2000000005);
  EXPECT_GE(g().rec.Empire('A').Jets, 0);
  EXPECT_EQ(g().rec.Empire('A').Score, 2147483647);
  // An attack from outside the planet, or with a letter out of range.
  AttackPartyRecord p = Invaders(1, false, 10);
  p.OriginKingdom = 0;
  // Kingdom numbers start at 1, so there is no board to send an answer to.
  EXPECT_TRUE(Handle(ResolveInvasion, EncodeRecord(p)).Queue.empty());
  p = Invaders(1, false, 10);
  // '[' is the character after 'Z'. The sender is a real kingdom this time, so its forces are sent
  // back with outcome 3 instead of being lost.
  p.TargetLetter = '[';
  const InboundEffects fx = Handle(ResolveInvasion, EncodeRecord(p));
  ASSERT_EQ(fx.Queue.size(), 1u);
  EXPECT_EQ(Decoded<AttackResultsBody>(fx.Queue[0].Body).Outcome, 3);
}

}  // namespace
}  // namespace cts::test
