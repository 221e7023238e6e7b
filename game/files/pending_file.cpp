#include "game/files/pending_file.h"

#include <sys/stat.h>

#include <string>

#include "base/file.h"
#include "game/files/file_failure.h"

namespace cts {

namespace {

// Why a file that is there could not be opened, in words.
std::string WhyNotOpened(const std::filesystem::path& file, int error) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "it is not a plain file";
  if (error == kErrAccessDenied) return "there is no permission to read it";
  return "it cannot be opened";
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  int error = 0;
  switch (ReadWholeFile(file, bytes, &error)) {
    case ReadStatus::Ok: return bytes;
    case ReadStatus::Missing:
      if (IsNotThere(error)) return std::nullopt;
      // There, but not to be read: never taken for an empty file (which the
      // next rewrite would put in its place).
      EndOnFileFailure(Status::Error(error != 0 ? error : kErrAccessDenied,
                                     "cannot read " + file.string() + ": " + WhyNotOpened(file, error)));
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
