#include "game/data/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exit.h"

namespace cts {

int FileErrorCode(int errno_value, bool writing) {
  switch (errno_value) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrAccessDenied;
    default:
      return writing ? kErrDiskWrite : kErrDiskRead;
  }
}

std::string FileFaultText(int code, const std::filesystem::path& file, bool writing,
                          std::string_view advice) {
  const std::string name = file.filename().string();
  std::string why;
  std::string todo(advice);
  switch (code) {
    case kErrFileNotFound:
    case kErrPathNotFound:
      why = "is not there";
      break;
    case kErrAccessDenied:
      why = writing ? "cannot be written (access denied)" : "cannot be read (access denied)";
      if (todo.empty())
        todo = writing ? "Check that the game directory and the file may be written."
                       : "Check that the file may be read.";
      break;
    case kErrDiskRead:
      why = "is damaged or too short";
      if (todo.empty()) todo = "Restore it from a backup.";
      break;
    case kErrDiskWrite:
      why = "could not be written";
      if (todo.empty()) todo = "Check the free space on the disk.";
      break;
    case kErrInvalidNumeric:
      why = "holds a word where a number belongs";
      break;
    default:
      why = writing ? "could not be written" : "could not be read";
      break;
  }
  std::string line = name + " " + why + " (run-time error " + std::to_string(code) + ").";
  if (!todo.empty()) line += "  " + todo;
  return line;
}

void EndOnFileError(int code, const std::filesystem::path& file, bool writing,
                    std::string_view advice) {
  EndProgram(code, FileFaultText(code, file, writing, advice));
}

namespace {

// Writes all bytes to fd; 0 or the run-time error.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileErrorCode(errno, true);
    }
    if (n == 0) return kErrDiskWrite;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, int* error) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = FileErrorCode(errno, false);
    return ReadStatus::Missing;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = kErrAccessDenied;
    return ReadStatus::Missing;
  }
  uint8_t buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = FileErrorCode(errno, false);
      ::close(fd);
      out.clear();
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return ReadStatus::Ok;
}

bool FileExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::filesystem::path AtomicTempPath(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  tmp.replace_extension(".$$$");
  return tmp;
}

int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // A file the sysop made read-only is not replaced (as writing to it in
  // place would fail); a replaced file keeps the old one's permissions.
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kErrAccessDenied;
  const std::filesystem::path tmp = AtomicTempPath(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FileErrorCode(errno, true);
  int err = 0;
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) err = FileErrorCode(errno, true);
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0) err = FileErrorCode(errno, true);
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = FileErrorCode(errno, true);
  if (err != 0) {
    ::unlink(tmp.c_str());
    return err;
  }
  // Make the rename itself lasting.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

void WriteFileAtomicallyOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (int err = WriteFileAtomically(path, bytes); err != 0) EndOnFileError(err, path, true);
}

int AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return FileErrorCode(errno, true);
  int err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  return err;
}

int AppendToFile(const std::filesystem::path& path, std::string_view text) {
  return AppendToFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size()));
}

int DeleteFileIfExists(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0) return 0;
  if (errno == ENOENT) return 0;
  return FileErrorCode(errno, true);
}

}  // namespace cts
