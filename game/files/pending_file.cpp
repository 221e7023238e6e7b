#include "game/files/pending_file.h"

#include "base/file.h"
#include "platform/exit.h"

namespace cts {

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  int error = 0;
  switch (ReadWholeFile(file, bytes, &error)) {
    case ReadStatus::Ok: return bytes;
    case ReadStatus::Missing: return std::nullopt;
    case ReadStatus::Failed: break;
  }
  EndProgram(error != 0 ? error : kErrDiskRead);
}

void ReplacePendingFile(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        std::span<const uint8_t> bytes) {
  if (int err = WriteFileAtomically(file, bytes, scratch); err != 0) EndProgram(err);
}

void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record) {
  if (const Status st = RecordFile(file, record_size).Append(record); !st) EndProgram(st.code);
}

}  // namespace cts
