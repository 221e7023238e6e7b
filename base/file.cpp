#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cts {

// The run-time error for a failed system call.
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

// The cause of a failed system call, as the sysop is told it.
std::string Cause(int system_error, bool writing) {
  switch (system_error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EIO:
      return writing ? "the disk failed to write it (an input/output error)"
                     : "the disk failed to read it (an input/output error)";
    case ENOENT:
      return writing ? "its directory is not there" : "the file is not there";
    case ENOTDIR:
      return "a directory on its path is not there";
    case EACCES:
    case EPERM:
      return writing ? "there is no permission to write it" : "there is no permission to read it";
    case EROFS:
      return "the disk is read-only";
    case EISDIR:
      return "it is a directory";
    default:
      return std::strerror(system_error);
  }
}

}  // namespace

Status SystemFailure(int system_error, bool writing, std::string_view doing) {
  return Status::Error(FileErrorCode(system_error, writing), std::string(doing) + ": " + Cause(system_error, writing),
                       system_error);
}

bool IsNotThere(const Status& failure) {
  return failure.code == kErrFileNotFound || failure.code == kErrPathNotFound;
}

namespace {

std::string Doing(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string();
}

template <typename Bytes>
Result<Bytes> ReadWhole(const std::filesystem::path& path, size_t max_bytes) {
  Bytes out;
  // O_NONBLOCK: opening a named pipe with no writer must not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemFailure(errno, false, Doing("cannot read", path));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Error(kErrAccessDenied, Doing("cannot read", path) + ": it is not a plain file");
  }
  // Sized from the file's length and read in one go where the file keeps
  // it; a file that grows meanwhile is read on to its end (up to max_bytes),
  // one that shrinks gives what it still holds.
  const size_t expected = std::min(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0), max_bytes);
  out.resize(expected);
  size_t have = 0;
  uint8_t probe[8192];
  while (have < max_bytes) {
    const bool in_place = have < out.size();
    uint8_t* to = in_place ? reinterpret_cast<uint8_t*>(out.data()) + have : probe;
    const size_t want = in_place ? out.size() - have : std::min(sizeof probe, max_bytes - have);
    ssize_t n = ::read(fd, to, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return SystemFailure(e, false, Doing("cannot read", path));
    }
    if (n == 0) break;
    if (!in_place) out.insert(out.end(), probe, probe + n);
    have += static_cast<size_t>(n);
  }
  out.resize(have);
  ::close(fd);
  return out;
}

template <typename Bytes>
ReadStatus ReadInto(const std::filesystem::path& path, Bytes& out, size_t max_bytes) {
  Result<Bytes> r = ReadWhole<Bytes>(path, max_bytes);
  out.clear();
  if (r) {
    out = std::move(*r);
    return ReadStatus::Ok;
  }
  return r.code() == kErrDiskRead ? ReadStatus::Failed : ReadStatus::Missing;
}

// Counts one operation of kind op on the plan (when there is one); the
// system error it is to fail with, or 0.
int Injected(FaultPlan* faults, FileOp op) { return faults ? faults->Count(op) : 0; }

// Writes at offset (or the position); 0 or the system error. A large write
// at an offset goes in pieces, the disk starting on each piece as the next
// is copied (the sync that follows then waits for little, and the writer is
// never held back as the owner of a heap of unwritten pages).
int WriteRaw(int fd, const uint8_t* data, size_t size, off_t offset) {
  constexpr size_t kPiece = size_t{8} << 20;
  size_t done = 0;
  size_t started = 0;  // bytes handed to the disk so far
  while (done < size) {
    const size_t want = offset < 0 ? size - done : std::min(size - done, kPiece);
    ssize_t n = offset < 0 ? ::write(fd, data + done, want)
                           : ::pwrite(fd, data + done, want, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
    if (offset >= 0 && size > kPiece && done - started >= kPiece) {
      ::sync_file_range(fd, offset + static_cast<off_t>(started), static_cast<off_t>(done - started),
                        SYNC_FILE_RANGE_WRITE);
      started = done;
    }
  }
  return 0;
}

// A file the sysop made read-only is not replaced (as writing to it in place
// would fail).
Status RefuseReadOnly(const std::filesystem::path& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Status::Error(kErrAccessDenied, Doing("cannot write", path) + ": the file is read-only", EACCES);
  return Status::Ok();
}

// Writes bytes to a new file at tmp, with the permissions of the file it is
// to replace (when that is there), and syncs it; on a failure tmp is removed.
Status WriteSyncedFile(const std::filesystem::path& tmp, std::span<const uint8_t> bytes,
                       const std::filesystem::path& replacing, FaultPlan* faults) {
  const std::string doing = Doing("cannot write", replacing);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SystemFailure(errno, true, doing);
  struct stat old {};
  Status st;
  if (::stat(replacing.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
    st = SystemFailure(errno, true, doing);
  if (st) st = WriteAllAt(fd, bytes, 0, replacing.string(), faults);
  if (st) st = SyncFile(fd, replacing.string(), faults);
  if (::close(fd) != 0 && st) st = SystemFailure(errno, true, doing);
  if (!st) ::unlink(tmp.c_str());
  return st;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, size_t max_bytes) {
  return ReadWhole<std::vector<uint8_t>>(path, max_bytes);
}

Result<std::string> ReadFileText(const std::filesystem::path& path, size_t max_bytes) {
  return ReadWhole<std::string>(path, max_bytes);
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t max_bytes) {
  return ReadInto(path, out, max_bytes);
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, size_t max_bytes) {
  return ReadInto(path, out, max_bytes);
}


Status WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset, std::string_view what, FaultPlan* faults) {
  const std::string doing = "cannot write " + std::string(what);
  if (int e = Injected(faults, FileOp::Write); e != 0) {
    // A disk that fills up takes part of the bytes first.
    (void)WriteRaw(fd, bytes.data(), bytes.size() / 2, offset);
    return SystemFailure(e, true, doing);
  }
  if (int e = WriteRaw(fd, bytes.data(), bytes.size(), offset); e != 0) return SystemFailure(e, true, doing);
  return Status::Ok();
}

Status SyncFile(int fd, std::string_view what, FaultPlan* faults) {
  const std::string doing = "cannot write " + std::string(what);
  if (int e = Injected(faults, FileOp::Sync); e != 0) return SystemFailure(e, true, doing);
  if (::fsync(fd) != 0) return SystemFailure(errno, true, doing);
  return Status::Ok();
}

Status RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, FaultPlan* faults) {
  const std::string doing = Doing("cannot put in place", to);
  if (int e = Injected(faults, FileOp::Rename); e != 0) return SystemFailure(e, true, doing);
  if (::rename(from.c_str(), to.c_str()) != 0) return SystemFailure(errno, true, doing);
  return Status::Ok();
}

void FaultPlan::Arrange(FileOp op, int nth, int system_error) {
  *this = FaultPlan{};
  op_ = op;
  nth_ = nth;
  system_error_ = system_error;
}

void FaultPlan::Clear() { *this = FaultPlan{}; }

int FaultPlan::Count(FileOp op) {
  const int done = ++done_[static_cast<int>(op)];
  if (nth_ > 0 && op_ == op && done == nth_) {
    if (system_error_ == kCrashHere) throw SimulatedCrash{};
    return system_error_;
  }
  return 0;
}

bool FileExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::filesystem::path ScratchPath(const std::filesystem::path& path, long pid) {
  std::filesystem::path tmp = path;
  tmp += ".$" + std::to_string(pid);
  return tmp;
}

std::filesystem::path ScratchPath(const std::filesystem::path& path) {
  return ScratchPath(path, static_cast<long>(::getpid()));
}

long ScratchWriterOf(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() < 3 || ext.compare(0, 2, ".$") != 0) return 0;
  long pid = 0;
  for (size_t i = 2; i < ext.size(); ++i) {
    if (ext[i] < '0' || ext[i] > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (ext[i] - '0');
  }
  return pid;
}

void SyncDirectoryOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

namespace {

// The replacement, its failures naming the file.
Status ReplaceNamingTheFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults) {
  CTS_TRY(RefuseReadOnly(path));
  const std::filesystem::path tmp = ScratchPath(path);
  CTS_TRY(WriteSyncedFile(tmp, bytes, path, faults));
  if (Status st = RenameFile(tmp, path, faults); !st) {
    ::unlink(tmp.c_str());
    return st;
  }
  SyncDirectoryOf(path);  // makes the rename itself lasting
  return Status::Ok();
}

}  // namespace

Status ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults) {
  Status st = ReplaceNamingTheFile(path, bytes, faults);
  // The cause alone: the caller says which file it was writing.
  const std::string named = path.string() + ": ";
  if (const size_t at = st.reason.find(named); at != std::string::npos) st.reason.erase(0, at + named.size());
  return st;
}

Status ReplaceFile(const std::filesystem::path& path, std::string_view text, FaultPlan* faults) {
  return ReplaceFile(path, AsBytes(text), faults);
}

Status AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return SystemFailure(errno, true, Doing("cannot write", path));
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  Status result = WriteAllAt(fd, bytes, -1, path.string(), faults);
  // A part-written entry is taken off again: the file stays as it was.
  if (!result && sized) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && result) result = SystemFailure(errno, true, Doing("cannot write", path));
  return result;
}

Status AppendToFile(const std::filesystem::path& path, std::string_view text, FaultPlan* faults) {
  return AppendToFile(path, AsBytes(text), faults);
}

Status WriteFileTail(const std::filesystem::path& path, uint64_t offset, std::span<const uint8_t> bytes,
                     FaultPlan* faults) {
  const std::string doing = Doing("cannot write", path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return SystemFailure(errno, true, doing);
  Status st = WriteAllAt(fd, bytes, static_cast<off_t>(offset), path.string(), faults);
  if (st && ::ftruncate(fd, static_cast<off_t>(offset + bytes.size())) != 0) st = SystemFailure(errno, true, doing);
  if (st) st = SyncFile(fd, path.string(), faults);
  if (::close(fd) != 0 && st) st = SystemFailure(errno, true, doing);
  return st;
}

Status DeleteFileIfExists(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  return SystemFailure(errno, true, Doing("cannot delete", path));
}

// --- record files ---

Result<std::vector<uint8_t>> RecordFile::ReadAll() const {
  Result<std::vector<uint8_t>> all = ReadFileBytes(path_);
  if (all) all->resize(all->size() / size_ * size_);
  return all;
}

Result<size_t> RecordFile::Count() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return size_t{0};
    return SystemFailure(errno, false, Doing("cannot read", path_));
  }
  if (!S_ISREG(st.st_mode))
    return Status::Error(kErrAccessDenied, Doing("cannot read", path_) + ": it is not a plain file");
  return static_cast<size_t>(st.st_size) / size_;
}

Result<std::vector<uint8_t>> RecordFile::ReadAt(size_t index) const { return ReadRange(index, 1); }

Result<std::vector<uint8_t>> RecordFile::ReadRange(size_t first, size_t count) const {
  const std::string doing = Doing("cannot read", path_);
  int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemFailure(errno, false, doing);
  const size_t want = count * size_;
  std::vector<uint8_t> rec(want);
  size_t done = 0;
  const off_t at = static_cast<off_t>(first * size_);
  Status st;
  while (done < want) {
    ssize_t n = ::pread(fd, rec.data() + done, want - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) st = SystemFailure(errno, false, doing);
    else if (n == 0) st = Status::Error(kErrDiskRead, doing + ": the record is beyond the end of the file");
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!st) return st;
  return rec;
}

Status RecordFile::WriteAt(size_t index, std::span<const uint8_t> record) const {
  const std::string doing = Doing("cannot write", path_);
  int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return SystemFailure(errno, true, doing);
  Status st = WriteAllAt(fd, record, static_cast<off_t>(index * size_), path_.string(), faults_);
  if (::close(fd) != 0 && st) st = SystemFailure(errno, true, doing);
  return st;
}

Status RecordFile::Append(std::span<const uint8_t> record) const {
  const std::string doing = Doing("cannot write", path_);
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return SystemFailure(errno, true, doing);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return SystemFailure(e, false, Doing("cannot read", path_));
  }
  // After the last whole record: a torn record at the end is overwritten.
  const off_t whole = static_cast<off_t>((static_cast<size_t>(st.st_size) / size_) * size_);
  Status result = WriteAllAt(fd, record, whole, path_.string(), faults_);
  if (result && ::ftruncate(fd, whole + static_cast<off_t>(record.size())) != 0)
    result = SystemFailure(errno, true, doing);
  // A record the disk took only in part is taken off again.
  if (!result) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && result) result = SystemFailure(errno, true, doing);
  return result;
}

}  // namespace cts
