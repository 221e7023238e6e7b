// Entering the game and the daily maintenance. There is no server process:
// whichever caller first enters the game on a new day does the day's
// bookkeeping.
#pragma once

namespace cts {

struct Game;

// Loads the files, finds or founds the caller's empire, sends a dead empire
// away, shows the welcome screen, runs the maintenance when the day has
// changed and renews the caller's turns when a new turn period has begun.
void EnterGame(Game& g);

// The maintenance steps, in their order. Saves nothing itself: the changes
// reach the disk with the next commit of the call, all together.
void RunDailyMaintenance(Game& g);

// Frees the slots of empires that stayed away too long, are dead or have no
// people left.
void RemoveInactiveEmpires(Game& g);

// Gives the current empire a fresh set of turns when its last visit lies in
// an earlier turn period.
void RenewTurns(Game& g);

}  // namespace cts
