// The sysop's planetary jobs (PLANETARY, UPDATE, P_SETUP) and the planetary
// step of the daily maintenance. Each tells the sysop what it could not do
// and gives back what stops the run; the session ends the program.
#pragma once

#include <string_view>

#include "game/planetary/planet_config.h"

namespace cts {

struct Game;

// Each problem line on the sysop's screen and in ERRORS.LOG.
void ReportProblems(Game& g, const PlanetaryReport& report);
// A stop's message on the local screen.
void ShowStopMessage(Game& g, const PlanetaryStatus& stop);

// The exit code of a job that found a caller playing: nothing was changed,
// and the job can simply be run again later.
inline constexpr int kExitGameInUse = 4;

// Each job first takes the node lock INUSE.FLG under the job's name, as a
// caller's run does; while another program's lock is less than an hour old
// (a caller playing) it changes nothing at all and stops with a refusal
// (kExitGameInUse): received packets and CTS.LOC wait for the next run.
// The lock goes when the program ends.
PlanetaryStatus HoldTheGameForJob(Game& g, std::string_view job);

// The mail event's run: the record files, the received packets, the packet
// files for the queue, kingdom 1's node list, the record files saved.
PlanetaryStatus RunPlanetaryJob(Game& g);
// Kingdom 1 broadcasts the planet's settings.
PlanetaryStatus RunUpdateJob(Game& g);
// Recreates PLANET.CTS.
PlanetaryStatus RunPlanetSetupJob(Game& g);

// Recons refreshed, and on every tenth day the settings broadcast.
PlanetaryStatus RunPlanetaryMaintenance(Game& g);

}  // namespace cts
