// The one way the game's files change: a commit gathers every change of one
// step of the game (the record files, the pending files, the news lines, the
// reports, the packets handed over to the mail software) and puts them on
// disk all or none, as far as anyone reading the files can tell.
//
// Carrying a commit out first works out what it does to each file: a whole
// new image, or bytes that go at the end of a file (a news line, a report),
// at the offset the file has now. All of that is written into one journal,
// COMMIT.JNL, sealed by a hash of its contents and synced; then each change
// is made (a new
// image through a scratch file of this process, renamed over the old file;
// an end written at its offset and the file cut there), then the journal
// goes. An end of a file too large to copy twice (kDirectTailBytes and
// more, at the end of a file with no torn record) is not copied into the
// journal: the journal holds where it goes, how long it is and its hash, and
// the end is written into its file and synced before anything else changes.
// A recovery that finds every such end whole carries the rest out; one that
// does not knows nothing else was touched, and cuts those files back to the
// length they had (all or none). Every change is such that making it twice leaves the same file. A
// run that dies on the way leaves the journal; whoever next holds the game
// (the node lock, a job's lock) carries it out again before reading
// anything (FinishInterruptedCommit), so nothing is lost and nothing is done
// twice. The recovery touches only the files its journal names, and the
// scratch files of the process that wrote it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "game/records/record_edits.h"

namespace cts {

class FaultPlan;

inline constexpr std::string_view kCommitJournalFile = "COMMIT.JNL";

struct FileCommit {
  struct Write {
    std::string Name;  // in the game directory, or a full path (a packet for the mail software)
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
  // Records replaced and appended, on top of the file's image in Writes or,
  // when there is none, the file as it is when the commit is carried out.
  RecordFileEdits Edits;
  std::vector<Removal> Removals;

  // The new contents of a file (a later one replaces an earlier one, and
  // what Edits had queued for the file: the image is taken to hold it).
  void Put(std::string name, std::vector<uint8_t> bytes);
  // The whole image this commit gives the file so far; nullptr when it gives none.
  const std::vector<uint8_t>* Pending(std::string_view name) const;
  // bytes (whole records of record_size) after the file's last whole record.
  void Append(std::string_view name, size_t record_size, std::span<const uint8_t> bytes);
  void Append(std::string_view name, size_t record_size, std::vector<uint8_t>&& bytes);
  // The first record of the file with match's bytes becomes record (one
  // this commit appends, when there is one: the file does not hold it yet).
  void ReplaceFirst(std::string_view name, size_t record_size, std::span<const uint8_t> match,
                    std::span<const uint8_t> record);
  void Remove(const std::filesystem::path& path, const std::vector<uint8_t>& contents);
  // Takes later's changes in after these (its images replace these).
  void Merge(FileCommit later);
  bool Empty() const { return Writes.empty() && Edits.Empty() && Removals.empty(); }
};

uint64_t ContentHash(std::span<const uint8_t> bytes);
// The hash a journal keeps of an end written straight into its file: as
// strong a check as ContentHash, fast enough for a hundred megabytes.
uint64_t TailHash(std::span<const uint8_t> bytes);

// Ends of this many bytes and more go straight into their files.
inline constexpr size_t kDirectTailBytes = 64 * 1024;

// The file as the commit would leave it: its image in the commit, or the
// file on disk, with the commit's record edits made; nothing when there is
// neither and the commit adds nothing.
Result<std::optional<std::vector<uint8_t>>> CommitView(const std::filesystem::path& dir, const FileCommit& commit,
                                                       std::string_view name);

// Journal, carry out, remove the journal. The writes, syncs and renames go
// through faults (none: nothing fails on purpose), as do the recovery's.
Status CarryOutCommit(const std::filesystem::path& dir, const FileCommit& commit, FaultPlan* faults = nullptr);
// Carries out a journal left by a run that died; nothing when there is none.
// A journal that is not whole was cut short while it was written, before
// anything of it was carried out: it is deleted. A journal of an older build
// (its first form, of whole images and removals) is carried out the same way.
Status FinishInterruptedCommit(const std::filesystem::path& dir, FaultPlan* faults = nullptr);

// What a journal holds: the changes worked out for each file.
struct CommitJournal {
  struct Tail {
    std::string Name;
    uint64_t Offset = 0;
    std::vector<uint8_t> Bytes;
  };
  // An end written into its file before anything else: [OldSize, NewSize)
  // with TailHash Hash; the file was not there before unless Existed.
  struct DirectTail {
    std::string Name;
    uint64_t OldSize = 0;
    uint64_t NewSize = 0;
    uint64_t Hash = 0;
    bool Existed = true;
  };
  int64_t WriterPid = 0;  // whose scratch files a recovery removes
  std::vector<FileCommit::Write> Writes;
  std::vector<Tail> Tails;
  std::vector<FileCommit::Removal> Removals;
  std::vector<DirectTail> DirectTails;
};

// COMMIT.JNL: "CTSCOMMIT2", the writer's process id, the writes (name, size,
// bytes), the ends (name, offset, size, bytes) and the removals (path, size,
// hash), each count, length and number little-endian, and the hash of all
// that at the end. A journal with ends written straight into their files
// begins "CTSCOMMIT3" and has them after the removals (name, old size, new
// size, hash, 1 when the file was there before or 0); that form always has
// at least one.
std::vector<uint8_t> EncodeCommitJournal(const CommitJournal& journal);
// The journal of whole bytes; nothing for anything else: cut short, changed
// anywhere, or with bytes after its end.
std::optional<CommitJournal> DecodeCommitJournal(std::span<const uint8_t> bytes);
// The first form ("CTSCOMMIT1": the writes and the removals), as an older
// build left it.
std::vector<uint8_t> EncodeFirstCommitJournal(const CommitJournal& journal);

}  // namespace cts
