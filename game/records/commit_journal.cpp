#include "game/records/commit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/file.h"
#include "game/records/codec.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFirstMagic = "CTSCOMMIT1";
constexpr std::string_view kMagic = "CTSCOMMIT2";
constexpr std::string_view kDirectMagic = "CTSCOMMIT3";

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
  PutText(w, j.DirectTails.empty() ? kMagic : kDirectMagic);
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
  if (!j.DirectTails.empty()) {
    w.U32(static_cast<uint32_t>(j.DirectTails.size()));
    for (const auto& d : j.DirectTails) {
      PutText(w, d.Name);
      PutU64(w, d.OldSize);
      PutU64(w, d.NewSize);
      PutU64(w, d.Hash);
      w.U8(d.Existed ? 1 : 0);
    }
  }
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
  if (magic == kMagic || magic == kDirectMagic) {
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
    if (magic == kDirectMagic) {
      const uint32_t direct = r.U32();
      if (direct == 0) return std::nullopt;  // written in the second form
      for (uint32_t i = 0; i < direct && r.Ok(); ++i) {
        CommitJournal::DirectTail d;
        d.Name = GetText(r);
        d.OldSize = GetU64(r);
        d.NewSize = GetU64(r);
        d.Hash = GetU64(r);
        const uint8_t existed = r.U8();
        if (existed > 1 || d.NewSize < d.OldSize || (existed == 0 && d.OldSize != 0)) return std::nullopt;
        d.Existed = existed == 1;
        j.DirectTails.push_back(std::move(d));
      }
    }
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

// The size of a file the commit appends to; 0 when it is not there yet
// (*there false).
Result<uint64_t> SizeOf(const fs::path& path, bool* there = nullptr) {
  struct stat st {};
  if (there) *there = true;
  if (::stat(path.c_str(), &st) != 0) {
    if (there) *there = false;
    if (errno == ENOENT) return uint64_t{0};
    return SystemFailure(errno, false, "cannot read " + path.string());
  }
  if (!S_ISREG(st.st_mode))
    return Status::Error(kErrAccessDenied, "cannot write " + path.string() + ": it is not a plain file");
  return static_cast<uint64_t>(st.st_size);
}

// What the commit does to each file, worked out from the files as they are;
// the bytes of each direct end stay where the commit holds them.
struct Plan {
  CommitJournal j;
  std::vector<std::span<const uint8_t>> direct;  // one for each of j.DirectTails
};

Result<Plan> WorkOut(const fs::path& dir, const FileCommit& c) {
  Plan plan;
  CommitJournal& j = plan.j;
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
      bool there = false;
      const Result<uint64_t> size = SizeOf(path, &there);
      if (!size) return size.status();
      const uint64_t at = *size / f.record_size * f.record_size;
      // A large end after whole records goes straight into its file (a torn
      // record it overwrites could not be put back).
      if (f.appends.size() >= kDirectTailBytes && at == *size) {
        j.DirectTails.push_back({f.file, at, at + f.appends.size(), TailHash(f.appends), there});
        plan.direct.emplace_back(f.appends);
        continue;
      }
      j.Tails.push_back({f.file, at, f.appends});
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
  for (const auto& d : j.DirectTails) CTS_TRY(RefuseReadOnly(PathOf(dir, d.Name)));
  return plan;
}

// Whether the file holds the direct end d as hashed.
Result<bool> DirectTailWhole(const fs::path& path, const CommitJournal::DirectTail& d) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    return SystemFailure(errno, false, "cannot read " + path.string());
  }
  struct stat st {};
  Status failure = Status::Ok();
  bool whole = false;
  if (::fstat(fd, &st) != 0) {
    failure = SystemFailure(errno, false, "cannot read " + path.string());
  } else if (static_cast<uint64_t>(st.st_size) >= d.NewSize) {
    std::vector<uint8_t> bytes(d.NewSize - d.OldSize);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(d.OldSize + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = SystemFailure(errno, false, "cannot read " + path.string());
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    whole = got == bytes.size() && TailHash(bytes) == d.Hash;
  }
  ::close(fd);
  if (!failure) return failure;
  return whole;
}

// Whether every direct end of the journal is in its file as hashed.
Result<bool> DirectTailsWhole(const fs::path& dir, const CommitJournal& j) {
  for (const auto& d : j.DirectTails) {
    const Result<bool> whole = DirectTailWhole(PathOf(dir, d.Name), d);
    if (!whole || !*whole) return whole;
  }
  return true;
}

// The file cut at size (when longer) and synced.
Status CutFile(const fs::path& path, uint64_t size, FaultPlan* faults) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return SystemFailure(errno, true, "cannot write " + path.string());
  Status st = Status::Ok();
  struct stat now {};
  if (::fstat(fd, &now) != 0 ||
      (static_cast<uint64_t>(now.st_size) > size && ::ftruncate(fd, static_cast<off_t>(size)) != 0))
    st = SystemFailure(errno, true, "cannot write " + path.string());
  if (st) st = SyncFile(fd, path.string(), faults);
  if (::close(fd) != 0 && st) st = SystemFailure(errno, true, "cannot write " + path.string());
  return st;
}

// Each file with a direct end back as it was before the commit: cut to its
// old length and synced, or gone when it was not there.
Status CutDirectTails(const fs::path& dir, const CommitJournal& j, FaultPlan* faults) {
  for (const auto& d : j.DirectTails) {
    const fs::path path = PathOf(dir, d.Name);
    if (!d.Existed) {
      CTS_TRY(DeleteFileIfExists(path));
      SyncDirectoryOf(path);
      continue;
    }
    CTS_TRY(CutFile(path, d.OldSize, faults));
  }
  return Status::Ok();
}

// A direct end found whole was perhaps not yet synced when its writer died.
Status SyncDirectTails(const fs::path& dir, const CommitJournal& j, FaultPlan* faults) {
  for (const auto& d : j.DirectTails) CTS_TRY(CutFile(PathOf(dir, d.Name), d.NewSize, faults));
  return Status::Ok();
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

void FileCommit::Append(std::string_view name, size_t record_size, std::vector<uint8_t>&& bytes) {
  Edits.Append(name, record_size, std::move(bytes));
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

uint64_t TailHash(std::span<const uint8_t> bytes) {
  // Four independent lanes of eight bytes (little-endian words), mixed with
  // the length at the end. The lanes are kept in registers and each word is
  // one load, so a hundred megabytes take a few milliseconds.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const uint8_t* p = bytes.data();
  const auto word = [p](size_t at) {
    uint64_t v = 0;
    std::memcpy(&v, p + at, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
  };
  const auto mix = [](uint64_t h, uint64_t v) {
    h ^= v;
    h *= kMul;
    return h ^ (h >> 29);
  };
  uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull, c = 0xA4093822299F31D0ull, d = 0x082EFA98EC4E6C89ull;
  size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    a = mix(a, word(i));
    b = mix(b, word(i + 8));
    c = mix(c, word(i + 16));
    d = mix(d, word(i + 24));
  }
  uint64_t h = static_cast<uint64_t>(bytes.size());
  for (uint64_t l : {a, b, c, d}) h = mix(h, l);
  for (; i < bytes.size(); ++i) h = mix(h, bytes[i]);
  return mix(h, h >> 31);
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
  Result<Plan> plan = WorkOut(dir, commit);
  if (!plan) return plan.status();
  const CommitJournal& journal = plan->j;
  const fs::path path = PathOf(dir, kCommitJournalFile);
  // Written in its place and synced: a journal cut short by a crash fails
  // its check and is thrown away, as nothing of it was carried out yet.
  if (Status st = WriteFileTail(path, 0, EncodeCommitJournal(journal), faults); !st) {
    ::unlink(path.c_str());  // nothing of it was carried out: the commit is not made
    return st;
  }
  SyncDirectoryOf(path);
  // The direct ends, each synced, before anything else: until all of them
  // are whole, a recovery cuts them off again and the commit is not made.
  for (size_t i = 0; i < journal.DirectTails.size(); ++i) {
    const fs::path file = PathOf(dir, journal.DirectTails[i].Name);
    CTS_TRY(WriteFileTail(file, journal.DirectTails[i].OldSize, plan->direct[i], faults));
    if (!journal.DirectTails[i].Existed) SyncDirectoryOf(file);
  }
  CTS_TRY(Apply(dir, journal, faults));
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
  if (!journal->DirectTails.empty()) {
    const Result<bool> whole = DirectTailsWhole(dir, *journal);
    if (!whole) return whole.status();
    // Not whole: the writer died writing them, before it changed anything else.
    if (!*whole) {
      CTS_TRY(CutDirectTails(dir, *journal, faults));
      return DeleteFileIfExists(path);
    }
    CTS_TRY(SyncDirectTails(dir, *journal, faults));
  }
  CTS_TRY(Apply(dir, *journal, faults));
  return DeleteFileIfExists(path);
}

}  // namespace cts
