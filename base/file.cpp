#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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


namespace {

template <typename Bytes>
ReadStatus ReadWhole(const std::filesystem::path& path, Bytes& out, int* error, size_t max_bytes) {
  out.clear();
  // O_NONBLOCK: opening a named pipe with no writer must not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
  while (out.size() < max_bytes) {
    const size_t want = std::min(sizeof buf, max_bytes - out.size());
    ssize_t n = ::read(fd, buf, want);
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

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, int* error,
                         size_t max_bytes) {
  return ReadWhole(path, out, error, max_bytes);
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, int* error,
                         size_t max_bytes) {
  return ReadWhole(path, out, error, max_bytes);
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

namespace {

// The atomic write; *sys_errno gets the errno of a failed system call.
int WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                const std::filesystem::path& tmp, int* sys_errno) {
  *sys_errno = 0;
  // A file the sysop made read-only is not replaced (as writing to it in
  // place would fail); a replaced file keeps the old one's permissions.
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    *sys_errno = EACCES;
    return kErrAccessDenied;
  }
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *sys_errno = errno;
    return FileErrorCode(errno, true);
  }
  int err = 0;
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
    *sys_errno = errno;
    err = FileErrorCode(errno, true);
  }
  if (err == 0) {
    err = WriteAllAt(fd, bytes, 0);
    if (err != 0) *sys_errno = errno;
  }
  if (err == 0 && ::fsync(fd) != 0) {
    *sys_errno = errno;
    err = FileErrorCode(errno, true);
  }
  if (::close(fd) != 0 && err == 0) {
    *sys_errno = errno;
    err = FileErrorCode(errno, true);
  }
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) {
    *sys_errno = errno;
    err = FileErrorCode(errno, true);
  }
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

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  return WriteFileAtomically(path, bytes, AtomicTempPath(path));
}

int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        const std::filesystem::path& temp) {
  int sys_errno = 0;
  return WriteAtomic(path, bytes, temp, &sys_errno);
}

Status ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  int sys_errno = 0;
  const int err = WriteAtomic(path, bytes, AtomicTempPath(path), &sys_errno);
  if (err == 0) return Status::Ok();
  return Status::Error(err, sys_errno != 0 ? std::strerror(sys_errno) : "the disk is full");
}

Status ReplaceFile(const std::filesystem::path& path, std::string_view text) {
  return ReplaceFile(path, AsBytes(text));
}

int AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return FileErrorCode(errno, true);
  int err = 0;
  for (size_t done = 0; err == 0 && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = FileErrorCode(errno, true);
    else if (n == 0) err = kErrDiskWrite;
    else done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  return err;
}

int AppendToFile(const std::filesystem::path& path, std::string_view text) {
  return AppendToFile(path, AsBytes(text));
}

int DeleteFileIfExists(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0) return 0;
  if (errno == ENOENT) return 0;
  return FileErrorCode(errno, true);
}

Status RecordFile::Failure(int code, const char* what) const {
  return Status::Error(code, std::string("cannot ") + what + " " + path_.string());
}

ReadStatus RecordFile::ReadAll(std::vector<uint8_t>& out, int* error) const {
  const ReadStatus st = ReadWholeFile(path_, out, error);
  if (st == ReadStatus::Ok) out.resize(out.size() / size_ * size_);
  return st;
}

Result<size_t> RecordFile::Count() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return size_t{0};
    return Failure(FileErrorCode(errno, false), "read");
  }
  if (!S_ISREG(st.st_mode)) return Failure(kErrAccessDenied, "read");
  return static_cast<size_t>(st.st_size) / size_;
}

Result<std::vector<uint8_t>> RecordFile::ReadAt(size_t index) const {
  int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(FileErrorCode(errno, false), "read");
  std::vector<uint8_t> rec(size_);
  size_t done = 0;
  const off_t at = static_cast<off_t>(index * size_);
  int err = 0;
  while (done < size_) {
    ssize_t n = ::pread(fd, rec.data() + done, size_ - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = FileErrorCode(errno, false);
    else if (n == 0) err = kErrDiskRead;  // beyond the last whole record
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (err != 0) return Failure(err, "read");
  return rec;
}

Status RecordFile::WriteAt(size_t index, std::span<const uint8_t> record) const {
  int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure(FileErrorCode(errno, true), "write");
  int err = WriteAllAt(fd, record, static_cast<off_t>(index * size_));
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  return err == 0 ? Status::Ok() : Failure(err, "write");
}

Status RecordFile::Append(std::span<const uint8_t> record) const {
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Failure(FileErrorCode(errno, true), "write");
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = FileErrorCode(errno, false);
    ::close(fd);
    return Failure(err, "read");
  }
  // After the last whole record: a torn record at the end is overwritten.
  const off_t whole = static_cast<off_t>((static_cast<size_t>(st.st_size) / size_) * size_);
  int err = WriteAllAt(fd, record, whole);
  if (err == 0 && ::ftruncate(fd, whole + static_cast<off_t>(record.size())) != 0) {
    err = FileErrorCode(errno, true);
  }
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  return err == 0 ? Status::Ok() : Failure(err, "write");
}

}  // namespace cts
