// Upkeep demands of a turn: the armed forces, the regions, the bank loan,
// payments for popular support and military morale, and the king's taxes.
#pragma once

#include <cstdint>

namespace cts {

struct Game;
struct EmpireRecord;

// The whole upkeep phase for the current empire; passes repeat while the
// player chooses to reconsider.
void DemandUpkeep(Game& g);

// The armed forces' upkeep: units offered on the trading market still cost.
int64_t ArmedForcesUpkeep(const EmpireRecord& e);

}  // namespace cts
