// What an older build of the game left behind when it died in the middle of
// a save, finished or thrown away before the files are read again:
// - SAVE.NEW: pending-action files that build put in place after the record
//   files. It holds every new file image behind a fingerprint of the
//   EMPIRES.CT it was written for; when that EMPIRES.CT is on disk the
//   images are put in place, otherwise SAVE.NEW is thrown away. Putting
//   whole images in place twice changes nothing.
// - a set of files it was replacing together: each old file kept as a hard
//   link with the extension $$B while the renames ran, the set's first file
//   (EMPIRES.CT) last. While EMPIRES.$$B is there the set was cut short and
//   every file already replaced gets its old contents back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cts {

struct Game;

// Finishes or throws away a SAVE.NEW.
void RecoverSavedTogether(Game& g);
// Undoes a set replacement cut short, in the directory.
void RecoverOlderSave(const std::filesystem::path& dir);

// SAVE.NEW: the fingerprint of the EMPIRES.CT it was written for, each file's
// name (ShortString[12]), size (U32) and image, and a fingerprint of all that.
using JournalFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
std::vector<uint8_t> EncodeJournal(std::span<const uint8_t> empires_image, const JournalFiles& files);
// The files of a journal written for empires_image; nothing when it was
// written for other records, is cut or changed anywhere, or names a file
// outside the game directory.
std::optional<JournalFiles> DecodeJournal(std::span<const uint8_t> journal,
                                          std::span<const uint8_t> empires_image);

}  // namespace cts
