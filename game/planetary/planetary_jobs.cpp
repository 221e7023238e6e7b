#include "game/planetary/planetary_jobs.h"

#include <cmath>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"

namespace cts {

void ReportProblems(Game& g, const PlanetaryReport& report) {
  for (const std::string& line : report.Problems) {
    g.door.WriteLine(line);
    LogError(g, line);
  }
}

void ShowStopMessage(Game& g, const PlanetaryStop& stop) {
  if (stop.Message.empty()) return;
  LocalConsole& c = g.platform.console;
  c.Write(stop.Message);
  c.Write("\r\n");
  c.Present();
}

PlanetaryStop RunPlanetaryJob(Game& g) {
  LoadGameFiles(g);
  if (PlanetaryActive(g)) {
    if (PlanetaryStop stop = LaunchDueParties(g)) return stop;
    if (PlanetaryStop stop = CompactParties(g)) return stop;
    for (auto step : {ProcessInbound, SplitOutbound, DistributeNodeList}) {
      const PlanetaryReport report = step(g);
      ReportProblems(g, report);
      if (report.Stop) return report.Stop;
    }
  }
  SaveGameFiles(g);
  return {};
}

PlanetaryStop RunUpdateJob(Game& g) {
  // The broadcast carries GAMEDATA.CT's settings, so they are read first.
  LoadGameFiles(g);
  if (!PlanetaryActive(g)) return {};
  if (int err = BroadcastSettings(g); err != 0) return PlanetaryStop::End(err, "CTS.LOC could not be written");
  return {};
}

PlanetaryStop RunPlanetSetupJob(Game& g) {
  LoadGameFiles(g);
  g.door.WriteLine("Re-Initing Planetary Combat Data Files...");
  if (int err = ResetPlanets(g); err != 0) return PlanetaryStop::End(err, "PLANET.CTS could not be written");
  return {};
}

PlanetaryStop RunPlanetaryMaintenance(Game& g) {
  // Messages from other kingdoms nobody here can read any more go.
  if (Status st = CompactPlanetMessages(g); !st) return PlanetaryStop::End(st.code, st.reason);
  if (!PlanetaryActive(g)) return {};
  if (PlanetaryStop stop = RefreshRecons(g)) return stop;
  if (std::fmod(std::trunc(g.Today), 10.0) == 0.0)
    if (int err = BroadcastSettings(g); err != 0) return PlanetaryStop::End(err, "CTS.LOC could not be written");
  return {};
}

}  // namespace cts
