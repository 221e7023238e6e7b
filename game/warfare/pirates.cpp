/*
 * Handles both directions of piracy: a team taking goods from the current empire in the income
 * phase, and a raid the player sends against a chosen team. CaptureByPirates and SettleRaid decide
 * the outcome and change the empire and team records; PirateCapture and PirateRaid show it. A raid
 * is decided by comparing two strengths, with chance affecting the losses and the score but not
 * who wins. Teams are numbered from 1 for the player and stored from 0.
 */
#include "game/warfare/pirates.h"

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/rules/economy_math.h"
#include "game/economy/regions.h"
#include "game/warfare/warfare_text.h"

namespace cts {

namespace {

// Pointers to members let one piece of code take any kind of goods, pairing the empire's field
// with the matching field of the team.
struct LootKind {
  int32_t EmpireRecord::*Holding;
  int32_t PirateTeam::*TeamCount;
  int32_t Growth;  // the team gains the empire's remaining holding times this
  const char* Label;
};
// CaptureByPirates uses the PirateLoot value as the index here, so the order of the rows must
// match that enumeration.
constexpr std::array<LootKind, 6> kLoot = {{
    {&EmpireRecord::Soldiers, &PirateTeam::Soldiers, 3, "Soldiers"},
    {&EmpireRecord::Jets, &PirateTeam::Jets, 2, "Jets"},
    {&EmpireRecord::MissileBases, &PirateTeam::MissileBases, 5, "Missile Bases"},
    {&EmpireRecord::Tanks, &PirateTeam::Tanks, 4, "Tanks"},
    {&EmpireRecord::Coins, &PirateTeam::Coins, 10, "Coins"},
    {&EmpireRecord::Agents, &PirateTeam::Agents, 2, "Agents"},
}};

// count x (low + Random(spread)) div 100, drawn now.
int32_t ShareLost(int32_t count, int32_t low, int32_t spread, RandomSource& rng) {
  // A low of 4 and a spread of 5 give 4 to 8 percent, so 1000 units lose between 40 and 80.
  return PercentOf(count, low + rng.Random(spread));
}

}  // namespace

PirateCaptureOutcome CaptureByPirates(EmpireRecord& e, std::array<PirateTeam, 9>& teams,
                                      RandomSource& rng, bool pictures) {
  PirateCaptureOutcome o;
  o.Team = rng.Random(9) + 1;
  // Draws of 0, 1 and 2 out of twenty go on, so a capture is tried 3 times in 20. Team is already
  // filled in by then; Taken is what tells whether anything was lost.
  if (rng.Random(20) >= 3) return o;
  o.Attempted = true;
  o.ShowPicture = pictures && rng.Random(6) == 0;
  o.Kind = static_cast<PirateLoot>(rng.Random(6));
  const LootKind& kind = kLoot[static_cast<size_t>(o.Kind)];
  int32_t& holding = e.*kind.Holding;
  // About 3 percent, rounded down, so a holding below 33 loses nothing.
  const int32_t taken = holding / 33;
  if (taken <= 0) return o;
  o.Taken = taken;
  holding -= taken;
  PirateTeam& team = teams[static_cast<size_t>(o.Team - 1)];
  // The gain is based on what the empire has left, not on what was taken: 3300 soldiers lose 100,
  // and the team gains 3200 x 3 = 9600.
  AddClamped(team.*kind.TeamCount, static_cast<int64_t>(holding) * kind.Growth);
  return o;
}

std::string PirateTeamName(Game& g, const PirateTeam& team) {
  Door& d = g.door;
  // The closing colour code lets the caller's sentence go on in the ordinary colour after the
  // name.
  return d.ColourCode(team.TeamColour) + team.TeamName + d.ColourCode(7);
}

void PirateCapture(Game& g) {
  Door& d = g.door;
  const PirateCaptureOutcome o =
      CaptureByPirates(g.CurrentEmpire(), g.rec.Pirates, g.Rng(), g.door_settings.AnsiEnabled);
  if (o.ShowPicture) d.ShowRawFile(g.File("CTPIRATE.DSP"));
  // The picture can come up even when the holding was too small to lose anything; the message
  // cannot.
  if (o.Taken <= 0) return;
  const PirateTeam& team = g.rec.Pirates[static_cast<size_t>(o.Team - 1)];
  d.WriteLine(PirateTeamName(g, team) + " has captured " + d.HighlightNumber(o.Taken) + " " +
              kLoot[static_cast<size_t>(o.Kind)].Label);
}

int64_t RaidForce(const AttackForce& sent) {
  // For example, 101 soldiers, 10 jets and 5 tanks make 50 + 10 + 10 = 70. Morale and headquarters
  // play no part in a raid.
  return sent.Soldiers / 2 + static_cast<int64_t>(sent.Jets) + static_cast<int64_t>(sent.Tanks) * 2;
}

int64_t PirateStrength(const PirateTeam& team) {
  // Each term is rounded down by itself: 100 tanks, 50 missile bases and 200 soldiers make 20 + 5
  // + 10 = 35. The team's jets do not count.
  return team.Tanks / 5 + static_cast<int64_t>(team.MissileBases / 10) + team.Soldiers / 20;
}

RaidOutcome SettleRaid(EmpireRecord& raider, PirateTeam& team, const AttackForce& sent,
                       RandomSource& rng) {
  RaidOutcome o;
  // An equal force loses, so sending nothing fails even against a team of strength 0.
  o.Won = RaidForce(sent) > PirateStrength(team);
  // A won raid costs 4 to 8 percent of each kind sent, a lost one 8 to 12.
  const int32_t low = o.Won ? 4 : 8;
  o.Lost.Soldiers = ShareLost(sent.Soldiers, low, 5, rng);
  // A plain subtraction is enough as long as no more was sent than the raider owns, since the loss
  // is a small part of what was sent.
  raider.Soldiers -= o.Lost.Soldiers;
  o.Lost.Jets = ShareLost(sent.Jets, low, 5, rng);
  raider.Jets -= o.Lost.Jets;
  o.Lost.Tanks = ShareLost(sent.Tanks, low, 5, rng);
  raider.Tanks -= o.Lost.Tanks;
  if (!o.Won) {
    for (int32_t PirateTeam::*count : {&PirateTeam::Soldiers, &PirateTeam::Jets, &PirateTeam::Tanks})
      team.*count -= ShareLost(team.*count, 4, 5, rng);
    return o;
  }

  // The loot is worked out while the team's counts are still whole. Taking the team's battle
  // losses first would make the raider's share smaller.
  o.Coins = team.Coins / 3;
  o.Regions = team.Regions / 8;
  o.Agents = team.Agents / 5;
  o.Soldiers = team.Soldiers / 4;
  o.Jets = team.Jets / 7;
  o.MissileBases = team.MissileBases / 7;
  o.Tanks = team.Tanks / 7;
  AddClamped(raider.Coins, o.Coins);
  AddClamped(raider.UnassignedRegions, o.Regions);
  AddClamped(raider.Agents, o.Agents);
  AddClamped(raider.Soldiers, o.Soldiers);
  AddClamped(raider.Jets, o.Jets);
  AddClamped(raider.MissileBases, o.MissileBases);
  AddClamped(raider.Tanks, o.Tanks);

  // The battle losses, 4 to 13 percent here, come off before the looted fractions below. A team
  // with 700 tanks hands over 100; if it then loses 10 percent it has 630, and a seventh of that
  // leaves 540.
  for (int32_t PirateTeam::*count : {&PirateTeam::Soldiers, &PirateTeam::Jets, &PirateTeam::Tanks})
    team.*count -= ShareLost(team.*count, 4, 10, rng);
  team.Coins -= team.Coins / 3;
  team.Regions = static_cast<int16_t>(team.Regions - team.Regions / 8);
  team.Agents -= team.Agents / 5;
  team.Soldiers -= team.Soldiers / 4;
  team.Jets -= team.Jets / 7;
  team.MissileBases -= team.MissileBases / 7;
  team.Tanks -= team.Tanks / 7;

  o.Score = 100 + rng.Random(300);
  AddClamped(raider.Score, o.Score);
  return o;
}

void PirateRaid(Game& g) {
  Door& d = g.door;
  d.WriteLine("Select Pirate Team");
  d.WriteDivider(30, 3);
  for (int n = 1; n <= kPirateCount; ++n) {
    d.SetColour(3);
    d.Write("(");
    d.SetColour(11);
    d.WriteNumber(n);
    d.SetColour(3);
    d.Write(") ");
    d.WriteLine(PirateTeamName(g, g.rec.Pirates[static_cast<size_t>(n - 1)]));
  }
  d.WriteDivider(30, 3);
  d.SetColour(15);
  d.Write("Choice>");
  const char choice = d.GetChoice("0123456789", '0');
  // Backing out leaves AttackMade unset, so the attack menu comes up again. It also keeps the
  // index below from becoming -1.
  if (choice == '0') {
    d.NewLine();
    d.SetColour(7);
    return;
  }
  PirateTeam& team = g.rec.Pirates[static_cast<size_t>(choice - '1')];
  d.SetColour(7);
  d.NewLine();
  d.WriteLine(PirateTeamName(g, team));

  EmpireRecord& e = g.CurrentEmpire();
  AttackForce sent;
  // Commanders and carriers set no limit for a raid: everything the empire owns may go.
  sent.Soldiers = ReadForceToSend(d, "How many Soldiers? ", e.Soldiers, 0);
  sent.Jets = ReadForceToSend(d, "How many Jets? ", e.Jets, 0);
  sent.Tanks = ReadForceToSend(d, "How many Tanks? ", e.Tanks, 0);
  d.NewLine();

  g.Turn.AttackMade = true;
  if (g.door_settings.AnsiEnabled && g.Rng().Random(8) == 0) d.ShowRawFile(g.File("CTRAID.DSP"));
  const std::string name = PirateTeamName(g, team);
  // The news is written before the raid changes anything. It names the team
  // without this caller's colour sequences: the news file is read by
  // callers without ANSI graphics too.
  const bool wins = RaidForce(sent) > PirateStrength(team);
  AddNews(g, e.EmpireName + (wins ? " successfully raided " : " attempted to raid ") +
                 team.TeamName);
  const RaidOutcome o = SettleRaid(e, team, sent, g.Rng());
  CommitAction(g);  // the raid and its news, before the caller is told
  if (!o.Won) {
    d.WriteLine("You could not successfully raid " + name + ".");
    return;
  }
  d.WriteLine("You defeated the " + name + " but lost " + d.HighlightNumber(o.Lost.Soldiers) +
              " Soldiers, " + d.HighlightNumber(o.Lost.Jets) + " Jets, and");
  d.WriteLine("   " + d.HighlightNumber(o.Lost.Tanks) + " Tanks.");
  d.WriteLine("You took " + d.HighlightNumber(o.Coins) + " Coins, " + d.HighlightNumber(o.Regions) +
              " Regions, " + d.HighlightNumber(o.Agents) + " Agents, " +
              "and some military equipment.");
  d.NewLine();
  // SettleRaid put the captured regions among the unassigned ones, and here the player gives them
  // their kinds.
  AssignNewRegions(g);
}

}  // namespace cts
