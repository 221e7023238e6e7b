// Narrow file operations for the game's data files. Each opens the file,
// does one thing and closes it again. Failures come back as the run-time
// error code the program ends with (0 = success), so callers decide between
// "missing" and "fatal" themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sys/types.h>
#include <span>
#include <string_view>
#include <vector>

#include "platform/exit.h"

namespace cts {

// Run-time error codes of the file system, as the program's exit codes.
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;

// The run-time error for a failed system call (errno value).
int FileErrorCode(int errno_value, bool writing);

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file. Missing: the file cannot be opened; *error then tells
// why (kErrFileNotFound or kErrPathNotFound when it does not exist,
// kErrAccessDenied for no permission or a directory). Failed: it was opened
// but reading failed; *error gets the run-time error code.
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                         int* error = nullptr);

bool FileExists(const std::filesystem::path& path);
// The Missing of ReadWholeFile was for a file that is not there at all.
inline bool IsNotThere(int error) { return error == kErrFileNotFound || error == kErrPathNotFound; }

// Replaces the file's contents as one step: the bytes are written to a
// temporary file beside it (the same name with the extension "$$$"), flushed
// to the disk, and renamed over the old file. If anything fails the old file
// is left as it was, the temporary file is removed and the run-time error
// code is returned; 0 on success.
int WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// The same through a scratch file of the caller's choosing.
int WriteFileThrough(const std::filesystem::path& path, const std::filesystem::path& scratch,
                     std::span<const uint8_t> bytes);
// Moves current's contents to previous and gives current the fresh bytes,
// all or nothing: on a failure both files keep what they held. Scratch
// files of current's stem (.$$$, .$$N, .$$B) are used on the way.
int RollFile(const std::filesystem::path& current, const std::filesystem::path& previous,
             std::span<const uint8_t> fresh);
// The temporary name WriteFileAtomically uses for a file.
std::filesystem::path AtomicTempPath(const std::filesystem::path& path);
// WriteFileAtomically, ending the program with the run-time error on failure.
void WriteFileAtomicallyOrEnd(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Appends bytes to the file, creating it when missing; 0 or the run-time error.
int AppendToFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
int AppendToFile(const std::filesystem::path& path, std::string_view text);

// Deletes the file when it exists; 0, or the run-time error when it exists
// and cannot be deleted.
int DeleteFileIfExists(const std::filesystem::path& path);

// One file of a set that is replaced together.
struct FileReplacement {
  std::filesystem::path Path;
  std::vector<uint8_t> Bytes;
};
// Replaces every file of the set, or none: each new file is written beside
// its old one and synced first; only then are they renamed into place, in
// the order given. If a rename fails, the files already renamed get their
// old contents back (kept as hard links under BackupPath while the renames
// run). Returns 0 or the run-time error. A crash during the renames leaves
// every file whole, some old and some new.
int ReplaceFilesTogether(std::span<const FileReplacement> files);
std::filesystem::path BackupPath(const std::filesystem::path& path);
// Run before the files of such a set are read again (paths in the same order
// as they were replaced, every file that may be in the set): when the
// program died during the renames (the first file's backup is still there),
// every file already replaced gets its old contents back and a file the
// replacement made is removed, so that the set is as it was before; after a
// finished replacement only leftover backups and scratch files go.
void RecoverFilesTogether(std::span<const std::filesystem::path> paths);

// --- the operations every writer of the game's files goes through ---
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
// would: a write that fails has written the first half of its bytes. The
// counts of operations done start afresh with every ArrangeFileFault and
// ClearFileFault, so a test can count a run's operations and then walk every
// one of them.
// With kCrashHere for the system error, the nth operation throws
// SimulatedCrash instead, before it runs: what a program killed at that
// moment would leave.
enum class FileOp { Write, Sync, Rename, Link };
constexpr int kCrashHere = -1;
struct SimulatedCrash {};
void ArrangeFileFault(FileOp op, int nth, int system_error);
void ClearFileFault();
int FileOpsDone(FileOp op);

}  // namespace cts
