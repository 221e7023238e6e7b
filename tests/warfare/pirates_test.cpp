// The pirate teams: captures during the income, raids from the attack menu,
// and the teams' counts kept within their fields.
#include "game/warfare/pirates.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/session/turn_sequence.h"
#include "game/warfare/attack_menu.h"
#include "tests/economy/turn_test_game.h"
#include "tests/warfare/war_fixture.h"

namespace cts::war_test {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// team, chance, kind
void Capture(ScriptedRandom& rng, int team, int chance, int kind) {
  // ScriptedRandom hands the values out in the order pushed, so this order must match the draws of
  // CaptureByPirates. It suits calls without pictures; with them, a further draw sits between
  // chance and kind and would use up the kind's value.
  rng.PushInt(team);
  rng.PushInt(chance);
  rng.PushInt(kind);
}

// The part taken is the holding div 33, and the team gains what is left times a factor for the
// kind: 3 for soldiers, 2 for jets, 5 for missile bases, 4 for tanks, 10 for coins. For 3300
// soldiers, 100 are taken and (3300 - 100) x 3 = 9600 gained. If the division gives 0, as with 32
// agents, the team gains nothing either.
TEST(CaptureByPirates, AThirtyThirdIsTakenAndTheTeamGrowsByWhatIsLeft) {
  struct Case {
    PirateLoot kind;
    int32_t holding, taken, team_gain;
  };
  const Case cases[] = {
      {PirateLoot::Soldiers, 3300, 100, 9600},
      {PirateLoot::Jets, 66, 2, 128},
      {PirateLoot::MissileBases, 33, 1, 160},
      {PirateLoot::Tanks, 99, 3, 384},
      {PirateLoot::Coins, 33000, 1000, 320000},
      {PirateLoot::Agents, 32, 0, 0},  // below 33: nothing taken
  };
  for (const Case& c : cases) {
    ScriptedRandom rng;
    EmpireRecord e;
    PirateTable teams{};
    // The kind's value indexes both arrays and is also the scripted draw, so both must list their
    // fields in the order of PirateLoot.
    int32_t* holdings[] = {&e.Soldiers, &e.Jets, &e.MissileBases, &e.Tanks, &e.Coins, &e.Agents};
    int32_t PirateTeam::*counts[] = {&PirateTeam::Soldiers, &PirateTeam::Jets,
                                     &PirateTeam::MissileBases, &PirateTeam::Tanks,
                                     &PirateTeam::Coins, &PirateTeam::Agents};
    const auto k = static_cast<size_t>(c.kind);
    *holdings[k] = c.holding;
    // Draw 4 is the team at index 4, which the outcome reports as 5. Chance 2 is the highest draw
    // that still leads to a capture.
    Capture(rng, 4, 2, static_cast<int>(k));
    const PirateCaptureOutcome o = CaptureByPirates(e, teams, rng, false);
    EXPECT_EQ(o.Team, 5);
    EXPECT_TRUE(o.Attempted);
    EXPECT_EQ(o.Taken, c.taken) << k;
    EXPECT_EQ(*holdings[k], c.holding - c.taken) << k;
    EXPECT_EQ(teams[4].*counts[k], c.team_gain) << k;
  }
}

TEST(CaptureByPirates, ThreeChancesInTwentyAndThePictureOnlyWithPictures) {
  ScriptedRandom rng;
  EmpireRecord e;
  e.Soldiers = 3300;
  PirateTable teams{};
  rng.PushInt(0);
  rng.PushInt(3);  // no capture
  EXPECT_FALSE(CaptureByPirates(e, teams, rng, true).Attempted);
  EXPECT_EQ(e.Soldiers, 3300);
  // A chance of 3 ends the call after two draws, so neither picture nor kind is drawn, even with
  // pictures on. Ranges keeps growing over both calls, which is why the later check repeats these
  // two.
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{9, 20}));

  rng.PushInt(8);
  rng.PushInt(0);
  rng.PushInt(0);  // the picture
  rng.PushInt(0);  // soldiers
  const PirateCaptureOutcome o = CaptureByPirates(e, teams, rng, true);
  EXPECT_TRUE(o.ShowPicture);
  EXPECT_EQ(o.Team, 9);
  EXPECT_EQ(teams[8].Soldiers, 9600);
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{9, 20, 9, 20, 6, 6}));
}

TEST(CaptureByPirates, TheTeamsCountStaysWithinItsField) {
  ScriptedRandom rng;
  EmpireRecord e;
  e.Coins = kMax;
  PirateTable teams{};
  teams[0].Coins = kMax - 5;
  // Kind 4 is coins. After a loss of 65075262 the empire has 2082408385 left, and ten times that
  // is far beyond 32 bits, so the team's gain has to be bounded before it is stored.
  Capture(rng, 0, 0, 4);
  CaptureByPirates(e, teams, rng, false);
  EXPECT_EQ(teams[0].Coins, kMax);
  EXPECT_EQ(e.Coins, kMax - kMax / 33);
}

TEST(PirateCapture, TheIncomePhaseEndsWithTheCaptureBeforeItsPause) {
  testing::TurnTestGame t;
  t.g.rec.Pirates[2].TeamName = "Thieves' Guild";
  t.Empire().Soldiers = 3300;
  // The capture draws last in the income phase. With one value too few here, the team's 2 would go
  // to the income and the capture would read the wrong draws.
  for (int i = 0; i < 7; ++i) t.rng.PushInt(0);  // the income's own draws
  Capture(t.rng, 2, 0, 0);
  t.Type(" ");
  IncomePhase(t.g);
  const std::string screen = t.Screen();
  EXPECT_NE(screen.find("\nThieves' Guild has captured 100 Soldiers\n-=<Paused>=-"), std::string::npos)
      << screen;
  EXPECT_EQ(t.Empire().Soldiers, 3200);
  EXPECT_EQ(t.g.rec.Pirates[2].Soldiers, 9600);
}

// The raider must be strictly stronger. On its side two soldiers count 1, a jet 1 and a tank 2; on
// the pirates' side twenty soldiers count 1 and five tanks 1, fractions dropped. So 10 / 2 = 5
// against 100 / 20 = 5 fails, and 12 / 2 = 6 wins.
TEST(SettleRaid, AForceEqualToThePiratesStrengthFails) {
  struct Case {
    AttackForce sent;
    int32_t team_soldiers, team_missile_bases, team_tanks;
    bool won;
  };
  const Case cases[] = {
      {{10, 0, 0}, 100, 0, 0, false},  // 5 against 5
      {{12, 0, 0}, 100, 0, 0, true},   // 6 against 5
      {{0, 0, 1}, 0, 0, 10, false},    // 2 against 2
      {{0, 3, 0}, 0, 29, 0, true},     // 3 against 2
      {{0, 0, 0}, 20, 0, 0, false},    // nothing against 1
  };
  for (const Case& c : cases) {
    ScriptedRandom rng;
    EmpireRecord raider;
    PirateTeam team;
    team.Soldiers = c.team_soldiers;
    team.MissileBases = c.team_missile_bases;
    team.Tanks = c.team_tanks;
    EXPECT_EQ(SettleRaid(raider, team, c.sent, rng).Won, c.won)
        << RaidForce(c.sent) << " vs " << PirateStrength(team);
  }
}

TEST(SettleRaid, AWonRaidTakesAShareOfEverythingAndTheTeamLosesIt) {
  ScriptedRandom rng;
  EmpireRecord raider;
  PirateTeam team;
  team.Regions = 100;
  team.Coins = 300;
  team.Agents = 50;
  team.Soldiers = 400;
  team.Jets = 70;
  team.MissileBases = 0;
  team.Tanks = 700;
  raider.Jets = 200;
  // A won raid uses its draws in this order: the raider's losses, the team's losses, the score. A
  // loss is 4 % plus the draw, so the 4 costs 8 % of 200 jets, which is 16. The score is 100 plus
  // its draw.
  for (int v : {0, 4, 0}) rng.PushInt(v);  // the raider loses 4, 8, 4 % of what it sent
  for (int v : {9, 0, 0}) rng.PushInt(v);  // the team loses 13, 4, 4 % of its units
  rng.PushInt(299);                        // the score
  // 200 jets against 700 / 5 + 400 / 20 = 160.
  const RaidOutcome w = SettleRaid(raider, team, {0, 200, 0}, rng);
  ASSERT_TRUE(w.Won);
  EXPECT_EQ(w.Lost.Jets, 16);
  // The raider's share comes from the team's count before its battle losses: 70 / 7 = 10 jets. The
  // team gives up a seventh of the 68 it has after them, which is 9, so gain and loss differ for
  // military units.
  EXPECT_EQ(raider.Jets, 200 - 16 + 70 / 7);
  // An eighth of the regions, fraction dropped: 100 / 8 = 12. They arrive without a kind, which
  // the dialogue asks for afterwards. Regions, coins (a third) and agents (a fifth) suffer no
  // battle losses, so here both sides change by the same amount.
  EXPECT_EQ(raider.UnassignedRegions, 12);
  EXPECT_EQ(raider.Coins, 100);
  EXPECT_EQ(raider.Agents, 10);
  EXPECT_EQ(raider.Soldiers, 400 / 4);
  EXPECT_EQ(raider.Tanks, 100);
  EXPECT_EQ(raider.Score, 399);
  EXPECT_EQ(team.Regions, 88);
  EXPECT_EQ(team.Coins, 200);
  EXPECT_EQ(team.Agents, 40);
  // 13 % of the soldiers, then a quarter of the rest; 4 % of the jets and
  // tanks, then a seventh of the rest.
  EXPECT_EQ(team.Soldiers, (400 - 52) - (400 - 52) / 4);
  EXPECT_EQ(team.Jets, (70 - 2) - (70 - 2) / 7);
  EXPECT_EQ(team.Tanks, (700 - 28) - (700 - 28) / 7);
}

using RaidDialogue = WarDialogue;

TEST_F(RaidDialogue, NothingSentFailsCostsNothingAndUsesTheAttack) {
  PirateTeam& team = g.rec.Pirates[0];
  team.TeamName = "Galactic Imperialists";
  team.Soldiers = 100;
  // The 1 picks the team without an Enter; the three Enters then answer 0 for soldiers, jets and
  // tanks. A force of 0 against 100 / 20 = 5 fails.
  keys.Push("P1\r\r\r");
  RunAttackMenu(g);
  const std::string out = Sent();
  std::string list = "Select Pirate Team\r\n" + Divider(30) + "(1) Galactic Imperialists\r\n";
  for (int n = 2; n <= 9; ++n) list += "(" + std::to_string(n) + ") \r\n";
  EXPECT_EQ(out, AttackMenuShown() + "Pirate Strike\r\n" + list + Divider(30) +
                     "Choice>\r\nGalactic Imperialists\r\n"
                     "How many Soldiers? [MAX=50] 0\r\n"
                     "How many Jets? [MAX=0] 0\r\n"
                     "How many Tanks? [MAX=0] 0\r\n"
                     "\r\nYou could not successfully raid Galactic Imperialists.\r\n");
  EXPECT_TRUE(g.Turn.AttackMade);
  EXPECT_EQ(Me().Soldiers, 50);
  EXPECT_EQ(team.Soldiers, 96);  // 4 % less
  EXPECT_EQ(News(), "Avalon attempted to raid Galactic Imperialists\r\n\r\n");
}

// The list of teams is drawn whatever the caller typed ahead: a team is
// never picked from a list the caller did not see.
TEST_F(RaidDialogue, KeysTypedAheadStillSeeTheWholeList) {
  g.rec.Pirates[0].TeamName = "Galactic Imperialists";
  line->Type("P0Q");
  RunAttackMenu(g);
  std::string list = "Select Pirate Team\r\n" + Divider(30) + "(1) Galactic Imperialists\r\n";
  for (int n = 2; n <= 9; ++n) list += "(" + std::to_string(n) + ") \r\n";
  EXPECT_EQ(Sent(), AttackMenuShown() + "Pirate Strike\r\n" + list + Divider(30) + "Choice>\r\n" +
                        AttackMenuShown() + "No Attack Made\r\n");
  EXPECT_FALSE(g.Turn.AttackMade);
}

TEST_F(RaidDialogue, AWonRaidIsToldAndItsRegionsAssigned) {
  PirateTeam& team = g.rec.Pirates[8];
  team.TeamName = "Sea Wolves";
  team.Regions = 8;
  team.Coins = 3000;
  Me().Soldiers = 100;
  // The 9 picks the team and 100 is the number of soldiers, worth 50 against a team with no units.
  // The spoils are 8 / 8 = 1 region and 3000 / 3 = 1000 coins.
  keys.Push("P9100\r\r\r");
  keys.Push("C1\r");  // the region taken becomes coastal
  for (int v : {4, 0, 0, 0, 0, 0, 0}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("\r\nYou defeated the Sea Wolves but lost 8 Soldiers, 0 Jets, and\r\n"
                     "   0 Tanks.\r\n"
                     "You took 1000 Coins, 1 Regions, 0 Agents, and some military equipment.\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Me().CoastalRegions, 1);
  EXPECT_EQ(Me().Coins, 1000);
  EXPECT_EQ(Me().Score, 100);
  EXPECT_EQ(News(), "Avalon successfully raided Sea Wolves\r\n\r\n");
}

TEST_F(RaidDialogue, TheNewsNamesTheTeamWithoutTheRaidersColours) {
  g.door_settings.AnsiEnabled = true;
  PirateTeam& team = g.rec.Pirates[1];
  team.TeamName = "Viper Gangs";
  team.TeamColour = 13;
  team.Soldiers = 1000;
  keys.Push("P2\r\r\r");
  RunAttackMenu(g);
  // Colour 13 is 8 + 5: bright, sent as 1, and magenta, sent as 35.
  EXPECT_NE(Sent().find("\x1b[1;35mViper Gangs"), std::string::npos);
  EXPECT_EQ(News(), "Avalon attempted to raid Viper Gangs\r\n\r\n");
}

TEST_F(RaidDialogue, NoTeamChosenMakesNoRaid) {
  keys.Push("P0Q");
  RunAttackMenu(g);
  EXPECT_FALSE(g.Turn.AttackMade);
  EXPECT_FALSE(Exists("CTNEWS.TOD"));
}

// A damaged record's negative holding counts as none for the maximum, so
// that the prompt can be answered.
TEST_F(RaidDialogue, ANegativeHoldingIsAMaximumOfNone) {
  PirateTeam& team = g.rec.Pirates[0];
  team.TeamName = "Galactic Imperialists";
  team.Soldiers = 100;
  Me().Soldiers = -5;
  Me().Jets = -1;
  Me().Tanks = std::numeric_limits<int32_t>::min();
  keys.Push("P1\r3\r\r\r");
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Choice>\r\nGalactic Imperialists\r\n"
                     "How many Soldiers? [MAX=0] 0\r\n"
                     "How many Jets? [MAX=0] 3\r\n"  // more than none: asked again
                     "How many Jets? [MAX=0] 0\r\n"
                     "How many Tanks? [MAX=0] 0\r\n"
                     "\r\nYou could not successfully raid Galactic Imperialists.\r\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(g.Turn.AttackMade);
}

}  // namespace
}  // namespace cts::war_test
