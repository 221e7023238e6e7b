/*
 * Fills g.rec from the record files, gives new empires and pirate teams their starting values, and
 * writes the records back. Play changes g.rec in memory and queues changes to other files in
 * g.Pending; the private Commit joins the two and carries them out as one. SaveGameFiles commits
 * g.rec as it stands, SaveTurnSoFar commits a copy in which the turn is already counted, and
 * CommitAction picks between them. A failed save ends the program, except in CommitGameFiles and
 * CommitTurnSoFar, which hand the Status back to the caller.
 */
#include "game/files/game_files.h"

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "base/file.h"
#include "game/files/node_lock.h"
#include "game/files/file_failure.h"
#include "game/files/saved_together.h"
#include "game/records/codec.h"
#include "game/records/commit_journal.h"
#include "game/records/record_files.h"

namespace cts {

// --- the game clock ---

void TakeToday(Game& g) { g.Today = DayNumber(ReadClock(g.GetClock())); }

// --- error log ---

void LogError(Game& g, std::string_view text) {
  if (Status st = AppendLogLine(g.File("ERRORS.LOG"), text, g.faults); !st) EndOnFileFailure(st);
}

namespace {
constexpr std::string_view kRestoreOrReset =
    "Restore it from a backup, or run CTS RESET to start the game afresh.";
}  // namespace

// --- new records ---

void InitEmpireRecord(EmpireRecord& e, const GameData& data, double today) {
  e.PlayerName.clear();
  e.EmpireName.clear();
  // No report can be addressed to this id: the report code treats a recipient of 0 or below as
  // shown or empty.
  e.EmpireId = -1;
  e.TaxRate = 15;
  e.Population = 100;
  e.Coins = 0;
  e.Bank = 0;
  e.Food = 30000;
  e.Soldiers = 50;
  e.Commanders = 2;
  e.Jets = 0;
  e.MissileBases = 0;
  e.Tanks = 0;
  e.Carriers = 0;
  e.Morale = 100;
  e.PopularSupport = 100;
  e.CoastalRegions = 0;
  e.RiverRegions = 0;
  e.AgriculturalRegions = 0;
  e.DesertRegions = 0;
  e.IndustrialRegions = 0;
  e.UrbanRegions = 0;
  e.MountainRegions = 2;
  e.UnassignedRegions = 0;
  e.WastelandRegions = 0;
  e.CovertTriedThisTurn.fill(0);
  e.UnitPrice = {1000, 15000, 1400, 2000, 6000, 18000};
  e.Reserved185.fill(1);
  e.Reserved191.fill(0);
  e.IndustryShare.fill(20);
  e.Relation.fill(0);
  e.BribedAgent.fill(0);
  e.BribeTime.fill(0.0);
  e.MarketStock.fill(0);
  e.MarketPrice.fill(0);
  e.Reserved602.fill(0);
  e.Reserved627.fill(0);
  e.RegionHelpSeen.fill(0);
  e.TreatyHelpSeen.fill(0);
  e.Headquarters = 0;
  e.Agents = 0;
  // Counts up towards 0 as turns are played: with ProtectionTurns at 20 the empire starts at -20
  // and stands at 0 after 20 turns.
  e.Year = -static_cast<int32_t>(data.ProtectionTurns);
  e.TurnsLeft = data.TurnsPerDay;
  e.Score = 0;
  // The day before today, so that a new empire does not look as if it had already played today.
  e.LastPlayDay = RoundToReal6(today - 1.0);
  e.Reserved689.fill(0);
}

void InitEmpireRecord(Game& g, EmpireRecord& e) { InitEmpireRecord(e, g.rec.Data, g.Today); }

void InitPirateTeam(PirateTeam& team) { team = PirateTeam{}; }

// The position matters: entry i supplies the name and colour of record i when PIRATES.CT is
// created.
const std::array<DefaultPirateTeam, kPirateCount> kDefaultPirateTeams = {{
    {"Galactic Imperialists", 9},
    {"Planetary Obliterators", 10},
    {"Thieves' Guild", 11},
    {"Viper Gangs", 14},
    {"Shark City Terrorists", 12},
    {"Armed Terrorists Internat'l", 13},
    {"Machine Gun Mac and friends", 4},
    {"Warmongers Elite", 6},
    {"World Terrorist Organization", 5},
}};

void CreatePiratesFile(Game& g) {
  const auto path = g.File("PIRATES.CT");
  PirateTable table;
  const FileRead read = ReadPiratesFile(path, table);
  if (read.missing()) {
    // A file that is there but cannot be read is not replaced by the defaults.
    if (!IsNotThere(read.status)) EndOnFileFailure(read.status);
    for (size_t i = 0; i < table.size(); ++i) {
      InitPirateTeam(table[i]);
      table[i].TeamName = kDefaultPirateTeams[i].Name;
      table[i].TeamColour = kDefaultPirateTeams[i].Colour;
    }
  } else if (!read.ok()) {
    // Empty advice lets EndOnFileFailure choose its own from the system error; only a damaged file
    // calls for a restore or a reset.
    EndOnFileFailure(read.status, read.damaged ? kRestoreOrReset : "");
  }
  RandomSource& rng = g.Rng();
  for (auto& t : table) {
    t.Soldiers = rng.Random(1000);
    t.Tanks = rng.Random(1000);
    t.Jets = rng.Random(2000);
    t.MissileBases = rng.Random(3000);
    t.Regions = static_cast<int16_t>(rng.Random(75));
    t.Reserved83 = rng.Random(500) + 50;
    t.Agents = 0;
    // Two separate statements keep the order of the rolls fixed; within one expression C++ could
    // make either call first.
    const int32_t a = rng.Random(500);
    const int32_t b = rng.Random(400);
    // Only the low 16 bits of the product are added, so Coins lies between 1000000 and 1065535.
    // Rolls of 300 and 300 give 90000, which is cut to 24464, and the team gets 1024464.
    t.Coins = 1000000 + static_cast<int32_t>((static_cast<uint32_t>(a) * static_cast<uint32_t>(b)) & 0xFFFF);
  }
  // Written at once, not queued in g.Pending, because LoadGameFiles reads the file again straight
  // afterwards.
  if (Status st = WritePiratesFile(path, table, g.faults); !st) EndOnFileFailure(st);
  g.rec.Pirates = table;  // what the file now holds
}

// --- loading and saving ---

namespace {

// The message is presented before the log is written, since LogError may itself end the program
// and the sysop would then see nothing.
void ReportMissing(Game& g, std::string_view first, std::string_view second, std::string_view log) {
  LocalConsole& c = g.platform.console;
  c.Write(first);
  c.Write("\r\n");
  c.Write(second);
  c.Write("\r\n");
  c.Present();
  LogError(g, log);
  EndProgram(0);
}

}  // namespace

void RecoverGameFiles(Game& g) {
  // What an older build left: a set of files it was replacing together.
  RecoverOlderSave(g.dir);
  // A commit a run that died left half carried out is completed, then a save
  // of an older build cut short after EMPIRES.CT was written is finished.
  if (Status st = FinishInterruptedCommit(g.dir, g.faults); !st) EndOnFileFailure(st);
  RecoverSavedTogether(g);
}

void LoadGameFiles(Game& g) {
  GameRecords& rec = g.rec;
  FileRead read = ReadGameDataFile(g.File("GAMEDATA.CT"), rec.Data);
  if (read.missing())
    ReportMissing(g, "One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run",
                  "CTS RESET to reset the game.",
                  "GAMEDATA.CT missing!!  *FATAL ERROR* Run CTS RESET and Reset");
  if (!read.ok()) EndOnFileFailure(read.status, read.damaged ? kRestoreOrReset : "");
  // Corrected in memory only; the file gets the 0 with the next commit of the records.
  if (rec.Data.MarketLand < 0) rec.Data.MarketLand = 0;

  read = ReadEmpiresFile(g.File("EMPIRES.CT"), rec.Empires);
  if (read.missing())
    ReportMissing(g, "One of your Datafiles is missing!!  [EMPIRES.CT]  Please run",
                  "CTS RESET and reset the game.",
                  "EMPIRES.CT missing!!  *FATAL ERROR*  Run CTS RESET to Reset");
  if (!read.ok()) EndOnFileFailure(read.status, read.damaged ? kRestoreOrReset : "");

  read = ReadPiratesFile(g.File("PIRATES.CT"), rec.Pirates);
  if (read.missing()) {
    CreatePiratesFile(g);
    // Replaces the old "missing" result, so that the checks below judge the file just written.
    read = ReadPiratesFile(g.File("PIRATES.CT"), rec.Pirates);
    if (read.missing()) EndProgram(kErrFileNotFound);
  }
  if (!read.ok()) EndOnFileFailure(read.status, read.damaged ? kRestoreOrReset : "");
}

void ReplaceFileOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults) {
  if (Status st = ReplaceFile(path, bytes, faults); !st) EndOnFileFailure(st.Within("cannot write " + path.string()));
}

namespace {

// The one commit: everything pending with the record files as rec holds them.
Status Commit(Game& g, const GameRecords& rec) {
  KeepNodeLockForSave(g);
  // Taken out first: whatever happens below, nothing is carried out twice.
  FileCommit c;
  // After a failure g.Pending is already empty, so calling again would save the records without
  // the changes that were queued.
  std::swap(c, g.Pending);
  PutRecordFiles(c, rec);
  return CarryOutCommit(g.dir, c, g.faults);
}

}  // namespace

Status CommitGameFiles(Game& g) { return Commit(g, g.rec); }

void SaveGameFiles(Game& g) {
  if (Status st = CommitGameFiles(g); !st) EndOnFileFailure(st);
}

Status CommitTurnSoFar(Game& g) {
  // Works on a copy, so g.rec keeps the turn open. With Year 4 and TurnsLeft 3 in memory, the disk
  // gets 5 and 2; a second action in the same turn writes 5 and 2 again, not 6 and 1.
  GameRecords saved = g.rec;
  EmpireRecord& e = saved.Empire(g.CurrentLetter);
  // As the end of the turn leaves them, held within their ranges.
  if (e.Year < INT32_MAX) ++e.Year;
  if (e.TurnsLeft > INT16_MIN) --e.TurnsLeft;
  return Commit(g, saved);
}

void SaveTurnSoFar(Game& g) {
  if (Status st = CommitTurnSoFar(g); !st) EndOnFileFailure(st);
}

void CommitAction(Game& g) {
  // CommitTurnSoFar looks up the empire by CurrentLetter, so it is called only when there is one.
  if (g.Turn.Playing && g.HasEmpire()) SaveTurnSoFar(g);
  else SaveGameFiles(g);
}

std::string WriteFailureText(const Status& f) {
  if (f.system_error == ENOSPC || f.system_error == EDQUOT)
    return "The game could not be saved: the disk is full.";
  if (f.system_error == EIO) return "The game could not be saved: the disk failed to write.";
  // The number shown is the run-time error in code, while the cases above are told apart by
  // system_error.
  return "The game could not be saved: a file could not be written (error " + std::to_string(f.code) + ").";
}

}  // namespace cts
