// The RESET job: erases the game's record files and pending-action files,
// writes fresh EMPIRES.CT, GAMEDATA.CT and PIRATES.CT and asks the sysop for
// the start date and the game settings. Runs on the local console before any
// game file is loaded.
#pragma once

#include <array>

#include "game/context.h"

namespace cts {

// Erased by a reset, in this order.
extern const std::array<const char*, 9> kResetEraseList;

// The whole reset; returns normally (the caller ends the program). Answering
// No to the first question changes nothing.
void ResetGame(Game& g);
// The entry the command dispatch calls for the word RESET.
inline void RunReset(Game& g) { ResetGame(g); }

}  // namespace cts
