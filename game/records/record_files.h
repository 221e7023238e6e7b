// The record files EMPIRES.CT, GAMEDATA.CT and PIRATES.CT and the error log,
// by path: each routine reads or writes one file and says how it went, with
// the run-time error code and the reason. What a failure means (refuse,
// report, end the program) is for the caller to decide.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "base/result.h"
#include "game/records/commit_journal.h"
#include "game/records/records.h"

namespace cts {

// The outcome of reading a file. Missing: it cannot be opened (not there, no
// permission, not a regular file); Failed: it could not be read, or is too
// short for its records (code kErrDiskRead); damaged is then set when the
// file was read whole but does not hold what it must.
struct FileRead {
  ReadStatus kind = ReadStatus::Ok;
  Status status;
  bool damaged = false;
  bool ok() const { return kind == ReadStatus::Ok; }
  bool missing() const { return kind == ReadStatus::Missing; }
};

FileRead ReadGameDataFile(const std::filesystem::path& path, GameData& out);
FileRead ReadEmpiresFile(const std::filesystem::path& path, EmpireTable& out);
FileRead ReadPiratesFile(const std::filesystem::path& path, PirateTable& out);

// Each put in place whole (beside the old file, synced, renamed), its file
// calls going through faults.
Status WriteGameDataFile(const std::filesystem::path& path, const GameData& d, FaultPlan* faults = nullptr);
Status WriteEmpiresFile(const std::filesystem::path& path, const EmpireTable& t, FaultPlan* faults = nullptr);
Status WritePiratesFile(const std::filesystem::path& path, const PirateTable& t, FaultPlan* faults = nullptr);
// Puts the three record files as rec holds them into the commit.
void PutRecordFiles(FileCommit& commit, const GameRecords& rec);

// Appends text as one line (ended by CR LF) to a log file, created when missing.
Status AppendLogLine(const std::filesystem::path& path, std::string_view text, FaultPlan* faults = nullptr);

}  // namespace cts
