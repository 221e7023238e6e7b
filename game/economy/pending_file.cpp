#include "game/economy/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game/data/file_io.h"
#include "platform/exit.h"

namespace cts {

namespace {

// Writes all of bytes at offset; 0 or the run-time error.
int WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileErrorCode(errno, true);
    if (n == 0) return kErrDiskWrite;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  int error = 0;
  switch (ReadWholeFile(file, bytes, &error)) {
    case ReadStatus::Ok: return bytes;
    case ReadStatus::Missing: return std::nullopt;
    case ReadStatus::Failed: break;
  }
  EndOnFileError(error != 0 ? error : kErrDiskRead, file, false);
}

void ReplacePendingFile(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        std::span<const uint8_t> bytes) {
  // A write-protected file is not replaced; a replaced one keeps its permissions.
  struct stat old {};
  const bool replacing = ::stat(file.c_str(), &old) == 0;
  if (replacing && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    EndOnFileError(kErrAccessDenied, file, true);
  int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) EndOnFileError(FileErrorCode(errno, true), scratch, true);
  int err = 0;
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) err = FileErrorCode(errno, true);
  if (err == 0) err = WriteAllAt(fd, bytes, 0);
  if (err == 0 && ::fsync(fd) != 0) err = FileErrorCode(errno, true);
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  if (err == 0 && ::rename(scratch.c_str(), file.c_str()) != 0) err = FileErrorCode(errno, true);
  if (err != 0) {
    ::unlink(scratch.c_str());
    EndOnFileError(err, file, true);
  }
  // Make the rename itself lasting.
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) EndOnFileError(FileErrorCode(errno, true), file, true);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = FileErrorCode(errno, false);
    ::close(fd);
    EndOnFileError(err, file, false);
  }
  // After the last whole record: a torn record at the end is overwritten.
  const off_t whole =
      static_cast<off_t>((static_cast<size_t>(st.st_size) / record_size) * record_size);
  int err = WriteAllAt(fd, record, whole);
  if (err == 0 && ::ftruncate(fd, whole + static_cast<off_t>(record.size())) != 0) {
    err = FileErrorCode(errno, true);
  }
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  if (err != 0) EndOnFileError(err, file, true);
}

}  // namespace cts
