/*
 * Reads a whole file, replaces it, or appends one record to it. A failure in any of the three ends
 * the program with an error code, so a caller that gets control back needs no error check of its
 * own. Absence is reported only by the read.
 */
#include "game/economy/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game/data/file_io.h"
#include "platform/exit.h"

namespace cts {

// Null stands for a missing file alone, not for a failed read.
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
  if (int err = WriteFileThrough(file, scratch, bytes); err != 0) EndProgram(err);
}

// record_size must not be 0, as the length is divided by it. With 20-byte records and a 45-byte
// file, the new record goes to offset 40, over the 5 torn bytes.
void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) EndProgram(FileErrorCode(errno, true));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = FileErrorCode(errno, false);
    ::close(fd);
    EndProgram(err);
  }
  // After the last whole record: a torn record at the end is overwritten.
  const off_t whole =
      static_cast<off_t>((static_cast<size_t>(st.st_size) / record_size) * record_size);
  int err = WriteAllAt(fd, record, whole);
  if (err == 0 && ::ftruncate(fd, whole + static_cast<off_t>(record.size())) != 0) {
    err = FileErrorCode(errno, true);
  }
  // A record the disk took only in part is taken off again.
  if (err != 0) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  if (err != 0) EndProgram(err);
}

}  // namespace cts
