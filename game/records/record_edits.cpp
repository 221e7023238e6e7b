#include "game/records/record_edits.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

#include "base/file.h"

namespace cts {

void RecordFileEdits::Append(std::string file, size_t record_size, std::vector<uint8_t> record) {
  List.push_back({RecordFileEdit::Kind::Append, std::move(file), {}, record_size, std::move(record), {}});
}

void RecordFileEdits::ReplaceFirst(std::string file, std::string scratch, size_t record_size,
                                   std::vector<uint8_t> match, std::vector<uint8_t> record) {
  List.push_back({RecordFileEdit::Kind::ReplaceFirst, std::move(file), std::move(scratch), record_size,
                  std::move(record), std::move(match)});
}

namespace {

// Each replacement takes the first record with its bytes that no earlier one
// took; true when any record changed. Linear in the file and the list: the
// replacements waiting for each record contents are chained through next[]
// in the order queued.
bool ApplyReplacements(std::vector<uint8_t>& image, size_t size,
                       const std::vector<const RecordFileEdit*>& pending) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  struct Chain {
    size_t head, tail;
  };
  std::unordered_map<std::string_view, Chain> waiting;
  waiting.reserve(pending.size());
  std::vector<size_t> next(pending.size(), kNone);
  size_t left = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    const RecordFileEdit* e = pending[i];
    if (e->match.size() != size) continue;
    const std::string_view key(reinterpret_cast<const char*>(e->match.data()), size);
    const auto [it, fresh] = waiting.try_emplace(key, Chain{i, i});
    if (!fresh) {
      if (it->second.head == kNone) {
        it->second.head = i;
      } else {
        next[it->second.tail] = i;
      }
      it->second.tail = i;
    }
    ++left;
  }
  bool changed = false;
  for (size_t at = 0; at + size <= image.size() && left > 0; at += size) {
    const std::span<uint8_t> rec(image.data() + at, size);
    const auto it = waiting.find(std::string_view(reinterpret_cast<const char*>(rec.data()), size));
    if (it == waiting.end() || it->second.head == kNone) continue;
    const RecordFileEdit* e = pending[it->second.head];
    it->second.head = next[it->second.head];
    --left;
    std::copy_n(e->record.begin(), std::min(size, e->record.size()), rec.begin());
    changed = true;
  }
  return changed;
}

Status Replace(const std::filesystem::path& dir, const std::string& file,
               const std::vector<const RecordFileEdit*>& pending) {
  const RecordFile records(dir / file, pending.front()->record_size);
  std::vector<uint8_t> image;
  int error = 0;
  switch (records.ReadAll(image, &error)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing:  // not there, or no file to edit: nothing to replace
      return Status::Ok();
    case ReadStatus::Failed:
      return Status::Error(error != 0 ? error : kErrDiskRead, "cannot read " + (dir / file).string());
  }
  const std::filesystem::path scratch = dir / pending.front()->scratch;
  const size_t size = records.RecordSize();
  const bool changed = ApplyReplacements(image, size, pending);
  if (!changed) return Status::Ok();
  // The whole file is replaced at once, so no record is left half changed.
  if (int err = WriteFileAtomically(dir / file, image, scratch); err != 0)
    return Status::Error(err, "cannot write " + (dir / file).string());
  return Status::Ok();
}

}  // namespace

Status CarryOutRecordEdits(const std::filesystem::path& dir, const std::vector<RecordFileEdit>& edits) {
  // The replacements of each file, files in the order of their first one.
  std::vector<std::string> files;
  std::unordered_map<std::string, std::vector<const RecordFileEdit*>> of_file;
  for (const auto& e : edits) {
    if (e.kind != RecordFileEdit::Kind::ReplaceFirst) continue;
    auto& list = of_file[e.file];
    if (list.empty()) files.push_back(e.file);
    list.push_back(&e);
  }
  for (const auto& file : files) {
    if (Status st = Replace(dir, file, of_file[file]); !st) return st;
  }
  for (const auto& e : edits) {
    if (e.kind != RecordFileEdit::Kind::Append) continue;
    if (Status st = RecordFile(dir / e.file, e.record_size).Append(e.record); !st) return st;
  }
  return Status::Ok();
}

Status RecordEditImages(const std::filesystem::path& dir, const std::vector<RecordFileEdit>& edits,
                        std::vector<FileReplacement>& out) {
  std::vector<std::string> files;
  for (const auto& e : edits)
    if (std::find(files.begin(), files.end(), e.file) == files.end()) files.push_back(e.file);
  for (const auto& file : files) {
    const RecordFileEdit* first = nullptr;
    for (const auto& e : edits)
      if (e.file == file && !first) first = &e;
    const RecordFile records(dir / file, first->record_size);
    const size_t size = records.RecordSize();
    std::vector<uint8_t> image;
    int error = 0;
    bool there = true;
    switch (records.ReadAll(image, &error)) {
      case ReadStatus::Ok: break;
      case ReadStatus::Missing:
        if (!IsNotThere(error))
          return Status::Error(error, "cannot read " + (dir / file).string());
        there = false;
        image.clear();
        break;
      case ReadStatus::Failed:
        return Status::Error(error != 0 ? error : kErrDiskRead, "cannot read " + (dir / file).string());
    }
    // Replacements, on a file that is there: each takes the first record
    // with its bytes that no earlier one took.
    std::vector<const RecordFileEdit*> pending;
    for (const auto& e : edits)
      if (e.file == file && e.kind == RecordFileEdit::Kind::ReplaceFirst && there) pending.push_back(&e);
    bool changed = ApplyReplacements(image, size, pending);
    for (const auto& e : edits) {
      if (e.file != file || e.kind != RecordFileEdit::Kind::Append) continue;
      image.insert(image.end(), e.record.begin(), e.record.end());
      changed = true;
    }
    if (changed) out.push_back({dir / file, std::move(image)});
  }
  return Status::Ok();
}

}  // namespace cts
