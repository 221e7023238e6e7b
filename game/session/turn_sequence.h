// "Play Game": what happened since the last visit, then the turns.
#pragma once

namespace cts {

struct Game;

// Shows what happened since the last visit, then runs turns until none are
// left, the caller stops, the time is up or the empire has no land.
void PlayTurns(Game& g);

// The income phase of a turn: the income, then a pirate team's capture, then
// a pause.
void IncomePhase(Game& g);

// Gives the spending menu its way to the system menu.
void InstallFeatureScreens(Game& g);

// The current empire may take a turn (or the unlimited-turns switch is on).
bool TurnsAvailable(Game& g);

// No turn of this turn period has been used yet.
bool FirstVisitOfPeriod(Game& g);

}  // namespace cts
