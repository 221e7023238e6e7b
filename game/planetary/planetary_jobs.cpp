#include "game/planetary/planetary_jobs.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/text.h"
#include "game/context.h"
#include "game/files/node_lock.h"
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

PlanetaryStop HoldTheGameForJob(Game& g, std::string_view job) {
  const std::string command = "CTS " + std::string(job);
  // It begins in lower case: no caller's name (upper-cased) is the start of
  // it, so no caller takes the lock over as its own.
  g.door_settings.UserName = "the " + command + " job";
  if (std::optional<std::string> holder = TryClaimNodeLock(g, false)) {
    std::string who = WithoutControlBytes(*holder);
    if (who.find_first_not_of(' ') == std::string::npos) who = "someone";
    return PlanetaryStop::Refuse(kExitGameInUse,
                                 command + " changed nothing: " + who + " is playing the game (INUSE.FLG).  Run " +
                                     command + " again when the call is over (delete INUSE.FLG only if nobody plays).");
  }
  // The game directory is this job's: a save a crash cut short is undone.
  RecoverGameFiles(g);
  return {};
}

PlanetaryStop RunPlanetaryJob(Game& g) {
  if (PlanetaryStop stop = HoldTheGameForJob(g, "PLANETARY")) return stop;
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
  if (PlanetaryStop stop = HoldTheGameForJob(g, "UPDATE")) return stop;
  // The broadcast carries GAMEDATA.CT's settings, so they are read first.
  LoadGameFiles(g);
  if (!PlanetaryActive(g)) return {};
  if (int err = BroadcastSettings(g); err != 0) return PlanetaryStop::End(err, "CTS.LOC could not be written");
  return {};
}

PlanetaryStop RunPlanetSetupJob(Game& g) {
  if (PlanetaryStop stop = HoldTheGameForJob(g, "P_SETUP")) return stop;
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
