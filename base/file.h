// Narrow file operations shared by every program. Each opens the file, does
// one thing and closes it again. Every failure comes back as a Status: the
// run-time error code (the program's exit code when it is fatal), a reason
// naming the file and the cause in words ("the disk is full", "the file is
// not there"), and the system's error number, so that callers decide
// between "missing" and "fatal" themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cts {

constexpr size_t kAnySize = std::numeric_limits<size_t>::max();

// --- failures on demand, for tests ---
// A plan of failures for the operations a caller hands it to: the nth
// write, sync or rename from the plan's start fails with a system error
// (ENOSPC, EIO, ...), as a full or failing disk would: a write that fails
// has written the first half of its bytes. With kCrashHere for the error,
// the nth operation throws SimulatedCrash instead, before it runs: what a
// program killed at that moment would leave. The counts of operations done
// start afresh with every Arrange and Clear, so a test can count a run's
// operations and then walk every one of them. The operations take the plan
// as a pointer; none (the program's own runs) means nothing ever fails on
// purpose and nothing is counted.
enum class FileOp { Write, Sync, Rename };
constexpr int kCrashHere = -1;
struct SimulatedCrash {};
class FaultPlan {
 public:
  void Arrange(FileOp op, int nth, int system_error);
  void Clear();
  int Done(FileOp op) const { return done_[static_cast<int>(op)]; }
  // Counts one operation of kind op; the system error it is to fail with,
  // or 0. A planned crash ends everything here, before the operation.
  int Count(FileOp op);

 private:
  FileOp op_ = FileOp::Write;
  int nth_ = 0;  // 0: none
  int system_error_ = 0;
  int done_[3] = {0, 0, 0};
};

// The whole file, at most max_bytes of it. Only a regular file is read: a
// directory, a named pipe or a device is refused (kErrAccessDenied), and a
// pipe with no writer is never waited for. A file that is not there fails
// with kErrFileNotFound or kErrPathNotFound (IsNotThere); one that was opened
// but could not be read with kErrDiskRead.
Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, size_t max_bytes = kAnySize);
Result<std::string> ReadFileText(const std::filesystem::path& path, size_t max_bytes = kAnySize);

// For a caller that only needs to know whether it got the file.
enum class ReadStatus { Ok, Missing, Failed };
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                         size_t max_bytes = kAnySize);
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, size_t max_bytes = kAnySize);

// A regular file is there.
bool FileExists(const std::filesystem::path& path);
// The failure was for a file (or a directory on its path) that is not there at all.
bool IsNotThere(const Status& failure);

// Replaces the file's contents as one step: the bytes are written to a
// scratch file beside it that is this process's own (ScratchPath), synced,
// and renamed over the old file. If anything fails the old file is left as
// it was and the scratch file is removed. A file the sysop made read-only is
// not replaced; a replaced file keeps its permissions. The reason of a
// failure is its cause alone ("the disk is full"): the caller names the file.
Status ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FaultPlan* faults = nullptr);
Status ReplaceFile(const std::filesystem::path& path, std::string_view text, FaultPlan* faults = nullptr);
// The scratch name this process uses for the file: the name with ".$" and
// the process id after it, so that no two processes ever share one.
std::filesystem::path ScratchPath(const std::filesystem::path& path);
std::filesystem::path ScratchPath(const std::filesystem::path& path, long pid);
// The process id of the writer whose scratch name the path is; 0 for any
// other name.
long ScratchWriterOf(const std::filesystem::path& path);

// Appends bytes to the file, creating it when missing; a part-written
// append is taken off again.
Status AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    FaultPlan* faults = nullptr);
Status AppendToFile(const std::filesystem::path& path, std::string_view text, FaultPlan* faults = nullptr);

// Writes bytes at offset, cuts the file there (created when missing) and
// syncs it: the same call again leaves the same file.
Status WriteFileTail(const std::filesystem::path& path, uint64_t offset, std::span<const uint8_t> bytes,
                     FaultPlan* faults = nullptr);

// Deletes the file when it exists.
Status DeleteFileIfExists(const std::filesystem::path& path);

// Makes the renames and removals in the file's directory lasting.
void SyncDirectoryOf(const std::filesystem::path& path);

// --- the operations every writer of files goes through ---
// Writes all bytes at offset (pwrite), or at the descriptor's position when
// offset is -1. The failure names what (the file's name) is written.
Status WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset, std::string_view what,
                  FaultPlan* faults = nullptr);
Status SyncFile(int fd, std::string_view what, FaultPlan* faults = nullptr);
Status RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, FaultPlan* faults = nullptr);

// The failure of a system call on the file, in words; the reason starts with
// doing ("cannot write X").
Status SystemFailure(int system_error, bool writing, std::string_view doing);
// The run-time error code alone for a failed system call (errno value).
int FileErrorCode(int errno_value, bool writing);

// A file of fixed-size records. A torn record at the end (fewer bytes than a
// whole record, left by a write cut short) is not counted, is never read and
// is overwritten by the next Append.
class RecordFile {
 public:
  // Its writes go through faults (none: nothing fails on purpose).
  RecordFile(std::filesystem::path path, size_t record_size, FaultPlan* faults = nullptr)
      : path_(std::move(path)), size_(record_size), faults_(faults) {}

  const std::filesystem::path& Path() const { return path_; }
  size_t RecordSize() const { return size_; }

  // The number of whole records; 0 when the file is missing.
  Result<size_t> Count() const;
  // Every whole record's bytes, in file order; a file that is not there
  // fails with IsNotThere.
  Result<std::vector<uint8_t>> ReadAll() const;
  // The record at index (0 = the first).
  Result<std::vector<uint8_t>> ReadAt(size_t index) const;
  // count records from index first on, in one read (all of them must be there).
  Result<std::vector<uint8_t>> ReadRange(size_t first, size_t count) const;
  // Overwrites the record at index; the file must exist.
  Status WriteAt(size_t index, std::span<const uint8_t> record) const;
  // Writes one record after the last whole record (creating the file when
  // missing); a torn record at the end is overwritten.
  Status Append(std::span<const uint8_t> record) const;
  // Keeps only the records keep() says yes to, in order, putting the new file
  // in place at once (ReplaceFile). A file that keeps every record (and has
  // no torn end) is left as it is.
  template <typename Keep>
  Status Compact(Keep keep) const {
    Result<std::vector<uint8_t>> all = ReadFileBytes(path_);
    if (!all) return IsNotThere(all.status()) ? Status::Ok() : all.status();
    std::vector<uint8_t> kept;
    for (size_t at = 0; at + size_ <= all->size(); at += size_) {
      std::span<const uint8_t> rec(all->data() + at, size_);
      if (keep(rec)) kept.insert(kept.end(), rec.begin(), rec.end());
    }
    if (kept.size() == all->size()) return Status::Ok();
    return ReplaceFile(path_, kept, faults_);
  }

 private:
  std::filesystem::path path_;
  size_t size_;
  FaultPlan* faults_;
};

}  // namespace cts
