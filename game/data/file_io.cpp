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

namespace {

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

int WriteAll(int fd, std::span<const uint8_t> bytes) { return WriteAllAt(fd, bytes, -1); }

void SyncDirectoryOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Writes bytes to a new file at tmp and syncs it; 0 or the run-time error
// (tmp is then removed).
int WriteSyncedFile(const std::filesystem::path& tmp, std::span<const uint8_t> bytes) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(errno);
  int err = WriteAll(fd, bytes);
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

}  // namespace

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
  return WriteFileThrough(path, AtomicTempPath(path), bytes);
}

int WriteFileThrough(const std::filesystem::path& path, const std::filesystem::path& scratch,
                     std::span<const uint8_t> bytes) {
  if (int err = WriteSyncedFile(scratch, bytes); err != 0) return err;
  if (int err = RenameFile(scratch, path); err != 0) {
    ::unlink(scratch.c_str());
    return err;
  }
  SyncDirectoryOf(path);  // makes the rename itself lasting
  return 0;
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
  const auto kept = beside(".$$B");    // the old previous, until the end
  ::unlink(moving.c_str());
  ::unlink(kept.c_str());
  if (int err = WriteSyncedFile(fresh_tmp, fresh); err != 0) return err;
  const auto give_up = [&](int err) {
    ::unlink(fresh_tmp.c_str());
    ::unlink(moving.c_str());
    ::unlink(kept.c_str());
    return err;
  };
  int e = LinkFile(current, moving);
  if (e == EPERM || e == EOPNOTSUPP || e == EXDEV || e == EMLINK) {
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

int ReplaceFilesTogether(std::span<const FileReplacement> files) {
  const size_t n = files.size();
  std::vector<bool> written(n, false), backed_up(n, false), existed(n, false);
  const auto clean_up = [&] {
    for (size_t i = 0; i < n; ++i) {
      if (written[i]) ::unlink(AtomicTempPath(files[i].Path).c_str());
      if (backed_up[i]) ::unlink(BackupPath(files[i].Path).c_str());
    }
  };
  // Every new file on the disk first: a full disk stops here, with nothing changed.
  for (size_t i = 0; i < n; ++i) {
    if (int err = WriteSyncedFile(AtomicTempPath(files[i].Path), files[i].Bytes); err != 0) {
      clean_up();
      return err;
    }
    written[i] = true;
  }
  // The old files kept under a second name while the renames run; the first
  // file's backup is made last, so that while it is there every backup is.
  for (size_t i = n; i-- > 0;) {
    const auto backup = BackupPath(files[i].Path);
    ::unlink(backup.c_str());  // left by a crash
    existed[i] = FileExists(files[i].Path);
    if (!existed[i]) continue;
    const int e = LinkFile(files[i].Path, backup);
    if (e == 0) {
      backed_up[i] = true;
    } else if (e != EPERM && e != EOPNOTSUPP && e != EXDEV && e != EMLINK) {
      // (A file system without hard links goes on without the backups.)
      clean_up();
      return Failed(e);
    }
  }
  if (n > 0) SyncDirectoryOf(files[0].Path);
  for (size_t i = 0; i < n; ++i) {
    if (int err = RenameFile(AtomicTempPath(files[i].Path), files[i].Path); err != 0) {
      // The files renamed so far get their old contents back (the first
      // file last: its backup marks the set as unfinished until then).
      for (size_t j = i; j-- > 0;) {
        if (backed_up[j]) {
          if (::rename(BackupPath(files[j].Path).c_str(), files[j].Path.c_str()) == 0)
            backed_up[j] = false;
        } else if (!existed[j]) {
          ::unlink(files[j].Path.c_str());
        }
      }
      for (size_t j = 0; j < i; ++j) written[j] = false;  // already renamed
      clean_up();
      return err;
    }
  }
  for (size_t i = 0; i < n; ++i) written[i] = false;
  if (n > 0) SyncDirectoryOf(files[0].Path);
  clean_up();  // the first backup goes first: from then on the new files stand
  return 0;
}

void RecoverFilesTogether(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return;
  const bool unfinished = FileExists(BackupPath(paths[0]));
  for (const auto& path : paths) {
    const auto backup = BackupPath(path);
    ::unlink(AtomicTempPath(path).c_str());
    struct stat now {}, old {};
    const bool is_there = ::stat(path.c_str(), &now) == 0;
    const bool has_backup = ::stat(backup.c_str(), &old) == 0;
    if (!unfinished) {
      if (has_backup) ::unlink(backup.c_str());
      continue;
    }
    if (has_backup) {
      const bool replaced = !is_there || now.st_ino != old.st_ino || now.st_dev != old.st_dev;
      if (replaced) ::rename(backup.c_str(), path.c_str());  // the old contents back
      else ::unlink(backup.c_str());
    } else if (is_there) {
      ::unlink(path.c_str());  // made by the replacement: it had no old file
    }
  }
  SyncDirectoryOf(paths[0]);
}

void WriteFileAtomicallyOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (int err = WriteFileAtomically(path, bytes); err != 0) EndProgram(err);
}

int AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(errno);
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  int err = WriteAll(fd, bytes);
  // A part-written entry is taken off again: the file stays as it was.
  if (err != 0 && sized) (void)::ftruncate(fd, st.st_size);
  if (::close(fd) != 0 && err == 0) err = Failed(errno);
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
