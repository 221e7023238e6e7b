// Strikes of mass destruction: a nuclear missile, chemical or biological
// weapons bought for one attack on another empire. The rules (price,
// payment, effect) work on the records and the random source; the strike
// screens offer the weapon and show what it did.
#pragma once

#include <cstdint>

namespace cts {

struct Game;
struct EmpireRecord;
class RandomSource;

enum class Weapon { Nuclear, Chemical, Biological };

// The weapon's price from the target's numbers as they stand. A product
// beyond the 32-bit range costs the most a price can be; no price is below 0.
int32_t StrikePrice(Weapon w, const EmpireRecord& target);

// Coins on hand and in the bank together reach the price.
bool CanAffordStrike(const EmpireRecord& striker, int32_t price);
// Pays from the coins on hand first and takes the rest from the bank.
void PayForStrike(EmpireRecord& striker, int32_t price);

struct StrikeOutcome {
  int32_t RegionsDestroyed = 0;  // nuclear and chemical
  int32_t CiviliansKilled = 0;   // millions; chemical and biological
  int32_t SoldiersKilled = 0;    // biological
};

// The weapon's effect on the target and the striker's score, drawing from
// rng in the weapon's order.
StrikeOutcome StrikeEffect(Weapon w, EmpireRecord& striker, EmpireRecord& target,
                           RandomSource& rng);

// The three strikes of the attack menu, made by the current empire.
void NuclearStrike(Game& g);
void ChemicalStrike(Game& g);
void BiologicalStrike(Game& g);

}  // namespace cts
