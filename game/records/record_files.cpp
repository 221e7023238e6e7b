/*
 * Carries game records between memory and disk. Reading goes through one shared template that
 * fetches the bytes and hands them to a decoder, sorting the result into missing, failed or
 * damaged. Writing encodes a whole table first and then replaces its file, or queues all three
 * images in one commit.
 */
#include "game/records/record_files.h"

#include <string>
#include <vector>

#include "game/records/codec.h"

namespace cts {

namespace {

template <class T, class Decode>
FileRead ReadDecoded(const std::filesystem::path& path, T& out, Decode decode) {
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes) {
    // A file that is there but cannot be read (no permission, a directory
    // or a pipe in its place) is no missing file: told as missing, it would
    // send the sysop to CTS RESET and the game would be lost.
    if (IsNotThere(bytes.status())) return {ReadStatus::Missing, bytes.status()};
    return {ReadStatus::Failed, bytes.status()};
  }
  // The file was read whole but the decoder refused it, so this is the one failure that sets
  // damaged; when the read itself fails, out is left untouched.
  if (!decode(*bytes, out))
    return {ReadStatus::Failed, Status::Error(kErrDiskRead, path.string() + " is too short"), true};
  return {};
}

}  // namespace

FileRead ReadGameDataFile(const std::filesystem::path& path, GameData& out) {
  return ReadDecoded(path, out, [](std::span<const uint8_t> b, GameData& d) { return DecodeGameDataFile(b, d); });
}

FileRead ReadEmpiresFile(const std::filesystem::path& path, EmpireTable& out) {
  return ReadDecoded(path, out, [](std::span<const uint8_t> b, EmpireTable& t) { return DecodeEmpireTable(b, t); });
}

FileRead ReadPiratesFile(const std::filesystem::path& path, PirateTable& out) {
  return ReadDecoded(path, out, [](std::span<const uint8_t> b, PirateTable& t) { return DecodePirateTable(b, t); });
}

Status WriteGameDataFile(const std::filesystem::path& path, const GameData& d, FaultPlan* faults) {
  return ReplaceFile(path, EncodeGameDataFile(d), faults).Within("cannot write " + path.string());
}

Status WriteEmpiresFile(const std::filesystem::path& path, const EmpireTable& t, FaultPlan* faults) {
  return ReplaceFile(path, EncodeEmpireTable(t), faults).Within("cannot write " + path.string());
}

Status WritePiratesFile(const std::filesystem::path& path, const PirateTable& t, FaultPlan* faults) {
  return ReplaceFile(path, EncodePirateTable(t), faults).Within("cannot write " + path.string());
}

// The images are encoded during this call, so a change made to rec afterwards needs another call
// to get into the commit.
void PutRecordFiles(FileCommit& commit, const GameRecords& rec) {
  commit.Put("EMPIRES.CT", EncodeEmpireTable(rec.Empires));
  commit.Put("GAMEDATA.CT", EncodeGameDataFile(rec.Data));
  commit.Put("PIRATES.CT", EncodePirateTable(rec.Pirates));
}

Status AppendLogLine(const std::filesystem::path& path, std::string_view text, FaultPlan* faults) {
  // Text and line ending are joined first, so that they go out in a single append.
  std::string line(text);
  line += "\r\n";
  return AppendToFile(path, line, faults);
}

}  // namespace cts
