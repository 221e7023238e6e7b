#include "game/records/commit_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/file.h"
#include "game/records/codec.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFirstMagic = "CTSCOMMIT1";
constexpr std::string_view kMagic = "CTSCOMMIT2";

void PutText(ByteWriter& w, std::string_view s) {
  w.U32(static_cast<uint32_t>(s.size()));
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

void PutU64(ByteWriter& w, uint64_t v) {
  w.U32(static_cast<uint32_t>(v));
  w.U32(static_cast<uint32_t>(v >> 32));
}

void PutWrites(ByteWriter& w, const std::vector<FileCommit::Write>& writes) {
  w.U32(static_cast<uint32_t>(writes.size()));
  for (const auto& wr : writes) {
    PutText(w, wr.Name);
    w.U32(static_cast<uint32_t>(wr.Bytes.size()));
    w.Bytes(wr.Bytes);
  }
}

void PutRemovals(ByteWriter& w, const std::vector<FileCommit::Removal>& removals) {
  w.U32(static_cast<uint32_t>(removals.size()));
  for (const auto& r : removals) {
    PutText(w, r.Path.string());
    PutU64(w, r.Size);
    PutU64(w, r.Hash);
  }
}

std::vector<uint8_t> Sealed(ByteWriter& w) {
  std::vector<uint8_t> bytes = w.Take();
  ByteWriter tail;
  PutU64(tail, ContentHash(bytes));
  const auto t = tail.Take();
  bytes.insert(bytes.end(), t.begin(), t.end());
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeCommitJournal(const CommitJournal& j) {
  ByteWriter w;
  PutText(w, kMagic);
  PutU64(w, static_cast<uint64_t>(j.WriterPid));
  PutWrites(w, j.Writes);
  w.U32(static_cast<uint32_t>(j.Tails.size()));
  for (const auto& t : j.Tails) {
    PutText(w, t.Name);
    PutU64(w, t.Offset);
    w.U32(static_cast<uint32_t>(t.Bytes.size()));
    w.Bytes(t.Bytes);
  }
  PutRemovals(w, j.Removals);
  return Sealed(w);
}

std::vector<uint8_t> EncodeFirstCommitJournal(const CommitJournal& j) {
  ByteWriter w;
  PutText(w, kFirstMagic);
  PutWrites(w, j.Writes);
  PutRemovals(w, j.Removals);
  return Sealed(w);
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

void GetWrites(ByteReader& r, std::vector<FileCommit::Write>& out) {
  const uint32_t writes = r.U32();
  for (uint32_t i = 0; i < writes && r.Ok(); ++i) {
    FileCommit::Write w;
    w.Name = GetText(r);
    w.Bytes = GetBytes(r, r.U32());
    out.push_back(std::move(w));
  }
}

void GetRemovals(ByteReader& r, std::vector<FileCommit::Removal>& out) {
  const uint32_t removals = r.U32();
  for (uint32_t i = 0; i < removals && r.Ok(); ++i) {
    FileCommit::Removal m;
    m.Path = GetText(r);
    m.Size = GetU64(r);
    m.Hash = GetU64(r);
    out.push_back(std::move(m));
  }
}

}  // namespace

std::optional<CommitJournal> DecodeCommitJournal(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const std::span<const uint8_t> body = bytes.first(bytes.size() - 8);
  ByteReader tail(bytes.last(8));
  if (GetU64(tail) != ContentHash(body)) return std::nullopt;
  ByteReader r(body);
  const std::string magic = GetText(r);
  CommitJournal j;
  if (magic == kMagic) {
    j.WriterPid = static_cast<int64_t>(GetU64(r));
    GetWrites(r, j.Writes);
    const uint32_t tails = r.U32();
    for (uint32_t i = 0; i < tails && r.Ok(); ++i) {
      CommitJournal::Tail t;
      t.Name = GetText(r);
      t.Offset = GetU64(r);
      t.Bytes = GetBytes(r, r.U32());
      j.Tails.push_back(std::move(t));
    }
    GetRemovals(r, j.Removals);
  } else if (magic == kFirstMagic) {
    GetWrites(r, j.Writes);
    GetRemovals(r, j.Removals);
  } else {
    return std::nullopt;
  }
  if (!r.Ok() || r.Position() != body.size()) return std::nullopt;
  return j;
}

namespace {

fs::path PathOf(const fs::path& dir, std::string_view name) { return dir / std::string(name); }

Status Apply(const fs::path& dir, const CommitJournal& j, FaultPlan* faults) {
  for (const auto& w : j.Writes) {
    const fs::path path = PathOf(dir, w.Name);
    CTS_TRY(ReplaceFile(path, w.Bytes, faults).Within("cannot write " + path.string()));
  }
  for (const auto& t : j.Tails) CTS_TRY(WriteFileTail(PathOf(dir, t.Name), t.Offset, t.Bytes, faults));
  for (const auto& m : j.Removals) {
    Result<std::vector<uint8_t>> now = ReadFileBytes(m.Path);
    if (!now) {
      if (IsNotThere(now.status())) continue;  // gone already
      return now.status();
    }
    if (now->size() != m.Size || ContentHash(*now) != m.Hash) continue;  // not the file taken
    CTS_TRY(DeleteFileIfExists(m.Path));
  }
  for (const auto& t : j.Tails) SyncDirectoryOf(PathOf(dir, t.Name));
  return Status::Ok();
}

// A file of the commit the sysop made read-only stops the commit before
// anything is written: none of it is carried out.
Status RefuseReadOnly(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Status::Error(kErrAccessDenied, "cannot write " + path.string() + ": the file is read-only", EACCES);
  return Status::Ok();
}

// The size of a file the commit appends to; 0 when it is not there yet.
Result<uint64_t> SizeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return uint64_t{0};
    return SystemFailure(errno, false, "cannot read " + path.string());
  }
  if (!S_ISREG(st.st_mode))
    return Status::Error(kErrAccessDenied, "cannot write " + path.string() + ": it is not a plain file");
  return static_cast<uint64_t>(st.st_size);
}

// What the commit does to each file, worked out from the files as they are.
Result<CommitJournal> WorkOut(const fs::path& dir, const FileCommit& c) {
  CommitJournal j;
  j.WriterPid = static_cast<int64_t>(::getpid());
  j.Writes = c.Writes;
  for (const auto& f : c.Edits.Files()) {
    auto image = std::find_if(j.Writes.begin(), j.Writes.end(), [&](const auto& w) { return w.Name == f.file; });
    if (image != j.Writes.end()) {
      ApplyRecordEdits(image->Bytes, f);
      continue;
    }
    const fs::path path = PathOf(dir, f.file);
    if (f.Replacements() == 0) {
      // Only appended to: the new records go after the last whole one.
      const Result<uint64_t> size = SizeOf(path);
      if (!size) return size.status();
      j.Tails.push_back({f.file, *size / f.record_size * f.record_size, f.appends});
      continue;
    }
    Result<std::vector<uint8_t>> now = ReadFileBytes(path);
    if (!now && !IsNotThere(now.status())) return now.status();
    std::vector<uint8_t> bytes = now ? std::move(*now) : std::vector<uint8_t>{};
    if (ApplyRecordEdits(bytes, f)) j.Writes.push_back({f.file, std::move(bytes)});
  }
  j.Removals = c.Removals;
  for (const auto& w : j.Writes) CTS_TRY(RefuseReadOnly(PathOf(dir, w.Name)));
  for (const auto& t : j.Tails) CTS_TRY(RefuseReadOnly(PathOf(dir, t.Name)));
  return j;
}

}  // namespace

void FileCommit::Put(std::string name, std::vector<uint8_t> bytes) {
  Edits.Drop(name);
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

void FileCommit::Append(std::string_view name, size_t record_size, std::span<const uint8_t> bytes) {
  Edits.Append(name, record_size, bytes);
}

void FileCommit::ReplaceFirst(std::string_view name, size_t record_size, std::span<const uint8_t> match,
                              std::span<const uint8_t> record) {
  // A record this commit appends is not on disk yet: it is changed where it waits.
  if (Edits.ReplaceAppended(name, record_size, match, record)) return;
  Edits.ReplaceFirst(name, record_size, match, record);
}

void FileCommit::Remove(const fs::path& path, const std::vector<uint8_t>& contents) {
  Removals.push_back({path, contents.size(), ContentHash(contents)});
}

void FileCommit::Merge(FileCommit later) {
  for (auto& w : later.Writes) Put(std::move(w.Name), std::move(w.Bytes));
  Edits.Merge(later.Edits);
  for (auto& m : later.Removals) Removals.push_back(std::move(m));
}

uint64_t ContentHash(std::span<const uint8_t> bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

Result<std::optional<std::vector<uint8_t>>> CommitView(const fs::path& dir, const FileCommit& commit,
                                                       std::string_view name) {
  std::optional<std::vector<uint8_t>> image;
  if (const auto* pending = commit.Pending(name)) {
    image = *pending;
  } else {
    Result<std::vector<uint8_t>> now = ReadFileBytes(PathOf(dir, name));
    if (now) image = std::move(*now);
    else if (!IsNotThere(now.status())) return now.status();
  }
  if (const auto* edits = commit.Edits.Of(name)) {
    if (!image) image.emplace();
    ApplyRecordEdits(*image, *edits);
  }
  return image;
}

Status CarryOutCommit(const fs::path& dir, const FileCommit& commit, FaultPlan* faults) {
  if (commit.Empty()) return Status::Ok();
  Result<CommitJournal> journal = WorkOut(dir, commit);
  if (!journal) return journal.status();
  const fs::path path = PathOf(dir, kCommitJournalFile);
  // Written in its place and synced: a journal cut short by a crash fails
  // its check and is thrown away, as nothing of it was carried out yet.
  if (Status st = WriteFileTail(path, 0, EncodeCommitJournal(*journal), faults); !st) {
    ::unlink(path.c_str());  // nothing of it was carried out: the commit is not made
    return st;
  }
  SyncDirectoryOf(path);
  CTS_TRY(Apply(dir, *journal, faults));
  return DeleteFileIfExists(path);
}

Status FinishInterruptedCommit(const fs::path& dir, FaultPlan* faults) {
  const fs::path path = PathOf(dir, kCommitJournalFile);
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes) return IsNotThere(bytes.status()) ? Status::Ok() : bytes.status();
  const std::optional<CommitJournal> journal = DecodeCommitJournal(*bytes);
  // Not whole: the run died while writing it, before it changed anything.
  if (!journal) return DeleteFileIfExists(path);
  // The scratch files the dead writer left beside the files it named.
  if (journal->WriterPid > 0) {
    const auto pid = static_cast<long>(journal->WriterPid);
    for (const auto& w : journal->Writes) ::unlink(ScratchPath(PathOf(dir, w.Name), pid).c_str());
  }
  CTS_TRY(Apply(dir, *journal, faults));
  return DeleteFileIfExists(path);
}

}  // namespace cts
