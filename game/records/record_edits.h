// Changes to files of fixed-size records, queued in a commit (commit_journal)
// until it reaches the disk together with the record files (EMPIRES.CT,
// GAMEDATA.CT, PIRATES.CT): a record that goes with coins held in memory is
// written only once those coins are, so that the files never disagree. The
// commit carries the list out and knows nothing of what the records mean.
//
// A day's first save can carry a hundred thousand of them, so the queue keeps
// each file's changes in a few flat buffers, not a heap block per change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>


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

  // record: whole records of record_size bytes (one or more).
  void Append(std::string_view file, size_t record_size, std::span<const uint8_t> record);
  // The same, taking the bytes over (no copy when nothing waits for the file).
  void Append(std::string_view file, size_t record_size, std::vector<uint8_t>&& records);
  // The first record with the bytes of match becomes record; a match that is
  // not record_size bytes long matches no record and is not kept. A shorter
  // record leaves the rest of the matched record as it was.
  void ReplaceFirst(std::string_view file, size_t record_size, std::span<const uint8_t> match,
                    std::span<const uint8_t> record);
  // The first record appended to file with match's bytes becomes record,
  // where there is one; true when there was.
  bool ReplaceAppended(std::string_view file, size_t record_size, std::span<const uint8_t> match,
                       std::span<const uint8_t> record);
  // Forgets what is queued for file.
  void Drop(std::string_view file);
  // Queues later's changes after these.
  void Merge(const RecordFileEdits& later);

 private:
  OfFile& File(std::string_view file, size_t record_size);
  std::vector<OfFile> files_;
};

// Makes f's changes to the image of its file: a torn record at its end goes
// when records are appended, each replacement takes the first record with
// its bytes that no earlier one took (matched by contents in file order),
// then the appends follow in the order queued. True when the image changed.
bool ApplyRecordEdits(std::vector<uint8_t>& image, const RecordFileEdits::OfFile& f);

}  // namespace cts
