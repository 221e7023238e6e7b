/*
 * Fights two strengths against each other in repeated exchanges and gives the winner and the share
 * each side lost. ResolveBattle holds the loop; FightBattle wraps it with a fresh seed and a
 * display, and FightBattleQuietly with other rules and no output. The records are not touched:
 * callers apply the shares to their own units.
 */
#include "game/warfare/battle.h"

#include <array>
#include <cmath>
#include <string>

#include "game/context.h"

namespace cts {

namespace {

// One hit: a side loses a hundredth of its strength and one point more.
int64_t Hit(int64_t strength) {
  // The extra point keeps small strengths moving: 100 falls to 98, and 1 falls to 0.
  return static_cast<int64_t>(std::trunc(static_cast<double>(strength) * 0.99 - 1));
}

// The share of a side's strength lost, from where it ended and two small
// draws that blur the count; a side that came with nothing loses it all.
double LossShare(RandomSource& rng, int64_t end, int32_t start) {
  // Both draws are made before the early return, so an empty side uses as many random numbers as
  // any other. Ending at 800 of 1000 with draws of 0.02 and 0.00 gives 1 - (0.8 + 0.00 - 0.02) =
  // 0.22.
  const double r1 = rng.Random(3) / 100.0;
  const double r2 = rng.Random(3) / 100.0;
  if (start <= 0) return 1;
  const double loss = 1 - (static_cast<double>(end) / start + r2 - r1);
  if (loss > 1) return 1;
  if (loss < 0) return 0;
  return loss;
}

struct SpinnerFrame {
  char Ch;
  uint8_t Colour;
};
constexpr std::array<SpinnerFrame, 4> kSpinner = {
    {{'/', 4}, {'\xC4', 12}, {'\\', 14}, {'\xB3', 15}}};

}  // namespace

BattleResult ResolveBattle(RandomSource& rng, int32_t attack, int32_t defence,
                           double attacker_break, double defender_break, BattleRules rules,
                           const BattleRoundSeen& on_round) {
  const double attack_floor = attack * attacker_break;
  const double defence_floor = defence * defender_break;
  int64_t a = attack;
  int64_t d = defence;
  for (;;) {
    if (static_cast<double>(a) <= attack_floor) break;
    if (static_cast<double>(d) <= defence_floor) break;
    // A side's chance to hit is about its part of the combined strength, so equal sides each start
    // near one half.
    const bool defender_hit =
        static_cast<double>(a) > static_cast<double>(a + d) * rng.RandomReal() ||
        (rules.LuckyHits && rng.RandomReal() < 0.05);
    if (defender_hit) d = Hit(d);
    // The defender answers with the strength it has left after this exchange's hit, and both sides
    // can be hit in one exchange.
    const bool attacker_hit =
        static_cast<double>(d) > static_cast<double>(a + d) * rng.RandomReal() ||
        (rules.LuckyHits && rng.RandomReal() < 0.05);
    if (attacker_hit) a = Hit(a);
    if (a < 0) a = 0;
    if (d < 0) d = 0;
    if (on_round) on_round(defender_hit, attacker_hit);
  }
  BattleResult r;
  // If both sides reach their break level in the same exchange, the attacker has not stayed above
  // its own and loses under the default rules.
  r.AttackerWon = rules.WinAtBreakLevel ? static_cast<double>(a) >= attack_floor
                                        : static_cast<double>(a) > attack_floor;
  r.AttackerLoss = LossShare(rng, a, attack);
  r.DefenderLoss = LossShare(rng, d, defence);
  return r;
}

BattleResult FightBattle(Game& g, int32_t attack, int32_t defence, double attacker_break,
                         double defender_break) {
  Door& d = g.door;
  g.Rng().Reseed(SeedFromClock(g.GetClock()));
  d.NewLine();
  d.Write("And the battle begins");
  size_t frame = 0;
  const bool spinner = g.door_settings.SpecialEffects;
  const BattleResult r = ResolveBattle(
      g.Rng(), attack, defence, attacker_break, defender_break, BattleRules{},
      [&](bool defender_hit, bool attacker_hit) {
        std::string s;
        if (spinner) {
          s += d.ColourCode(kSpinner[frame].Colour);
          s += kSpinner[frame].Ch;
          // The backspace puts the cursor back on the spinner, so the next dot or frame overwrites
          // it.
          s += '\b';
          frame = (frame + 1) % kSpinner.size();
        }
        if (defender_hit) s += d.ColourCode(1) + ".";
        if (attacker_hit) s += d.ColourCode(4) + ".";
        if (!s.empty()) d.Write(s);
      });
  d.NewLine();
  return r;
}

BattleResult FightBattleQuietly(RandomSource& rng, int32_t attack, int32_t defence,
                                double attacker_break, double defender_break) {
  return ResolveBattle(rng, attack, defence, attacker_break, defender_break,
                       BattleRules{.LuckyHits = false, .WinAtBreakLevel = true});
}

}  // namespace cts
