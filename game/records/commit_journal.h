// A set of file changes that reach the disk together or not at all, as far as
// anyone reading the files can tell: the new contents of every file and the
// files to remove are first written into one journal file (put in place
// whole), then carried out, then the journal goes. A run that dies on the way
// leaves the journal; the next load of the game files carries it out again
// before anything is read, so nothing is lost and nothing is done twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace cts {

inline constexpr std::string_view kCommitJournalFile = "COMMIT.JNL";

struct FileCommit {
  struct Write {
    std::string Name;  // in the game directory
    std::vector<uint8_t> Bytes;
  };
  // A file removed once the rest is in place, but only while it still holds
  // what was taken from it (a file of the same name that came later stays).
  struct Removal {
    std::filesystem::path Path;
    uint64_t Size = 0;
    uint64_t Hash = 0;
  };
  std::vector<Write> Writes;
  std::vector<Removal> Removals;

  // The new contents of a file (a later one replaces an earlier one).
  void Put(std::string name, std::vector<uint8_t> bytes);
  // The contents this commit gives the file so far; false when it gives none.
  const std::vector<uint8_t>* Pending(std::string_view name) const;
  void Remove(const std::filesystem::path& path, const std::vector<uint8_t>& contents);
  bool Empty() const { return Writes.empty() && Removals.empty(); }
};

uint64_t ContentHash(std::span<const uint8_t> bytes);

// COMMIT.JNL: "CTSCOMMIT1", the writes (name, size, bytes) and the removals
// (path, size, hash), each count, length and number little-endian, and the
// hash of all that at the end.
std::vector<uint8_t> EncodeCommitJournal(const FileCommit& commit);
// The commit of a whole journal; false (and an empty commit) for anything
// else: cut short, changed anywhere, or with bytes after its end.
bool DecodeCommitJournal(std::span<const uint8_t> bytes, FileCommit& out);

// Journal, carry out, remove the journal.
Status CarryOutCommit(const std::filesystem::path& dir, const FileCommit& commit);
// Carries out a journal left by a run that died; nothing when there is none.
// A journal that is not whole (it never is, as it is put in place whole) is
// set aside as COMMIT.BAD.
Status FinishInterruptedCommit(const std::filesystem::path& dir);

}  // namespace cts
