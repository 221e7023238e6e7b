// The battle between two strengths: many small exchanges until one side has
// lost its break share. One rule serves the battle a caller watches and the
// quiet one fought with no caller on the line.
#pragma once

#include <cstdint>
#include <functional>

namespace cts {

struct Game;
class RandomSource;

struct BattleResult {
  bool AttackerWon = false;
  double AttackerLoss = 0;  // share of the attacker's force lost, 0 .. 1
  double DefenderLoss = 0;  // share of the defender's force lost, 0 .. 1
};

// How the exchanges are judged.
struct BattleRules {
  // A side that fails the strength test is still hit one time in twenty.
  bool LuckyHits = true;
  // The attacker wins when it ends at its break level (not only above it).
  bool WinAtBreakLevel = false;
};

// One exchange: whether the defender and the attacker were hit.
using BattleRoundSeen = std::function<void(bool defender_hit, bool attacker_hit)>;

// The exchanges themselves, drawing from rng in a fixed order: per exchange
// the defender's test (and its lucky draw when the test fails), then the
// attacker's; afterwards two draws for each side's loss. on_round, when
// given, hears every exchange.
BattleResult ResolveBattle(RandomSource& rng, int32_t attack, int32_t defence,
                           double attacker_break, double defender_break, BattleRules rules,
                           const BattleRoundSeen& on_round = {});

// The battle the caller watches: the generator is seeded afresh from the
// clock, "And the battle begins" and a dot for every hit (with a spinner
// under special effects).
BattleResult FightBattle(Game& g, int32_t attack, int32_t defence, double attacker_break,
                         double defender_break);

// The battle with no caller on the line: the same generator as it stands,
// nothing written, no lucky hits, and the attacker wins at its break level.
BattleResult FightBattleQuietly(RandomSource& rng, int32_t attack, int32_t defence,
                                double attacker_break, double defender_break);

}  // namespace cts
