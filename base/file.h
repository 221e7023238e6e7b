// Narrow file operations shared by every program. Each opens the file, does
// one thing and closes it again. Failures come back as the run-time error
// code (0 = success), so callers decide between "missing" and "fatal"
// themselves; the Status forms add the reason in words.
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

// The run-time error for a failed system call (errno value).
int FileErrorCode(int errno_value, bool writing);

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file, at most max_bytes of it. Only a regular file is read:
// a directory, a named pipe or a device counts as Missing, and a pipe with no
// writer is never waited for. Missing: the file cannot be opened; *error then
// tells why (kErrFileNotFound or kErrPathNotFound when it does not exist,
// kErrAccessDenied for no permission or a file that is not a regular one).
// Failed: it was opened but reading failed; *error gets the run-time error.
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                         int* error = nullptr,
                         size_t max_bytes = std::numeric_limits<size_t>::max());
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, int* error = nullptr,
                         size_t max_bytes = std::numeric_limits<size_t>::max());

// A regular file is there.
bool FileExists(const std::filesystem::path& path);
// The Missing of ReadWholeFile was for a file that is not there at all.
inline bool IsNotThere(int error) { return error == kErrFileNotFound || error == kErrPathNotFound; }

// Replaces the file's contents as one step: the bytes are written to a
// temporary file beside it (the same name with the extension "$$$", or the
// temporary path given), flushed to the disk, and renamed over the old file.
// If anything fails the old file is left as it was, the temporary file is
// removed and the run-time error code is returned; 0 on success.
int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        const std::filesystem::path& temp);
// The same, with the reason (the system's words for the failure) on failure.
Status ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Status ReplaceFile(const std::filesystem::path& path, std::string_view text);
// The temporary name WriteFileAtomically uses for a file.
std::filesystem::path AtomicTempPath(const std::filesystem::path& path);

// Appends bytes to the file, creating it when missing; 0 or the run-time error.
int AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
int AppendToFile(const std::filesystem::path& path, std::string_view text);

// Deletes the file when it exists; 0, or the run-time error when it exists
// and cannot be deleted.
int DeleteFileIfExists(const std::filesystem::path& path);

// Moves current's contents to previous and gives current the fresh bytes,
// all or nothing: on a failure both files keep what they held. Scratch
// files of current's stem (.$$$, .$$N, .$$Y) are used on the way.
int RollFile(const std::filesystem::path& current, const std::filesystem::path& previous,
             std::span<const uint8_t> fresh);

// One file of a set that is replaced together.
struct FileReplacement {
  std::filesystem::path Path;
  std::vector<uint8_t> Bytes;
};
// Replaces every file of the set, or none: each new file is written beside
// its old one and synced first; only then are they renamed into place, in
// the order given. While the renames run, each old file is kept as a hard
// link under BackupPath (a file not there yet starts empty), so that if a
// rename fails the files already renamed get their old contents back.
// Returns 0 or the run-time error, with the file it failed on in *failed.
// A file the sysop made read-only is not replaced, and then none of the set
// is; a replaced file keeps its permissions. The files share one directory
// and one extension; no other file of theirs may have a backup there.
int ReplaceFilesTogether(std::span<const FileReplacement> files,
                         std::filesystem::path* failed = nullptr);
std::filesystem::path BackupPath(const std::filesystem::path& path);
// Run before the files of such a set are read again, with the set's first
// file: when the program died during the renames (the first file's backup
// is still there), every file already replaced gets its old contents back
// (one the set made goes again), so that the set is as it was before; after
// a finished replacement only leftover backups and scratch files go.
void RecoverFilesTogether(const std::filesystem::path& first);

// --- the operations every writer of files goes through ---
// Each returns 0 or the run-time error, and a failure is remembered (see
// LastWriteFailure).

// Writes all bytes at offset (pwrite), or at the descriptor's position when
// offset is -1.
int WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset);
int SyncFile(int fd);
int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The last write, sync or rename that failed in this program: its run-time
// error and the system's error number (ENOSPC for a full disk); 0 and 0
// when none failed since ForgetWriteFailure.
struct WriteFailure {
  int Code = 0;
  int SystemError = 0;
};
WriteFailure LastWriteFailure();
void ForgetWriteFailure();

// --- failures on demand, for tests ---
// The disk can be made to fail the nth write, sync, rename or link from now
// on with a system error (ENOSPC, EIO, ...), as a full or failing disk
// would: a write that fails has written the first half of its bytes. With
// kCrashHere for the error, the nth operation throws SimulatedCrash instead,
// before it runs: what a program killed at that moment would leave. The
// counts of operations done start afresh with every ArrangeFileFault and
// ClearFileFault, so a test can count a run's operations and then walk every
// one of them.
enum class FileOp { Write, Sync, Rename, Link };
constexpr int kCrashHere = -1;
struct SimulatedCrash {};
void ArrangeFileFault(FileOp op, int nth, int system_error);
void ClearFileFault();
int FileOpsDone(FileOp op);

// A file of fixed-size records. A torn record at the end (fewer bytes than a
// whole record, left by a write cut short) is not counted, is never read and
// is overwritten by the next Append.
class RecordFile {
 public:
  RecordFile(std::filesystem::path path, size_t record_size)
      : path_(std::move(path)), size_(record_size) {}

  const std::filesystem::path& Path() const { return path_; }
  size_t RecordSize() const { return size_; }

  // The number of whole records; 0 when the file is missing.
  Result<size_t> Count() const;
  // Every whole record's bytes, in file order; Missing when the file is not
  // there (error = why), Failed when it cannot be read.
  ReadStatus ReadAll(std::vector<uint8_t>& out, int* error = nullptr) const;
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
  // in place at once through the temporary file temp. A file that keeps
  // every record (and has no torn end) is left as it is.
  template <typename Keep>
  Status Compact(const std::filesystem::path& temp, Keep keep) const {
    std::vector<uint8_t> all;
    int error = 0;
    switch (ReadWholeFile(path_, all, &error)) {
      case ReadStatus::Ok: break;
      case ReadStatus::Missing: return IsNotThere(error) ? Status::Ok() : Failure(error, "read");
      case ReadStatus::Failed: return Failure(error, "read");
    }
    std::vector<uint8_t> kept;
    for (size_t at = 0; at + size_ <= all.size(); at += size_) {
      std::span<const uint8_t> rec(all.data() + at, size_);
      if (keep(rec)) kept.insert(kept.end(), rec.begin(), rec.end());
    }
    if (kept.size() == all.size()) return Status::Ok();
    const int err = WriteFileAtomically(path_, kept, temp);
    return err == 0 ? Status::Ok() : Failure(err, "write");
  }

 private:
  Status Failure(int code, const char* what) const;
  std::filesystem::path path_;
  size_t size_;
};

}  // namespace cts
