#include "game/records/commit_journal.h"

#include <system_error>

#include "base/file.h"
#include "game/records/codec.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "CTSCOMMIT1";

void PutText(ByteWriter& w, std::string_view s) {
  w.U32(static_cast<uint32_t>(s.size()));
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

void PutU64(ByteWriter& w, uint64_t v) {
  w.U32(static_cast<uint32_t>(v));
  w.U32(static_cast<uint32_t>(v >> 32));
}

}  // namespace

std::vector<uint8_t> EncodeCommitJournal(const FileCommit& c) {
  ByteWriter w;
  PutText(w, kMagic);
  w.U32(static_cast<uint32_t>(c.Writes.size()));
  for (const auto& wr : c.Writes) {
    PutText(w, wr.Name);
    w.U32(static_cast<uint32_t>(wr.Bytes.size()));
    w.Bytes(wr.Bytes);
  }
  w.U32(static_cast<uint32_t>(c.Removals.size()));
  for (const auto& r : c.Removals) {
    PutText(w, r.Path.string());
    PutU64(w, r.Size);
    PutU64(w, r.Hash);
  }
  std::vector<uint8_t> bytes = w.Take();
  ByteWriter tail;
  PutU64(tail, ContentHash(bytes));
  const auto t = tail.Take();
  bytes.insert(bytes.end(), t.begin(), t.end());
  return bytes;
}

namespace {

// The journal's own fields, read as they are written above; a reader that
// runs out of bytes fails and stays failed (a length beyond what is left
// reads nothing).
uint64_t GetU64(ByteReader& r) {
  const uint64_t lo = r.U32();
  return lo | static_cast<uint64_t>(r.U32()) << 32;
}

std::vector<uint8_t> GetBytes(ByteReader& r, size_t n) {
  if (n > r.Remaining()) {
    r.Skip(n);
    return {};
  }
  std::vector<uint8_t> out(n);
  r.Bytes(out);
  return out;
}

std::string GetText(ByteReader& r) {
  const auto v = GetBytes(r, r.U32());
  return std::string(v.begin(), v.end());
}

}  // namespace

bool DecodeCommitJournal(std::span<const uint8_t> bytes, FileCommit& out) {
  out = FileCommit{};
  FileCommit c;
  if (bytes.size() < 8) return false;
  const std::span<const uint8_t> body = bytes.first(bytes.size() - 8);
  ByteReader tail(bytes.last(8));
  if (GetU64(tail) != ContentHash(body)) return false;
  ByteReader r(body);
  if (GetText(r) != kMagic) return false;
  const uint32_t writes = r.U32();
  for (uint32_t i = 0; i < writes && r.Ok(); ++i) {
    FileCommit::Write w;
    w.Name = GetText(r);
    w.Bytes = GetBytes(r, r.U32());
    c.Writes.push_back(std::move(w));
  }
  const uint32_t removals = r.U32();
  for (uint32_t i = 0; i < removals && r.Ok(); ++i) {
    FileCommit::Removal m;
    m.Path = GetText(r);
    m.Size = GetU64(r);
    m.Hash = GetU64(r);
    c.Removals.push_back(std::move(m));
  }
  if (!r.Ok() || r.Position() != body.size()) return false;
  out = std::move(c);
  return true;
}

namespace {

Status Apply(const fs::path& dir, const FileCommit& c) {
  for (const auto& w : c.Writes)
    if (Status st = ReplaceFile(dir / w.Name, w.Bytes); !st) return st;
  for (const auto& m : c.Removals) {
    std::vector<uint8_t> now;
    int err = 0;
    switch (ReadWholeFile(m.Path, now, &err)) {
      case ReadStatus::Missing:
        if (IsNotThere(err)) continue;  // gone already
        return Status::Error(err, "cannot read " + m.Path.string());
      case ReadStatus::Failed:
        return Status::Error(err, "cannot read " + m.Path.string());
      case ReadStatus::Ok:
        break;
    }
    if (now.size() != m.Size || ContentHash(now) != m.Hash) continue;  // not the file taken
    if ((err = DeleteFileIfExists(m.Path)) != 0) return Status::Error(err, "cannot delete " + m.Path.string());
  }
  return Status::Ok();
}

}  // namespace

void FileCommit::Put(std::string name, std::vector<uint8_t> bytes) {
  for (auto& w : Writes)
    if (w.Name == name) {
      w.Bytes = std::move(bytes);
      return;
    }
  Writes.push_back({std::move(name), std::move(bytes)});
}

const std::vector<uint8_t>* FileCommit::Pending(std::string_view name) const {
  for (const auto& w : Writes)
    if (w.Name == name) return &w.Bytes;
  return nullptr;
}

void FileCommit::Remove(const fs::path& path, const std::vector<uint8_t>& contents) {
  Removals.push_back({path, contents.size(), ContentHash(contents)});
}

uint64_t ContentHash(std::span<const uint8_t> bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

Status CarryOutCommit(const fs::path& dir, const FileCommit& commit) {
  if (commit.Empty()) return Status::Ok();
  const fs::path journal = dir / std::string(kCommitJournalFile);
  if (Status st = ReplaceFile(journal, EncodeCommitJournal(commit)); !st) return st;
  if (Status st = Apply(dir, commit); !st) return st;
  if (int err = DeleteFileIfExists(journal); err != 0) return Status::Error(err, "cannot delete " + journal.string());
  return Status::Ok();
}

Status FinishInterruptedCommit(const fs::path& dir) {
  const fs::path journal = dir / std::string(kCommitJournalFile);
  std::vector<uint8_t> bytes;
  int err = 0;
  switch (ReadWholeFile(journal, bytes, &err)) {
    case ReadStatus::Missing:
      if (IsNotThere(err)) return Status::Ok();
      return Status::Error(err, "cannot read " + journal.string());
    case ReadStatus::Failed:
      return Status::Error(err, "cannot read " + journal.string());
    case ReadStatus::Ok:
      break;
  }
  FileCommit commit;
  if (!DecodeCommitJournal(bytes, commit)) {
    std::error_code ec;
    fs::rename(journal, dir / "COMMIT.BAD", ec);
    if (ec) return Status::Error(kErrDiskWrite, "cannot set aside " + journal.string() + ": " + ec.message());
    return Status::Ok();
  }
  if (Status st = Apply(dir, commit); !st) return st;
  if ((err = DeleteFileIfExists(journal)) != 0) return Status::Error(err, "cannot delete " + journal.string());
  return Status::Ok();
}

}  // namespace cts
