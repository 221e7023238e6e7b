// The sysop's planetary jobs (PLANETARY, UPDATE, P_SETUP) and the planetary
// step of the daily maintenance. Each tells the sysop what it could not do
// and gives back what stops the run; the session ends the program.
#pragma once

#include "game/planetary/packets.h"

namespace cts {

struct Game;

// Each problem line on the sysop's screen and in ERRORS.LOG.
void ReportProblems(Game& g, const PlanetaryReport& report);
// A stop's message on the local screen.
void ShowStopMessage(Game& g, const PlanetaryStop& stop);

// The mail event's run: the record files, the received packets, the packet
// files for the queue, kingdom 1's node list, the record files saved.
PlanetaryStop RunPlanetaryJob(Game& g);
// Kingdom 1 broadcasts the planet's settings.
PlanetaryStop RunUpdateJob(Game& g);
// Recreates PLANET.CTS.
PlanetaryStop RunPlanetSetupJob(Game& g);

// Recons refreshed, and on every tenth day the settings broadcast.
PlanetaryStop RunPlanetaryMaintenance(Game& g);

}  // namespace cts
