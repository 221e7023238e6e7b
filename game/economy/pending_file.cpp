#include "game/economy/pending_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exit.h"

namespace cts {

namespace {

// Writes all of bytes at offset; false on any failure.
bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    EndProgram(kErrFileNotOpen);
  }
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      EndProgram(kErrDiskRead);
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

void ReplacePendingFile(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        std::span<const uint8_t> bytes) {
  int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) EndProgram(kErrFileNotOpen);
  bool ok = WriteAllAt(fd, bytes, 0) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(scratch.c_str());
    EndProgram(kErrDiskWrite);
  }
  if (::rename(scratch.c_str(), file.c_str()) != 0) {
    ::unlink(scratch.c_str());
    EndProgram(kErrDiskWrite);
  }
}

void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) EndProgram(kErrFileNotOpen);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    EndProgram(kErrDiskRead);
  }
  const off_t whole = static_cast<off_t>((static_cast<size_t>(st.st_size) / record_size) * record_size);
  bool ok = WriteAllAt(fd, record, whole) &&
            ::ftruncate(fd, whole + static_cast<off_t>(record.size())) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) EndProgram(kErrDiskWrite);
}

}  // namespace cts
