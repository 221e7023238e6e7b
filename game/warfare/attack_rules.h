// The rules of a regular attack, apart from its screens: the strengths of
// both sides, the allies' help by treaty, the losses, the capture of regions
// and the crushing of a defender. They work on the records and the random
// source and say what happened; the attack screens show it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/warfare/battle.h"

namespace cts {

struct EmpireRecord;
struct GameRecords;
class RandomSource;

// What an attacker sends into a battle or a raid.
struct AttackForce {
  int32_t Soldiers = 0;
  int32_t Jets = 0;
  int32_t Tanks = 0;
};

// The most soldiers and jets an empire may send: commanders lead 50
// soldiers each, carriers carry 100 jets each.
int32_t SoldiersToSend(const EmpireRecord& e);
int32_t JetsToSend(const EmpireRecord& e);

int32_t AttackStrength(const EmpireRecord& attacker, const AttackForce& sent);
// Every unit of the defender defends.
int32_t DefenceStrength(const EmpireRecord& defender);

// The percentages of an ally's soldiers and tanks that a treaty code sends.
struct AllyShare {
  int32_t Soldiers = 0;
  int32_t Tanks = 0;
};
AllyShare AllyShareOf(int16_t relation);

// What the allies of an empire send to its defence.
struct AlliedHelp {
  std::array<AttackForce, 25> ByLetter{};  // soldiers and tanks of each ally
  int64_t Soldiers = 0;
  int64_t Tanks = 0;
  int32_t Strength = 0;  // added to the defence, without a morale factor
};
AlliedHelp AlliedHelpFor(const GameRecords& rec, char defender);

// What an ally lost defending.
struct AllyLoss {
  char Letter = 0;
  int32_t Soldiers = 0;
  int32_t Tanks = 0;
};

struct AttackOutcome {
  bool Won = false;
  AttackForce AttackerLost;
  int32_t DefenderSoldiersLost = 0;
  int32_t DefenderMissileBasesLost = 0;
  int32_t DefenderTanksLost = 0;
  int32_t RegionsTaken = 0;
  bool Crushed = false;  // the battle took the defender's last region
  bool ShowPicture = false;  // the won or lost picture comes up this time
  std::vector<AllyLoss> Allies;  // every ally bound closer than trade
};

// Takes up to n regions of the seven kinds away from the defender, one at a
// time, each of a kind drawn by Random(7) in "CRADIUM" order (a kind it has
// none of is drawn again). Stops early when the defender holds none of the
// seven kinds (and after a thousand fruitless draws in a row takes the first
// kind that has one); returns how many were taken.
int32_t CaptureRegions(EmpireRecord& defender, int32_t n, RandomSource& rng);

// Everything a battle's result does to the records: both sides' losses,
// then the victory (the defender's morale and headquarters, the capture,
// crushing with the remains of its military, the attacker's score and
// unassigned regions) or the attacker's lost morale, then the losses of the
// allies that sent help. Draws from rng in that order; with pictures on
// (the caller has ANSI graphics) one draw in ten, after the capture of a
// victory or before the morale of a defeat, brings up the picture.
AttackOutcome SettleBattle(GameRecords& rec, char attacker, char defender,
                           const AttackForce& sent, const AlliedHelp& help,
                           const BattleResult& battle, RandomSource& rng, bool pictures);

}  // namespace cts
