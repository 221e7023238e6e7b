// The nine pirate teams as opponents: a team may capture a share of one of
// an empire's holdings during its income, and a player may raid a team from
// the attack menu. The rules work on the records and the random source; the
// screens show the outcome.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/warfare/attack_rules.h"

namespace cts {

struct Game;
struct EmpireRecord;
struct PirateTeam;
class RandomSource;

// --- captures during the income ---

// The holdings a pirate team can capture, by the draw Random(6).
enum class PirateLoot { Soldiers, Jets, MissileBases, Tanks, Coins, Agents };

struct PirateCaptureOutcome {
  int Team = 0;              // 1 .. 9
  bool Attempted = false;    // the three-in-twenty chance came up
  bool ShowPicture = false;  // with pictures on, one time in six
  PirateLoot Kind = PirateLoot::Soldiers;
  int32_t Taken = 0;  // a thirty-third of the holding; 0 when nothing was taken
};

// Draws a team, the chance, the picture (only with pictures on) and the
// kind; takes the share and lets the team grow by what the empire has left
// times the kind's factor.
PirateCaptureOutcome CaptureByPirates(EmpireRecord& e, std::array<PirateTeam, 9>& teams,
                                      RandomSource& rng, bool pictures);

// The capture check of the current empire's income, with its line.
void PirateCapture(Game& g);

// --- raids from the attack menu ---

int64_t RaidForce(const AttackForce& sent);
int64_t PirateStrength(const PirateTeam& team);

struct RaidOutcome {
  bool Won = false;
  AttackForce Lost;  // the raider's losses
  // What a won raid takes, from the team's counts before its losses.
  int32_t Coins = 0;
  int32_t Regions = 0;
  int32_t Agents = 0;
  int32_t Soldiers = 0;
  int32_t Jets = 0;
  int32_t MissileBases = 0;
  int32_t Tanks = 0;
  int32_t Score = 0;
};

// Everything a raid does to the raider and the team, after the forces are
// committed: a force above the team's strength wins.
RaidOutcome SettleRaid(EmpireRecord& raider, PirateTeam& team, const AttackForce& sent,
                       RandomSource& rng);

// The team's name in its colour, as the caller's terminal shows it.
std::string PirateTeamName(Game& g, const PirateTeam& team);

// The raid of the attack menu; sets the turn's attack once forces are sent.
void PirateRaid(Game& g);

}  // namespace cts
