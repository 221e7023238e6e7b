// The game clock, the record files EMPIRES.CT, GAMEDATA.CT and PIRATES.CT,
// the error log and the defaults of new empires and pirate teams.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/file.h"
#include "game/context.h"
#include "game/records/game_clock.h"
#include "game/records/records.h"
#include "platform/clock.h"

namespace cts {

// --- the game clock ---
// ReadClock and DayNumber: game/records/game_clock.h.
// Takes g.Today from the clock; done once at program start.
void TakeToday(Game& g);

// --- error log ---
// Appends text as one line to ERRORS.LOG (created when missing). A log that
// cannot be written ends the program with the run-time error.
void LogError(Game& g, std::string_view text);

// --- new records ---
// The new-empire values; uses ProtectionTurns and TurnsPerDay of the loaded
// GameData and Today as they stand. TerrorOpsToday, SingleStrikesToday,
// GroupStrikesToday and Gap291 keep what the record held.
void InitEmpireRecord(Game& g, EmpireRecord& e);
void InitEmpireRecord(EmpireRecord& e, const GameData& data, double today);
// Empty name, colour 0, Reserved32 -1, everything else 0.
void InitPirateTeam(PirateTeam& team);

struct DefaultPirateTeam {
  const char* Name;
  uint8_t Colour;
};
extern const std::array<DefaultPirateTeam, kPirateCount> kDefaultPirateTeams;

// Rolls fresh forces for every team of PIRATES.CT, creating the file with the
// default names and colours when it is missing; names and colours already in
// the file are kept. A file that cannot be read ends the program.
void CreatePiratesFile(Game& g);

// ReplaceFile, ending the program with the run-time error on failure.
void ReplaceFileOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults);

// --- loading and committing ---
// Reads GAMEDATA.CT, EMPIRES.CT and PIRATES.CT into g.rec. A missing
// GAMEDATA.CT or EMPIRES.CT is reported on the local console and in
// ERRORS.LOG and ends the program with exit code 0; a missing PIRATES.CT is
// recreated. A short or unreadable file ends the program with the run-time
// error (100 for a file too short for its record).
void LoadGameFiles(Game& g);
// Finishes what a run that died left half done: its commit (COMMIT.JNL), and
// what an older build left (its save cut short, SAVE.NEW). Only for a
// program that has the game directory to itself: the caller holding the
// node lock, or a job; LoadGameFiles only reads, since a caller loads the
// files before its lock is claimed and must not touch what another node is
// in the middle of saving.
void RecoverGameFiles(Game& g);
// The one commit: EMPIRES.CT, GAMEDATA.CT and PIRATES.CT as g.rec holds them,
// with every change waiting in g.Pending, all or none (CarryOutCommit);
// g.Pending is emptied. A failure ends the program with the run-time error
// and its cause; a commit cut short is finished by the next holder of the
// game (RecoverGameFiles).
void SaveGameFiles(Game& g);
// The same, failing with the reason instead of ending the program.
Status CommitGameFiles(Game& g);
// The commit of a finished action in the middle of a turn: what the turn has
// changed so far (its income and score among it) reaches the disk with the
// action's own changes, and there the turn counts as played. The current
// empire's Year and TurnsLeft are saved as the end of the turn will leave
// them: a caller who hangs up now does not get the turn back, and the end of
// the turn writes the same values again. In memory the turn stays in play.
Status CommitTurnSoFar(Game& g);
void SaveTurnSoFar(Game& g);
// A finished player action: on disk at once with everything before it, the
// turn counted as played when one is in play (CommitTurnSoFar), otherwise
// as SaveGameFiles.
void CommitAction(Game& g);

// The one line the caller is shown when a game file could not be written.
std::string WriteFailureText(const Status& failure);

}  // namespace cts
