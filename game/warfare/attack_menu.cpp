/*
 * Offers one turn's attacks and carries the regular attack on another empire from choice of target
 * to result. Control stays in the menu loop until the player quits or g.Turn.AttackMade is set. A
 * regular attack takes its strengths and allied help from attack_rules, its outcome from
 * FightBattle, and its changes to the records from SettleBattle. News and reports are then written
 * and the action committed, and the losses are told last.
 */
#include "game/warfare/attack_menu.h"

#include <string>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/rules/economy_math.h"
#include "game/economy/regions.h"
#include "game/screens/status.h"
#include "game/warfare/attack_rules.h"
#include "game/warfare/battle.h"
#include "game/warfare/pirates.h"
#include "game/warfare/strikes.h"
#include "game/warfare/warfare_text.h"

namespace cts {

namespace {

struct AttackMenuRow {
  char Key;
  const char* Label;
};
// The drawing loop takes its rows from here, but the accepted keys and the actions stand apart in
// RunAttackMenu, so a new row needs changes there too.
constexpr AttackMenuRow kRows[] = {
    {'R', "Regular Attack"}, {'N', "Nuclear Attack"}, {'C', "Chemical Attack"},
    {'B', "Biological Attack"}, {'P', "Attack Pirates"}, {'Q', "Quit"},
};

void DrawAttackMenu(Door& d) {
  d.SetColour(14);
  d.WriteLine("Attack Menu");
  d.WriteDivider(25, 6);
  for (const AttackMenuRow& row : kRows) {
    d.SetColour(6);
    d.Write("(");
    d.SetColour(15);
    d.Write(row.Key);
    d.SetColour(6);
    d.Write(") ");
    d.SetColour(7);
    d.WriteLine(row.Label);
  }
  d.WriteDivider(25, 6);
  d.SetColour(15);
  d.Write("Choice> ");
}

// The report of a battle to its defender: the attacker's name stands out.
std::string BattleReport(const std::string& attacker, const char* what) {
  // The name is set in colour 11 and the text after it in 7, so whatever follows the report
  // continues in the ordinary colour.
  return TextColour(11) + attacker + TextColour(7) + what;
}

std::string AllyReport(int32_t soldiers, int32_t tanks, const std::string& defender,
                       const std::string& attacker) {
  const std::string hi = TextColour(11);
  const std::string lo = TextColour(7);
  return "You lost " + hi + std::to_string(soldiers) + lo + " Soldiers and " + hi +
         std::to_string(tanks) + lo + " Tanks defending " + hi + defender + lo + " from " + hi +
         attacker + lo;
}

}  // namespace

void RunAttackMenu(Game& g) {
  Door& d = g.door;
  // A flag left true would end the menu even after the player backed out of a target choice.
  g.Turn.AttackMade = false;
  for (;;) {
    DrawAttackMenu(d);
    // Each letter here needs its own case below; one without a case would fall to the default
    // branch and leave the menu as Quit does.
    const char choice = d.GetChoice("BCNPQR", 'Q');
    d.SetColour(15);
    switch (choice) {
      case 'R':
        d.WriteLine("Normal");
        d.SetColour(7);
        RegularAttack(g);
        break;
      case 'N':
        d.WriteLine("Nuclear Raid");
        d.SetColour(7);
        NuclearStrike(g);
        break;
      case 'C':
        d.WriteLine("Chemical Bombing");
        d.SetColour(7);
        ChemicalStrike(g);
        break;
      case 'B':
        d.WriteLine("BioWarfare");
        d.SetColour(7);
        BiologicalStrike(g);
        break;
      case 'P':
        d.WriteLine("Pirate Strike");
        d.SetColour(7);
        PirateRaid(g);
        break;
      default:
        d.WriteLine("No Attack Made");
        d.SetColour(7);
        return;
    }
    d.SetColour(7);
    // A choice that was backed out of leaves the flag false, so the menu is drawn again and the
    // turn's attack is not used up.
    if (g.Turn.AttackMade) return;
  }
}

void RegularAttack(Game& g) {
  Door& d = g.door;
  d.NewLine();
  // A carriage return means no target was chosen; nothing has been changed yet, so the menu can
  // simply repeat.
  const char target = ChooseTarget(g, true, 'N');
  if (target == '\r') return;
  EmpireRecord& e = g.CurrentEmpire();
  EmpireRecord& enemy = g.rec.Empire(target);

  d.WriteLine("You have " + d.HighlightNumber(e.Soldiers) + " soldiers, " +
              d.HighlightNumber(e.Commanders) + " Commanders, " + d.HighlightNumber(e.Jets) +
              " Jets, " + d.HighlightNumber(e.MissileBases) + " Missile Bases, ");
  d.WriteLine(d.HighlightNumber(e.Tanks) + " Tanks, and " + d.HighlightNumber(e.Carriers) +
              " Carriers.");

  AttackForce sent;
  // Soldiers are limited by commanders and jets by carriers, while tanks need no leader or carrier
  // and are limited just by the number owned.
  const int32_t max_soldiers = SoldiersToSend(e);
  sent.Soldiers = ReadForceToSend(d, "Send how many Soldiers? ", max_soldiers, max_soldiers);
  const int32_t max_jets = JetsToSend(e);
  sent.Jets = ReadForceToSend(d, "Send how many Jets? ", max_jets, max_jets);
  sent.Tanks = ReadForceToSend(d, "Send how many Tanks? ", e.Tanks, e.Tanks);

  const int32_t attack = AttackStrength(e, sent);
  // The same help object feeds the defence total here and SettleBattle later, so each ally's
  // losses are worked out from exactly what it sent.
  const AlliedHelp help = AlliedHelpFor(g.rec, target);
  // The sum is made in 64 bits and then clamped, because two large 32-bit strengths could overflow
  // if added directly.
  const int32_t defence = ClampToInt32(static_cast<int64_t>(DefenceStrength(enemy)) + help.Strength);
  if (help.Soldiers + help.Tanks > 0) {
    d.WriteLine("His allies send " + d.HighlightNumber(ClampToInt32(help.Soldiers)) +
                " Soldiers and " + d.HighlightNumber(ClampToInt32(help.Tanks)) + " Tanks.");
  }

  // From here the attack counts as the turn's one attack, whether it is won or lost.
  g.Turn.AttackMade = true;
  // Both sides break at 0.8 of their starting strength: an attack of 14000 gives way once it is
  // down to 11200.
  const BattleResult battle = FightBattle(g, attack, defence, 0.8, 0.8);
  d.ShowRawFile(g.File(battle.AttackerWon ? "WINATTAC.ANS" : "LOSATTAC.ANS"));
  const bool ansi = g.door_settings.AnsiEnabled;
  // The two strengths settle who wins and the share lost; this call turns those shares into units
  // and regions. Passing ansi means no picture is drawn for, and no random number spent on it,
  // when the caller has no ANSI graphics.
  const AttackOutcome o =
      SettleBattle(g.rec, g.CurrentLetter, target, sent, help, battle, g.Rng(), ansi);

  // The battle, its news and the reports it sends are on disk, with the turn
  // so far counted as played, before the caller sees any of it.
  const auto enemy_id = static_cast<int16_t>(enemy.EmpireId);
  // Crushed is tested first because a crushing is also a win. It makes news but sends the defender
  // no report.
  if (o.Won && o.Crushed) {
    AddNews(g, e.EmpireName + " has crushed the puny empire of " + enemy.EmpireName);
  } else if (o.Won) {
    AddNews(g, e.EmpireName + " defeated the defenses of " + enemy.EmpireName);
    AddReport(g, BattleReport(e.EmpireName, " attacked and defeated you."), enemy_id);
  } else {
    AddNews(g, e.EmpireName + " attempted to overcome " + enemy.EmpireName + " unsuccessfully");
    AddReport(g, BattleReport(e.EmpireName, " attacked you but lost."), enemy_id);
  }
  // An ally is told even when its losses are zero, since the list follows the treaties and not the
  // casualties.
  for (const AllyLoss& ally : o.Allies) {
    AddReport(g, AllyReport(ally.Soldiers, ally.Tanks, enemy.EmpireName, e.EmpireName),
              static_cast<int16_t>(g.rec.Empire(ally.Letter).EmpireId));
  }
  CommitAction(g);

  d.NewLine();
  d.SetColour(7);
  d.Write("You ");
  d.SetColour(4);
  d.Write("lost ");
  d.SetColour(7);
  d.WriteLine(d.HighlightNumber(o.AttackerLost.Soldiers) + " Soldiers, " +
              d.HighlightNumber(o.AttackerLost.Jets) + " Jets, and " +
              d.HighlightNumber(o.AttackerLost.Tanks) + " Tanks.");
  d.NewLine();
  d.Write("You also ");
  d.SetColour(2);
  d.Write("destroyed ");
  d.SetColour(7);
  d.WriteLine(d.HighlightNumber(o.DefenderSoldiersLost) + " Soldiers, " +
              d.HighlightNumber(o.DefenderMissileBasesLost) + " Missile Bases, and " +
              d.HighlightNumber(o.DefenderTanksLost) + " Tanks.");
  d.NewLine();

  if (o.Won) {
    if (o.Crushed) {
      // SettleBattle leaves ShowPicture false for a crushing, so this picture depends on ANSI
      // graphics alone and comes up each time.
      if (ansi) d.ShowRawFile(g.File("CTCRUSH.DSP"));
      d.WriteLine("You have crushed the enemy completely!  You captured all " +
                  d.HighlightNumber(o.RegionsTaken) + " Regions!");
      d.WriteLine("You also get all the remains of his military...");
    } else {
      if (o.ShowPicture) d.ShowRawFile(g.File("CTWIN.DSP"));
      d.WriteLine("You won the battle!  You captured " + d.HighlightNumber(o.RegionsTaken) +
                  " Regions!");
    }
    d.NewLine();
    // The captured regions were added to UnassignedRegions and committed above. If the visit ends
    // before they are assigned, BeforeTheTurns offers them again at the next one.
    AssignNewRegions(g);
  } else {
    if (o.ShowPicture) d.ShowRawFile(g.File("CTLOSE.DSP"));
    d.WriteLine("You lost the battle!");
  }

  d.SetColour(7);
}

}  // namespace cts
