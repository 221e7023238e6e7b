/*
 * Runs the planetary work that needs no player: the sysop's jobs and the planetary part of daily
 * maintenance. A job claims the node lock before it loads anything, then works on the loaded
 * records and hands back the first stop it meets. Problems that do not stop a run are shown and
 * logged on the way. Steps that involve other kingdoms are skipped while planetary play is not in
 * force.
 */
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
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/packet_queue.h"

namespace cts {

void ReportProblems(Game& g, const PlanetaryReport& report) {
  for (const std::string& line : report.Problems) {
    g.door.WriteLine(line);
    LogError(g, line);
  }
}

void ShowStopMessage(Game& g, const PlanetaryStatus& stop) {
  if (stop.Message.empty()) return;
  LocalConsole& c = g.platform.console;
  c.Write(stop.Message);
  c.Write("\r\n");
  c.Present();
}

PlanetaryStatus HoldTheGameForJob(Game& g, std::string_view job) {
  const std::string command = "CTS " + std::string(job);
  // It begins in lower case: no caller's name (upper-cased) is the start of
  // it, so no caller takes the lock over as its own.
  g.door_settings.UserName = "the " + command + " job";
  // A returned value is the name of the present holder and means the claim failed. Recovery of the
  // game files has to wait until the claim succeeds, because it changes files a running game may
  // be using.
  if (std::optional<std::string> holder = TryClaimNodeLock(g, false)) {
    std::string who = WithoutControlBytes(*holder);
    // A holder's name that is empty or all blanks would leave a hole in the sentence shown to the
    // sysop.
    if (who.find_first_not_of(' ') == std::string::npos) who = "someone";
    return PlanetaryStatus::Refuse(kExitGameInUse,
                                 command + " changed nothing: " + who + " is playing the game (INUSE.FLG).  Run " +
                                     command + " again when the call is over (delete INUSE.FLG only if nobody plays).");
  }
  // The game directory is this job's: a save a crash cut short is undone.
  RecoverGameFiles(g);
  return {};
}

PlanetaryStatus RunPlanetaryJob(Game& g) {
  if (PlanetaryStatus stop = HoldTheGameForJob(g, "PLANETARY"); !stop) return stop;
  LoadGameFiles(g);
  if (PlanetaryActive(g)) {
    if (PlanetaryStatus stop = LaunchDueParties(g); !stop) return stop;
    if (PlanetaryStatus stop = CompactParties(g); !stop) return stop;
    // The steps run in the order listed, and a stop in one keeps the later ones and the final save
    // from running.
    for (auto step : {ProcessInbound, SplitOutbound, DistributeNodeList}) {
      const PlanetaryReport report = step(g);
      // Reported before the outcome is tested, so the problems of a step that stops the run are
      // still seen.
      ReportProblems(g, report);
      if (!report.Outcome) return report.Outcome;
    }
  }
  SaveGameFiles(g);
  return {};
}

PlanetaryStatus RunUpdateJob(Game& g) {
  if (PlanetaryStatus stop = HoldTheGameForJob(g, "UPDATE"); !stop) return stop;
  // The broadcast carries GAMEDATA.CT's settings, so they are read first.
  LoadGameFiles(g);
  if (!PlanetaryActive(g)) return {};
  return PlanetaryStatus::Of(BroadcastSettings(g).Within("CTS.LOC could not be written"));
}

PlanetaryStatus RunPlanetSetupJob(Game& g) {
  if (PlanetaryStatus stop = HoldTheGameForJob(g, "P_SETUP"); !stop) return stop;
  LoadGameFiles(g);
  g.door.WriteLine("Re-Initing Planetary Combat Data Files...");
  return PlanetaryStatus::Of(ResetPlanets(g).Within("PLANET.CTS could not be written"));
}

// The message file is compacted even when planetary play is off; the recons and the broadcast are
// not touched then.
PlanetaryStatus RunPlanetaryMaintenance(Game& g) {
  // Messages from other kingdoms nobody here can read any more go.
  if (Status st = CompactPlanetMessages(g); !st) return PlanetaryStatus::End(st.code, st.reason);
  if (!PlanetaryActive(g)) return {};
  if (PlanetaryStatus stop = RefreshRecons(g); !stop) return stop;
  // The fraction of the day is cut off first: 120.7 becomes 120 and leaves 0, so the settings go
  // out, while 121.2 leaves 1 and they do not.
  if (std::fmod(std::trunc(g.Today), 10.0) == 0.0)
    return PlanetaryStatus::Of(BroadcastSettings(g).Within("CTS.LOC could not be written"));
  return {};
}

}  // namespace cts
