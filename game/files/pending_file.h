// Small record files of pending actions (INVEST.CT and the like). Every
// change goes into the game's one pending commit (g.Pending) and reaches the
// disk with the records it goes with; a reader during the visit sees the
// file as that commit will leave it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cts {

struct Game;

// The whole file on disk, or nothing when it does not exist. A file that is
// there but cannot be read (no permission, not a plain file) and any other
// failure end the program with the run-time error and the reason.
std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file);
// The file of the game directory as the next commit leaves it: what is on
// disk with the changes waiting in g.Pending; nothing when there is neither.
std::optional<std::vector<uint8_t>> ReadPendingFile(Game& g, std::string_view name);

// The file's new contents, for the next commit.
void PutPendingFile(Game& g, std::string_view name, std::vector<uint8_t> bytes);
// One record after the last whole record of the file (created when missing;
// a torn record at the end is overwritten), for the next commit.
void AppendPendingRecord(Game& g, std::string_view name, size_t record_size, std::span<const uint8_t> record);

}  // namespace cts
