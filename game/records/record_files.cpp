#include "game/records/record_files.h"

#include <cstring>

#include <string>
#include <vector>

#include "game/records/codec.h"

namespace cts {

namespace {

template <class T, class Decode>
FileRead ReadDecoded(const std::filesystem::path& path, T& out, Decode decode) {
  std::vector<uint8_t> bytes;
  int err = 0;
  switch (ReadWholeFile(path, bytes, &err)) {
    case ReadStatus::Missing:
      // A file that is there but cannot be read (no permission, a directory
      // or a pipe in its place) is no missing file: told as missing, it would
      // send the sysop to CTS RESET and the game would be lost.
      if (!IsNotThere(err))
        return {ReadStatus::Failed, Status::Error(err, "cannot read " + path.string() +
                                                           ": it is not a plain file the game may read")};
      return {ReadStatus::Missing, Status::Error(err, "cannot open " + path.string())};
    case ReadStatus::Failed:
      return {ReadStatus::Failed, Status::Error(err != 0 ? err : kErrDiskRead, "cannot read " + path.string())};
    case ReadStatus::Ok:
      break;
  }
  if (!decode(bytes, out))
    return {ReadStatus::Failed, Status::Error(kErrDiskRead, path.string() + " is too short"), true};
  return {};
}

Status Written(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const Status st = ReplaceFile(path, bytes);
  if (st.ok()) return st;
  return Status::Error(st.code, "cannot write " + path.string() + ": " + st.reason);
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

Status WriteGameDataFile(const std::filesystem::path& path, const GameData& d) {
  return Written(path, EncodeGameDataFile(d));
}

Status WriteEmpiresFile(const std::filesystem::path& path, const EmpireTable& t) {
  return Written(path, EncodeEmpireTable(t));
}

Status WritePiratesFile(const std::filesystem::path& path, const PirateTable& t) {
  return Written(path, EncodePirateTable(t));
}

Status WriteRecordFiles(const std::filesystem::path& dir, const GameRecords& rec,
                        std::vector<FileReplacement> with) {
  std::vector<FileReplacement> files;
  files.push_back({dir / "EMPIRES.CT", EncodeEmpireTable(rec.Empires)});
  files.push_back({dir / "GAMEDATA.CT", EncodeGameDataFile(rec.Data)});
  files.push_back({dir / "PIRATES.CT", EncodePirateTable(rec.Pirates)});
  for (auto& f : with) files.push_back(std::move(f));
  std::filesystem::path failed;
  if (int err = ReplaceFilesTogether(files, &failed); err != 0) {
    const int sys = LastWriteFailure().SystemError;
    return Status::Error(err, "cannot write " + failed.string() + ": " +
                                  (sys > 0 ? std::strerror(sys) : "the disk is full"));
  }
  return Status::Ok();
}

void RecoverRecordFiles(const std::filesystem::path& dir) { RecoverFilesTogether(dir / "EMPIRES.CT"); }

Status AppendLogLine(const std::filesystem::path& path, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  if (int err = AppendToFile(path, line); err != 0)
    return Status::Error(err, "cannot write " + path.string());
  return Status::Ok();
}

}  // namespace cts
