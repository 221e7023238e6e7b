// Narrow file operations for the game's data files. Each opens the file,
// does one thing and closes it again. Failures come back as the run-time
// error code the program ends with (0 = success), so callers decide between
// "missing" and "fatal" themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit.h"

namespace cts {

// Run-time error codes of the file system, as the program's exit codes.
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;

// The run-time error for a failed system call (errno value).
int FileErrorCode(int errno_value, bool writing);

// The sysop's line for a fatal error on a file: its name, what went wrong
// with the run-time error code, and what to do about it (`advice`, or a
// word chosen by the error when empty).
std::string FileFaultText(int code, const std::filesystem::path& file, bool writing,
                          std::string_view advice = {});
// Ends the program with the run-time error, telling the sysop about the file.
[[noreturn]] void EndOnFileError(int code, const std::filesystem::path& file, bool writing,
                                 std::string_view advice = {});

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

}  // namespace cts
