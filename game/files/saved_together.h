// Pending-action files that must reach the disk together with the record
// files or not at all: their goods (a trade deal's offer, say) are counted in
// EMPIRES.CT, which is written only when the records are saved. During a
// visit such a file is changed only in g.SavedTogether, and SaveGameFiles
// puts the new contents in place with the records, in three steps:
//   1. SAVE.NEW is written (synced, renamed into place): every new file
//      image behind a fingerprint of the EMPIRES.CT about to be written;
//   2. EMPIRES.CT, GAMEDATA.CT and PIRATES.CT are written;
//   3. each file is replaced by its new image (through a scratch file of the
//      same stem with the extension PAK), and SAVE.NEW is deleted.
// A program that ends before step 2 leaves the old records and the old files.
// One that ends after it leaves SAVE.NEW behind, and the next load of the
// records finishes step 3 when the EMPIRES.CT on disk is the one SAVE.NEW was
// written for, and throws SAVE.NEW away when it is not. Step 3 replaces whole
// files, so doing it twice changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cts {

struct Game;

// The file as it stands now: its image waiting for the save, otherwise the
// file on disk; nothing when there is neither.
std::optional<std::vector<uint8_t>> FileSavedTogether(Game& g, std::string_view name);
// Sets the image the next save puts in place (name: an 8.3 name of the game
// directory).
void KeepSavedTogether(Game& g, std::string_view name, std::vector<uint8_t> image);

// The three steps, for the loading and saving of the record files.
void PrepareSavedTogether(Game& g);
void FinishSavedTogether(Game& g);
void RecoverSavedTogether(Game& g);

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
