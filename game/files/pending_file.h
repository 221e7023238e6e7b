// Small record files of pending actions (INVEST.CT and the like): read whole,
// appended record by record, and rewritten by replacing the file at once
// through a scratch file of the same stem, so that a failure half-way never
// leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace cts {

// The whole file, or nothing when it does not exist. A file that is there
// but cannot be read (no permission, not a plain file) and any other failure
// end the program with the run-time error of the file system and the reason.
std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file);

// Writes bytes to scratch, flushes it to disk and renames it over file.
void ReplacePendingFile(const std::filesystem::path& file, const std::filesystem::path& scratch,
                        std::span<const uint8_t> bytes);

// Writes one record after the last whole record of file (creating the file
// when missing); a torn record at the end is overwritten.
void AppendPendingRecord(const std::filesystem::path& file, size_t record_size,
                         std::span<const uint8_t> record);

}  // namespace cts
