// The last phase of every turn: the turn's shortfalls become morale and
// support, the headquarters grow, a civil war may split the empire, troops
// desert, the population moves toward what the land can hold, and the bank
// charges and pays its interest.
#pragma once

#include <cstdint>

namespace cts {

struct Game;
struct EmpireRecord;

void EndOfTurnStatistics(Game& g);

// How many million people the empire's land holds at its support and tax
// rate (before the random part of the growth).
int64_t PopulationCapacity(const EmpireRecord& e);

// The line that tells how the people feel at a popular support of 0..100.
const char* MoodLine(int32_t support);

}  // namespace cts
