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

// WriteFileAtomically, ending the program with the run-time error on failure.
void WriteFileAtomicallyOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// --- loading and saving ---
// Reads GAMEDATA.CT, EMPIRES.CT and PIRATES.CT into g.rec. A missing
// GAMEDATA.CT or EMPIRES.CT is reported on the local console and in
// ERRORS.LOG and ends the program with exit code 0; a missing PIRATES.CT is
// recreated. A short or unreadable file ends the program with the run-time
// error (100 for a file too short for its record).
void LoadGameFiles(Game& g);
// Undoes or finishes what a run that died left half done: a save cut short
// (RecoverRecordFiles), a journalled commit (COMMIT.JNL) and the files saved
// with the records (SAVE.NEW). Only for a program that has the game directory
// to itself: the caller holding the node lock, or a job; LoadGameFiles only
// reads, since a caller loads the files before its lock is claimed and must
// not touch what another node is in the middle of saving.
void RecoverGameFiles(Game& g);
// Rewrites EMPIRES.CT, GAMEDATA.CT and PIRATES.CT, in that order, together
// with the pending-file changes waiting in g.AfterSave, all or none of them
// (WriteRecordFiles); g.AfterSave is emptied. A failed write leaves every
// old file as it was and ends the program with the run-time error.
void SaveGameFiles(Game& g);

// The one line the sysop and the caller are shown when a game file could
// not be written.
std::string WriteFailureText(const WriteFailure& f);

}  // namespace cts
