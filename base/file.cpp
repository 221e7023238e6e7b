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

// The failure a test arranged, and the operations counted since.
struct FaultPlan {
  FileOp Op = FileOp::Write;
  int Nth = 0;  // 0: none
  int SystemError = 0;
  int Done[4] = {0, 0, 0, 0};
};
FaultPlan& Plan() {
  static FaultPlan plan;
  return plan;
}
WriteFailure& LastFailure() {
  static WriteFailure failure;
  return failure;
}

// Counts one operation of kind op; the system error it is to fail with, or
// 0. A planned crash ends everything here, before the operation.
int Injected(FileOp op) {
  FaultPlan& p = Plan();
  const int done = ++p.Done[static_cast<int>(op)];
  if (p.Nth > 0 && p.Op == op && done == p.Nth) {
    if (p.SystemError == kCrashHere) throw SimulatedCrash{};
    return p.SystemError;
  }
  return 0;
}

// The run-time error of a failed write-side operation, remembered.
int Failed(int system_error) {
  const int code = FileErrorCode(system_error, true);
  LastFailure() = WriteFailure{code, system_error};
  return code;
}

int WriteRaw(int fd, const uint8_t* data, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = offset < 0 ? ::write(fd, data + done, size - done)
                           : ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    if (n == 0) return Failed(ENOSPC);
    done += static_cast<size_t>(n);
  }
  return 0;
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

// A file the sysop made read-only: kErrAccessDenied (remembered), else 0.
int RefuseReadOnly(const std::filesystem::path& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Failed(EACCES);
  return 0;
}

// Writes bytes to a new file at tmp, with the permissions of the file it is
// to replace (when that is there), and syncs it; 0 or the run-time error
// (tmp is then removed).
int WriteSyncedFile(const std::filesystem::path& tmp, std::span<const uint8_t> bytes,
                    const std::filesystem::path& replacing) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(errno);
  struct stat old {};
  int err = 0;
  if (::stat(replacing.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) err = Failed(errno);
  if (err == 0) err = WriteAllAt(fd, bytes, 0);
  if (err == 0) err = SyncFile(fd);
  if (::close(fd) != 0 && err == 0) err = Failed(errno);
  if (err != 0) ::unlink(tmp.c_str());
  return err;
}

// A hard link to path under backup; 0, or the system error.
int LinkFile(const std::filesystem::path& path, const std::filesystem::path& backup) {
  if (int e = Injected(FileOp::Link); e != 0) return e;
  return ::link(path.c_str(), backup.c_str()) == 0 ? 0 : errno;
}

bool NoHardLinks(int e) { return e == EPERM || e == EOPNOTSUPP || e == EXDEV || e == EMLINK; }

}  // namespace

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, int* error,
                         size_t max_bytes) {
  return ReadWhole(path, out, error, max_bytes);
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, int* error,
                         size_t max_bytes) {
  return ReadWhole(path, out, error, max_bytes);
}

int WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  if (int e = Injected(FileOp::Write); e != 0) {
    // A disk that fills up takes part of the bytes first.
    WriteRaw(fd, bytes.data(), bytes.size() / 2, offset);
    return Failed(e);
  }
  return WriteRaw(fd, bytes.data(), bytes.size(), offset);
}

int SyncFile(int fd) {
  if (int e = Injected(FileOp::Sync); e != 0) return Failed(e);
  return ::fsync(fd) == 0 ? 0 : Failed(errno);
}

int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (int e = Injected(FileOp::Rename); e != 0) return Failed(e);
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : Failed(errno);
}

WriteFailure LastWriteFailure() { return LastFailure(); }
void ForgetWriteFailure() { LastFailure() = WriteFailure{}; }

void ArrangeFileFault(FileOp op, int nth, int system_error) {
  Plan() = FaultPlan{op, nth, system_error, {0, 0, 0, 0}};
}
void ClearFileFault() { Plan() = FaultPlan{}; }
int FileOpsDone(FileOp op) { return Plan().Done[static_cast<int>(op)]; }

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
  // A file the sysop made read-only is not replaced (as writing to it in
  // place would fail); a replaced file keeps the old one's permissions.
  int err = RefuseReadOnly(path);
  if (err == 0) err = WriteSyncedFile(tmp, bytes, path);
  if (err == 0) {
    err = RenameFile(tmp, path);
    if (err != 0) ::unlink(tmp.c_str());
  }
  *sys_errno = err != 0 ? LastFailure().SystemError : 0;
  if (err != 0) return err;
  SyncDirectoryOf(path);  // makes the rename itself lasting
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
  if (fd < 0) return Failed(errno);
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  int err = WriteAllAt(fd, bytes, -1);
  // A part-written entry is taken off again: the file stays as it was.
  if (err != 0 && sized) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && err == 0) err = Failed(errno);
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

int RollFile(const std::filesystem::path& current, const std::filesystem::path& previous,
             std::span<const uint8_t> fresh) {
  auto beside = [&](const char* ext) {
    std::filesystem::path p = current;
    p.replace_extension(ext);
    return p;
  };
  const auto fresh_tmp = beside(".$$$");
  const auto moving = beside(".$$N");  // current, on its way to previous
  const auto kept = beside(".$$Y");    // the old previous, until the end
  ::unlink(moving.c_str());
  ::unlink(kept.c_str());
  if (int err = RefuseReadOnly(current); err != 0) return err;
  if (int err = WriteSyncedFile(fresh_tmp, fresh, current); err != 0) return err;
  const auto give_up = [&](int err) {
    ::unlink(fresh_tmp.c_str());
    ::unlink(moving.c_str());
    ::unlink(kept.c_str());
    return err;
  };
  int e = LinkFile(current, moving);
  if (NoHardLinks(e)) {
    // A file system without hard links: the plain way round.
    ::unlink(fresh_tmp.c_str());
    if (int err = DeleteFileIfExists(previous); err != 0) return err;
    if (int err = RenameFile(current, previous); err != 0) return err;
    return WriteFileAtomically(current, fresh);
  }
  if (e != 0) return give_up(Failed(e));
  const bool had_previous = FileExists(previous);
  if (had_previous) {
    if (int e2 = LinkFile(previous, kept); e2 != 0) return give_up(Failed(e2));
  }
  if (int err = RenameFile(moving, previous); err != 0) return give_up(err);
  if (int err = RenameFile(fresh_tmp, current); err != 0) {
    // previous gets its old contents back.
    if (had_previous) ::rename(kept.c_str(), previous.c_str());
    else ::unlink(previous.c_str());
    return give_up(err);
  }
  SyncDirectoryOf(current);
  ::unlink(kept.c_str());
  return 0;
}

std::filesystem::path BackupPath(const std::filesystem::path& path) {
  std::filesystem::path b = path;
  b.replace_extension(".$$B");
  return b;
}

namespace {
int ReplaceSet(std::span<const FileReplacement> files, std::filesystem::path* failed);
}  // namespace

int ReplaceFilesTogether(std::span<const FileReplacement> files, std::filesystem::path* failed) {
  const int err = ReplaceSet(files, failed);
  if (err != 0 && failed && failed->empty() && !files.empty()) *failed = files.front().Path;
  return err;
}

namespace {

int ReplaceSet(std::span<const FileReplacement> files, std::filesystem::path* failed) {
  const auto at = [&](size_t i) {
    if (failed) *failed = files[i].Path;
  };
  const size_t n = files.size();
  if (n == 0) return 0;
  // A file the sysop made read-only is not replaced: none of the set is.
  for (size_t i = 0; i < n; ++i)
    if (int err = RefuseReadOnly(files[i].Path); err != 0) return at(i), err;
  std::vector<bool> written(n, false), backed_up(n, false), made(n, false);
  const auto clean_up = [&] {
    for (size_t i = 0; i < n; ++i) {
      if (written[i]) ::unlink(AtomicTempPath(files[i].Path).c_str());
      if (backed_up[i]) ::unlink(BackupPath(files[i].Path).c_str());
      if (made[i]) ::unlink(files[i].Path.c_str());
    }
  };
  // A file of the set that is not there yet starts empty, so that every file
  // has an old contents to go back to.
  for (size_t i = 0; i < n; ++i) {
    if (FileExists(files[i].Path)) continue;
    int fd = ::open(files[i].Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int e = errno;
      at(i);
      clean_up();
      return Failed(e);
    }
    ::close(fd);
    made[i] = true;
  }
  // Every new file on the disk first: a full disk stops here, with nothing changed.
  for (size_t i = 0; i < n; ++i) {
    if (int err = WriteSyncedFile(AtomicTempPath(files[i].Path), files[i].Bytes, files[i].Path);
        err != 0) {
      at(i);
      clean_up();
      return err;
    }
    written[i] = true;
  }
  // The old files kept under a second name while the renames run; the first
  // file's backup is made last, so that while it is there every backup is.
  bool linked = true;
  for (size_t i = n; i-- > 0;) {
    const auto backup = BackupPath(files[i].Path);
    ::unlink(backup.c_str());  // left by a crash
    const int e = LinkFile(files[i].Path, backup);
    if (e == 0) {
      backed_up[i] = true;
    } else if (NoHardLinks(e)) {
      linked = false;  // a file system without hard links goes on without them
    } else {
      at(i);
      clean_up();
      return Failed(e);
    }
  }
  if (!linked) {
    for (size_t i = 0; i < n; ++i) {
      if (backed_up[i]) ::unlink(BackupPath(files[i].Path).c_str());
      backed_up[i] = false;
    }
  }
  SyncDirectoryOf(files[0].Path);
  for (size_t i = 0; i < n; ++i) {
    if (int err = RenameFile(AtomicTempPath(files[i].Path), files[i].Path); err != 0) {
      at(i);
      // The files renamed so far get their old contents back (the first
      // file last: its backup marks the set as unfinished until then).
      for (size_t j = i; j-- > 0;) {
        if (backed_up[j] &&
            ::rename(BackupPath(files[j].Path).c_str(), files[j].Path.c_str()) == 0)
          backed_up[j] = false;
        written[j] = false;  // renamed already
      }
      clean_up();
      return err;
    }
  }
  for (size_t i = 0; i < n; ++i) written[i] = made[i] = false;
  SyncDirectoryOf(files[0].Path);
  clean_up();  // the first backup goes first: from then on the new files stand
  return 0;
}

}  // namespace

void RecoverFilesTogether(const std::filesystem::path& first) {
  std::filesystem::path dir = first.parent_path();
  if (dir.empty()) dir = ".";
  const bool unfinished = FileExists(BackupPath(first));
  std::error_code ec;
  std::vector<std::filesystem::path> backups;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == BackupPath(first).extension()) backups.push_back(entry.path());
  // The first file last: until its backup goes, the set stays unfinished.
  std::sort(backups.begin(), backups.end(), [&](const auto& a, const auto& b) {
    const bool a_first = a == BackupPath(first), b_first = b == BackupPath(first);
    return a_first != b_first ? b_first : a < b;
  });
  for (const auto& backup : backups) {
    std::filesystem::path path = backup;
    path.replace_extension(first.extension());
    ::unlink(AtomicTempPath(path).c_str());
    struct stat now {}, old {};
    const bool is_there = ::stat(path.c_str(), &now) == 0;
    if (!unfinished || ::stat(backup.c_str(), &old) != 0) {
      ::unlink(backup.c_str());
      continue;
    }
    const bool replaced = !is_there || now.st_ino != old.st_ino || now.st_dev != old.st_dev;
    if (!replaced) {
      ::unlink(backup.c_str());
      if (old.st_size == 0) ::unlink(path.c_str());  // made empty for the set: as good as none
    } else if (old.st_size == 0) {
      // The set made this file: it had none before.
      ::unlink(path.c_str());
      ::unlink(backup.c_str());
    } else {
      ::rename(backup.c_str(), path.c_str());  // the old contents back
    }
  }
  // Scratch files of the set's kind that a crash left before any backup.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != AtomicTempPath(first).extension()) continue;
    std::filesystem::path path = entry.path();
    path.replace_extension(first.extension());
    if (FileExists(path)) ::unlink(entry.path().c_str());
  }
  SyncDirectoryOf(first);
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
  // A record the disk took only in part is taken off again.
  if (err != 0) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && err == 0) err = FileErrorCode(errno, true);
  return err == 0 ? Status::Ok() : Failure(err, "write");
}

}  // namespace cts
