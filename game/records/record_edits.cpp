#include "game/records/record_edits.h"

#include <algorithm>
#include <span>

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

Status Replace(const std::filesystem::path& dir, const std::string& file,
               std::vector<const RecordFileEdit*> pending) {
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
  bool changed = false;
  for (size_t at = 0; at + size <= image.size() && !pending.empty(); at += size) {
    const std::span<uint8_t> rec(image.data() + at, size);
    auto it = std::find_if(pending.begin(), pending.end(), [&](const RecordFileEdit* e) {
      return e->match.size() == size && std::equal(rec.begin(), rec.end(), e->match.begin());
    });
    if (it == pending.end()) continue;
    std::copy_n((*it)->record.begin(), std::min(size, (*it)->record.size()), rec.begin());
    pending.erase(it);
    changed = true;
  }
  if (!changed) return Status::Ok();
  // The whole file is replaced at once, so no record is left half changed.
  if (int err = WriteFileAtomically(dir / file, image, scratch); err != 0)
    return Status::Error(err, "cannot write " + (dir / file).string());
  return Status::Ok();
}

}  // namespace

Status CarryOutRecordEdits(const std::filesystem::path& dir, const std::vector<RecordFileEdit>& edits) {
  std::vector<std::string> files;
  for (const auto& e : edits) {
    if (e.kind == RecordFileEdit::Kind::ReplaceFirst &&
        std::find(files.begin(), files.end(), e.file) == files.end()) {
      files.push_back(e.file);
    }
  }
  for (const auto& file : files) {
    std::vector<const RecordFileEdit*> pending;
    for (const auto& e : edits)
      if (e.kind == RecordFileEdit::Kind::ReplaceFirst && e.file == file) pending.push_back(&e);
    if (Status st = Replace(dir, file, pending); !st) return st;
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
    bool changed = false;
    // Replacements, on a file that is there: each takes the first record
    // with its bytes that no earlier one took.
    std::vector<const RecordFileEdit*> pending;
    for (const auto& e : edits)
      if (e.file == file && e.kind == RecordFileEdit::Kind::ReplaceFirst && there) pending.push_back(&e);
    for (size_t at = 0; at + size <= image.size() && !pending.empty(); at += size) {
      const std::span<uint8_t> rec(image.data() + at, size);
      auto it = std::find_if(pending.begin(), pending.end(), [&](const RecordFileEdit* e) {
        return e->match.size() == size && std::equal(rec.begin(), rec.end(), e->match.begin());
      });
      if (it == pending.end()) continue;
      std::copy_n((*it)->record.begin(), std::min(size, (*it)->record.size()), rec.begin());
      pending.erase(it);
      changed = true;
    }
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
