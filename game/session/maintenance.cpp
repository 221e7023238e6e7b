#include "game/session/maintenance.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/context.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/files/settings_store.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deals.h"
#include "game/session/door_opening.h"
#include "game/rules/economy_math.h"
#include "game/economy/investments.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/joining.h"
#include "game/session/program_entry.h"

namespace cts {

namespace {

// Whole days: the game decides every "new day" question on these.
double WholeDay(double day_number) { return std::trunc(day_number); }

// A turn period is at least one day long, also when GAMEDATA.CT says less.
int16_t PeriodDays(const GameData& d) { return d.DaysBetweenTurns < 1 ? 1 : d.DaysBetweenTurns; }

bool StaysAway(const EmpireRecord& e, double today, int inactive_days) {
  return WholeDay(e.LastPlayDay) + inactive_days < WholeDay(today);
}

// Why the maintenance removes an empire, in the order of its tests.
enum class Removal { Kept, Inactive, Dead, NoPeople };

Removal RemovalOf(const EmpireRecord& e, double today, int inactive_days) {
  if (StaysAway(e, today, inactive_days)) return Removal::Inactive;
  if (TotalRegions(e) < 1) return Removal::Dead;
  if (e.Population < 1) return Removal::NoPeople;
  return Removal::Kept;
}

// Frees one slot: first everything that still refers to the empire, then the
// record itself. Its investments are voided by the caller, together with
// those of every other empire removed in the same run (one pass over
// INVEST.CT): their ids go into *voided.
void RemoveEmpire(Game& g, char letter, std::vector<int32_t>* voided) {
  EmpireRecord& e = g.rec.Empire(letter);
  if (e.EmpireId >= 0) {  // a slot never founded has nothing pending
    CancelTradeDealsOf(g, e.EmpireId);
    VoidCovertOps(g, e.EmpireId);
    voided->push_back(e.EmpireId);
    VoidTreaties(g, e.EmpireId);
    ClearRelations(g, letter);
    ForgetBribesIn(g, letter);
  }
  InitEmpireRecord(g, e);
}

}  // namespace

void EnterGame(Game& g) {
  LoadExtraSettings(g);
  g.door.ClearScreen();
  // The node lock is held: a save that a crash cut short can be undone.
  RecoverGameFiles(g);
  LoadGameFiles(g);

  FindOrFoundEmpire(g);
  SaveGameFiles(g);  // a newly founded empire is on disk at once

  if (TotalRegions(g.CurrentEmpire()) <= 0) {
    // The owner of a dead empire who is the first caller of a new day still
    // runs the day's maintenance, which frees the dead slot: otherwise a
    // game whose only caller is that owner would keep the empire dead for
    // good, and "tomorrow" would never come.
    if (WholeDay(g.rec.Data.LastMaintenanceDay) < WholeDay(g.Today)) {
      RunDailyMaintenance(g);
      g.rec.Data.LastMaintenanceDay = g.Today;
      SaveGameFiles(g);
    }
    g.door.WriteLine("Sorry.  Your empire is dead right now.  Please play again tomorrow!");
    EndProgram(0);
  }

  g.door.ShowRawFile(g.File(g.door_settings.AnsiEnabled ? "CTS.ANS" : "CTS.MSG"));
  g.door.NewLine();

  DrawBottomStatusLine(g, std::string(1, g.CurrentLetter), g.CurrentEmpire().EmpireName, 0x1F,
                       0x10);

  const bool new_day = WholeDay(g.rec.Data.LastMaintenanceDay) < WholeDay(g.Today);
  const int32_t own_id = g.CurrentEmpire().EmpireId;
  const Removal own_removal = RemovalOf(g.CurrentEmpire(), g.Today, g.extra.InactiveDays);
  if (new_day) {
    g.door.WriteLine("Please wait...Running Daily Maintainance");
    g.door.Flush();  // the caller reads it while the work goes on
    RunDailyMaintenance(g);
  }
  g.rec.Data.LastMaintenanceDay = g.Today;
  RenewTurns(g);
  // The day's maintenance is on disk before anything else can happen: a
  // caller who leaves without playing a turn must not leave it to be run
  // (and the news rolled) a second time.
  if (new_day) SaveGameFiles(g);

  // The maintenance may have removed the caller's own empire, for staying
  // away too long or for having no people left (a dead one never gets
  // here). Nothing is played on the emptied slot: the caller hears why and
  // founds a new empire (or leaves).
  const EmpireRecord& own = g.CurrentEmpire();
  if (own.PlayerName.empty() || own.EmpireId != own_id) {
    g.door.WriteLine(own_removal == Removal::NoPeople
                         ? "Your empire was removed because it had no people left."
                         : "Your empire was removed for inactivity while you were away.");
    FindOrFoundEmpire(g);
    SaveGameFiles(g);
    DrawBottomStatusLine(g, std::string(1, g.CurrentLetter), g.CurrentEmpire().EmpireName, 0x1F,
                         0x10);
    RenewTurns(g);
  }
}

void RunDailyMaintenance(Game& g) {
  GameData& d = g.rec.Data;
  RollNews(g);
  // The land market never wraps round, whatever GAMEDATA.CT holds.
  AddClamped(d.MarketLand, d.LandPerDay);
  RemoveInactiveEmpires(g);
  SettleCovertOps(g);
  CompactInvestments(g);
  CompactReports(g);
  CompactTradeDeals(g);
  CompactCovertOps(g);
  CompactTreaties(g);
  // Messages no current empire can read any more are dropped.
  CompactMessages(g);
  AddClamped(d.MarketLand, d.LandPerDay);
  if (PlanetaryStatus stop = RunPlanetaryMaintenance(g); !stop) EndForPlanetaryStop(g, stop);
}

void RemoveInactiveEmpires(Game& g) {
  std::vector<int32_t> voided;
  for (int i = 0; i < kEmpireCount; ++i) {
    char letter = IndexLetter(i);
    const EmpireRecord& e = g.rec.Empire(letter);
    if (RemovalOf(e, g.Today, g.extra.InactiveDays) != Removal::Kept) RemoveEmpire(g, letter, &voided);
  }
  if (!voided.empty()) VoidInvestments(g, voided);
}

void RenewTurns(Game& g) {
  EmpireRecord& e = g.CurrentEmpire();
  const GameData& d = g.rec.Data;
  double period = PeriodDays(d);
  if (std::trunc(e.LastPlayDay / period) < std::trunc(g.Today / period)) {
    e.TurnsLeft = d.TurnsPerDay;
    e.TerrorOpsToday = 0;
    e.GroupStrikesToday = 0;
    e.SingleStrikesToday = 0;
  }
}

}  // namespace cts
