// Changes to files of fixed-size records that must wait for the next save of
// the record files (EMPIRES.CT, GAMEDATA.CT, PIRATES.CT): a record that goes
// with coins held in memory is written only once those coins are, so that the
// files never disagree. Whoever makes such a change queues it here; the save
// carries the list out and knows nothing of what the records mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/result.h"

namespace cts {

struct RecordFileEdit {
  enum class Kind {
    Append,        // record goes after the last whole record
    ReplaceFirst,  // the first record with the bytes of match becomes record
  };
  Kind kind = Kind::Append;
  std::string file;     // the file's name in the game directory
  std::string scratch;  // ReplaceFirst: the temporary name the rewrite goes through
  size_t record_size = 0;
  std::vector<uint8_t> record;
  std::vector<uint8_t> match;  // ReplaceFirst only
};

struct RecordFileEdits {
  std::vector<RecordFileEdit> List;
  bool Empty() const { return List.empty(); }
  void Append(std::string file, size_t record_size, std::vector<uint8_t> record);
  void ReplaceFirst(std::string file, std::string scratch, size_t record_size,
                    std::vector<uint8_t> match, std::vector<uint8_t> record);
};

// Carries out the edits in the game directory dir. For each file, first all
// of its replacements, matched by contents in file order (each replacement
// takes the first record with its bytes that no earlier one took), in one
// rewrite of the whole file put in place at once; a missing file takes no
// replacements. Then every append, in the order queued. Stops at the first
// failure and says why.
Status CarryOutRecordEdits(const std::filesystem::path& dir, const std::vector<RecordFileEdit>& edits);

// The same edits as the new contents of each file they change (the whole
// records of the file, replacements made, appends after them), without
// writing anything: for a save that puts them in place together with the
// record files. A file they leave as it is is not in the list.
Status RecordEditImages(const std::filesystem::path& dir, const std::vector<RecordFileEdit>& edits,
                        std::vector<FileReplacement>& out);

}  // namespace cts
