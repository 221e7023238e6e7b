// Changes to files of fixed-size records that must wait for the next save of
// the record files (EMPIRES.CT, GAMEDATA.CT, PIRATES.CT): a record that goes
// with coins held in memory is written only once those coins are, so that the
// files never disagree. Whoever makes such a change queues it here; the save
// carries the list out and knows nothing of what the records mean.
//
// A day's first save can carry a hundred thousand of them, so the queue keeps
// each file's changes in a few flat buffers, not a heap block per change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "base/result.h"

namespace cts {

class RecordFileEdits {
 public:
  // What is queued for one file, in the order queued.
  struct OfFile {
    std::string file;  // the file's name in the game directory
    size_t record_size = 0;
    // Replacements: match i is what record i of replaced replaces (the
    // first record with those bytes that no earlier replacement took).
    std::vector<uint8_t> matches;
    std::vector<uint8_t> replaced;
    // Records that go after the last whole record, one after the other.
    std::vector<uint8_t> appends;

    size_t Replacements() const { return record_size == 0 ? 0 : matches.size() / record_size; }
    std::span<const uint8_t> Match(size_t i) const { return Record(matches, i); }
    std::span<const uint8_t> Replaced(size_t i) const { return Record(replaced, i); }

   private:
    std::span<const uint8_t> Record(const std::vector<uint8_t>& all, size_t i) const {
      return std::span<const uint8_t>(all).subspan(i * record_size, record_size);
    }
  };

  bool Empty() const { return files_.empty(); }
  // The files, in the order of their first queued change.
  const std::vector<OfFile>& Files() const { return files_; }
  // What is queued for file; nullptr when nothing is.
  const OfFile* Of(std::string_view file) const;

  // record: record_size bytes.
  void Append(std::string_view file, size_t record_size, std::span<const uint8_t> record);
  // The first record with the bytes of match becomes record; a match that is
  // not record_size bytes long matches no record and is not kept. A shorter
  // record leaves the rest of the matched record as it was.
  void ReplaceFirst(std::string_view file, size_t record_size, std::span<const uint8_t> match,
                    std::span<const uint8_t> record);

 private:
  OfFile& File(std::string_view file, size_t record_size);
  std::vector<OfFile> files_;
};

// What the queued replacements of one file look for, counted by contents:
// records still on disk as they were, which a reader of the file must take
// as already replaced. Take uses one of them up.
class QueuedMatches {
 public:
  QueuedMatches(const RecordFileEdits& edits, std::string_view file);
  // True, using one up, when a queued replacement looks for these bytes.
  bool Take(std::span<const uint8_t> record);

 private:
  std::unordered_map<std::string, int> left_;
};

// The edits as the new contents of each file they change, without writing
// anything: for a save that puts them in place together with the record
// files. Each file's image is its whole records with its replacements made
// (matched by contents in file order: each replacement takes the first record
// with its bytes that no earlier one took; a file that is not there takes
// none), then its appends in the order queued. Files come in the order of
// their first change; a file the edits leave as it is is not in the list. A
// file that is there but cannot be read stops it, with the reason.
Status RecordEditImages(const std::filesystem::path& dir, const RecordFileEdits& edits,
                        std::vector<FileReplacement>& out);

}  // namespace cts
