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

// Each put in place whole (beside the old file, synced, renamed).
Status WriteGameDataFile(const std::filesystem::path& path, const GameData& d);
Status WriteEmpiresFile(const std::filesystem::path& path, const EmpireTable& t);
Status WritePiratesFile(const std::filesystem::path& path, const PirateTable& t);
// EMPIRES.CT, GAMEDATA.CT and PIRATES.CT in the directory, in that order,
// and the files of `with` after them (record files of the directory, .CT),
// all put in place together or none (ReplaceFilesTogether).
Status WriteRecordFiles(const std::filesystem::path& dir, const GameRecords& rec,
                        std::vector<FileReplacement> with = {});
// Undoes a WriteRecordFiles that a crash cut short (RecoverFilesTogether):
// run before the record files are read.
void RecoverRecordFiles(const std::filesystem::path& dir);

// Appends text as one line (ended by CR LF) to a log file, created when missing.
Status AppendLogLine(const std::filesystem::path& path, std::string_view text);

}  // namespace cts
