// The STATUS job: one screen for the sysop with what the first questions
// about mail that does not arrive need: who holds the game, what waits in
// CTS.LOC for each kingdom, the files handed over and taken last, the age
// of each kingdom's recon, what was put aside in CTSBAD and the last lines
// of ERRORS.LOG. It only reads.
#pragma once

#include <string>
#include <vector>

#include "game/context.h"

namespace cts {

// The screen's lines.
std::vector<std::string> StatusLines(Game& g);
// The entry the command dispatch calls for the word STATUS.
void RunStatus(Game& g);

}  // namespace cts
