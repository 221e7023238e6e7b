/*
 * Turns forces, morale and treaties into battle strengths, and a battle's result into changes to
 * the records. Before the battle, AttackStrength, DefenceStrength and AlliedHelpFor read the
 * records without changing them. Afterwards SettleBattle takes the losses, moves regions through
 * CaptureRegions, adjusts morale and score, and charges the allies. It needs the same sent force
 * and allied help that went into the battle. The random draws come from the caller's source, so
 * their order is part of the result.
 */
#include "game/warfare/attack_rules.h"

#include <algorithm>
#include <cmath>

#include "game/records/records.h"
#include "game/rules/economy_math.h"
#include "platform/random.h"

namespace cts {

namespace {

// The morale factor of a side's strength.
double MoraleFactor(const EmpireRecord& e) { return e.Morale / 2 + 50; }

// Headquarters make each tank count for more: 1.75 with none, 2.0 at 50 and 2.25 at 100.
double TankWeight(const EmpireRecord& e) { return 1.75 + e.Headquarters / 200.0; }

// trunc(count x share), a count lost in battle.
int32_t Lost(int64_t count, double share) {
  return TruncToInt32(static_cast<double>(count) * share);
}

// The seven kinds a battle takes regions from, in "CRADIUM" order.
constexpr std::array<int32_t EmpireRecord::*, 7> kCapturedKinds = {
    &EmpireRecord::CoastalRegions,    &EmpireRecord::RiverRegions,
    &EmpireRecord::AgriculturalRegions, &EmpireRecord::DesertRegions,
    &EmpireRecord::IndustrialRegions, &EmpireRecord::UrbanRegions,
    &EmpireRecord::MountainRegions};

// CaptureRegions relies on this before each region it takes: once it is true, the fallback search
// there is bound to find a kind to take from.
bool HoldsAnyKind(const EmpireRecord& e) {
  return std::any_of(kCapturedKinds.begin(), kCapturedKinds.end(),
                     [&](auto kind) { return e.*kind > 0; });
}

// Morale after a lost battle or a lost defence: 5 to 9 points less, never
// below 5.
void DropMorale(EmpireRecord& e, RandomSource& rng) {
  AddClamped(e.Morale, -(5 + static_cast<int64_t>(rng.Random(5))));
  // A morale of 7 that drops by 9 would come to -2 and is raised back to 5.
  if (e.Morale < 5) e.Morale = 5;
}

}  // namespace

int32_t SoldiersToSend(const EmpireRecord& e) {
  // With 800 soldiers and 10 commanders, 500 may go. The product is made in 64 bits so that a
  // large number of commanders cannot overflow it.
  return ClampToInt32(std::min<int64_t>(e.Soldiers, static_cast<int64_t>(e.Commanders) * 50));
}

int32_t JetsToSend(const EmpireRecord& e) {
  return ClampToInt32(std::min<int64_t>(e.Jets, static_cast<int64_t>(e.Carriers) * 100));
}

int32_t AttackStrength(const EmpireRecord& attacker, const AttackForce& sent) {
  // For example, 100 soldiers, 50 jets and 20 tanks with headquarters at 50 and morale at 100 give
  // (50 + 50 + 40) x 100 = 14000.
  return TruncToInt32((sent.Soldiers * 0.5 + sent.Jets * 1.0 + sent.Tanks * TankWeight(attacker)) *
                      MoraleFactor(attacker));
}

int32_t DefenceStrength(const EmpireRecord& defender) {
  // Missile bases take the place that jets have in an attack; the defender's jets add nothing.
  // Soldiers count in full, with no limit by commanders.
  return TruncToInt32((defender.Soldiers * 0.5 + defender.MissileBases * 1.0 +
                       defender.Tanks * TankWeight(defender)) *
                      MoraleFactor(defender));
}

AllyShare AllyShareOf(int16_t relation) {
  switch (relation) {
    case RelationDefenseAgreement: return {10, 10};
    case RelationProtectiveAlliance: return {20, 20};
    case RelationSoldierAlliance: return {40, 0};
    case RelationTankDefensePlan: return {0, 40};
    case RelationFullDefenseAlliance: return {40, 40};
    // Any other code, a trade agreement among them, sends no help.
    default: return {0, 0};
  }
}

AlliedHelp AlliedHelpFor(const GameRecords& rec, char defender) {
  AlliedHelp help;
  const EmpireRecord& d = rec.Empire(defender);
  for (int i = 0; i < kEmpireCount; ++i) {
    const auto at = static_cast<size_t>(i);
    // The defender's own relation row decides who helps. An empire without a defence treaty gets a
    // share of zero and so adds nothing, which lets the loop run without a special case.
    const AllyShare share = AllyShareOf(d.Relation[at]);
    const EmpireRecord& ally = rec.Empires[at];
    AttackForce& sent = help.ByLetter[at];
    sent.Soldiers = PercentOf(ally.Soldiers, share.Soldiers);
    sent.Tanks = PercentOf(ally.Tanks, share.Tanks);
    help.Soldiers += sent.Soldiers;
    help.Tanks += sent.Tanks;
  }
  // Allied tanks count a flat 2 whatever the ally's headquarters: 1000 soldiers and 100 tanks add
  // 500 + 200 = 700. The ally's records stay untouched until SettleBattle takes its losses.
  help.Strength = TruncToInt32(static_cast<double>(help.Soldiers) * 0.5 +
                               static_cast<double>(help.Tanks) * 2);
  return help;
}

int32_t CaptureRegions(EmpireRecord& defender, int32_t n, RandomSource& rng) {
  // A generator that keeps drawing kinds the defender has none of (as a
  // scripted one can) must not hold the game: after this many draws in a
  // row the first kind that still has a region gives it.
  constexpr int kDrawsPerRegion = 1000;
  int32_t taken = 0;
  int misses = 0;
  while (taken < n && HoldsAnyKind(defender)) {
    int32_t* count = &(defender.*kCapturedKinds[static_cast<size_t>(rng.Random(7))]);
    // Misses are counted just for empty kinds, because the second test runs only when the first
    // holds. The first 999 in a row draw again; the thousandth falls through to the search below.
    if (*count <= 0 && ++misses < kDrawsPerRegion) continue;
    if (*count <= 0) {
      for (auto kind : kCapturedKinds) {
        if (defender.*kind > 0) {
          count = &(defender.*kind);
          break;
        }
      }
    }
    --*count;
    ++taken;
    // The limit applies to each region separately, so a long capture cannot use it up.
    misses = 0;
  }
  return taken;
}

AttackOutcome SettleBattle(GameRecords& rec, char attacker_letter, char defender_letter,
                           const AttackForce& sent, const AlliedHelp& help,
                           const BattleResult& battle, RandomSource& rng, bool pictures) {
  EmpireRecord& attacker = rec.Empire(attacker_letter);
  EmpireRecord& defender = rec.Empire(defender_letter);
  AttackOutcome o;
  o.Won = battle.AttackerWon;

  o.AttackerLost = {Lost(sent.Soldiers, battle.AttackerLoss), Lost(sent.Jets, battle.AttackerLoss),
                    Lost(sent.Tanks, battle.AttackerLoss)};
  // The defender's losses are worked out from its full counts, before any of them is reduced. Its
  // jets take no part in the defence and lose nothing.
  o.DefenderSoldiersLost = Lost(defender.Soldiers, battle.DefenderLoss);
  o.DefenderMissileBasesLost = Lost(defender.MissileBases, battle.DefenderLoss);
  o.DefenderTanksLost = Lost(defender.Tanks, battle.DefenderLoss);
  AddClamped(attacker.Soldiers, -static_cast<int64_t>(o.AttackerLost.Soldiers));
  AddClamped(attacker.Jets, -static_cast<int64_t>(o.AttackerLost.Jets));
  AddClamped(attacker.Tanks, -static_cast<int64_t>(o.AttackerLost.Tanks));
  AddClamped(defender.Soldiers, -static_cast<int64_t>(o.DefenderSoldiersLost));
  AddClamped(defender.Tanks, -static_cast<int64_t>(o.DefenderTanksLost));
  AddClamped(defender.MissileBases, -static_cast<int64_t>(o.DefenderMissileBasesLost));

  if (o.Won) {
    DropMorale(defender, rng);
    AddClamped(defender.Headquarters, -(5 + static_cast<int64_t>(rng.Random(3))));
    if (defender.Headquarters < 0) defender.Headquarters = 0;
    const int32_t before = TotalRegions(defender);
    // A tenth of the regions, rounded down but at least one: 57 regions give up 5, and 9 give up
    // 1. Without the minimum, an empire with fewer than ten regions could never be crushed.
    const int32_t n = std::max(1, TruncToInt32(before * 0.1));
    o.RegionsTaken = CaptureRegions(defender, n, rng);
    // An empire crushed earlier the same day has nothing left to give and
    // is not crushed (nor robbed of its military) again.
    o.Crushed = before > 0 && TotalRegions(defender) <= 0;
    if (o.Crushed) {
      // The battle losses have already been taken off, so the attacker gains what survived the
      // fighting.
      AddClamped(attacker.Soldiers, defender.Soldiers);
      AddClamped(attacker.Jets, defender.Jets);
      AddClamped(attacker.MissileBases, defender.MissileBases);
      AddClamped(attacker.Tanks, defender.Tanks);
      AddClamped(attacker.Commanders, defender.Commanders);
      AddClamped(attacker.Carriers, defender.Carriers);
      AddClamped(attacker.Score, 192 * static_cast<int64_t>(o.RegionsTaken));
    } else {
      o.ShowPicture = pictures && rng.Random(10) == 0;
    }
    AddClamped(attacker.UnassignedRegions, o.RegionsTaken);
    // This comes on top of the bonus for a crushing, so a region taken then is worth 192 + 82 =
    // 274 points.
    AddClamped(attacker.Score, 82 * static_cast<int64_t>(o.RegionsTaken));
  } else {
    o.ShowPicture = pictures && rng.Random(10) == 0;
    DropMorale(attacker, rng);
  }

  for (int i = 0; i < kEmpireCount; ++i) {
    const auto at = static_cast<size_t>(i);
    // The test relies on the numeric order of the relation codes: those above the trade agreement
    // are the closer treaties.
    if (defender.Relation[at] <= RelationTradeAgreement) continue;
    // Allies lose at the defender's rate whoever wins. One that sent 200 soldiers into a defence
    // with a loss share of 0.1 loses 20.
    AllyLoss lost{IndexLetter(i), Lost(help.ByLetter[at].Soldiers, battle.DefenderLoss),
                  Lost(help.ByLetter[at].Tanks, battle.DefenderLoss)};
    EmpireRecord& ally = rec.Empires[at];
    AddClamped(ally.Soldiers, -static_cast<int64_t>(lost.Soldiers));
    AddClamped(ally.Tanks, -static_cast<int64_t>(lost.Tanks));
    o.Allies.push_back(lost);
  }
  return o;
}

}  // namespace cts
