#include "game/files/pending_file.h"

#include "base/file.h"
#include "game/files/file_failure.h"

namespace cts {

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  int error = 0;
  switch (ReadWholeFile(file, bytes, &error)) {
    case ReadStatus::Ok: return bytes;
    case ReadStatus::Missing: return std::nullopt;
    case ReadStatus::Failed: break;
  }
  EndOnFileFailure(Status::Error(error != 0 ? error : kErrDiskRead, "cannot read " + file.string()));
}

void ReplacePendingFile(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        std::span<const uint8_t> bytes) {
  if (int err = WriteFileAtomically(file, bytes, scratch); err != 0)
    EndOnFileFailure(Status::Error(err, "cannot write " + file.string()));
}

void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record) {
  if (const Status st = RecordFile(file, record_size).Append(record); !st) EndOnFileFailure(st);
}

}  // namespace cts
