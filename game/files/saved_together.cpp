/*
 * Finishes or undoes a save of several files that was cut short. EncodeJournal packs file images
 * between a fingerprint of the EMPIRES.CT contents they belong to and a closing one over the bytes
 * before it; RecoverSavedTogether has DecodeJournal check both, puts the images in place and
 * deletes SAVE.NEW. RecoverOlderSave works without a journal, from .$$B backups: EMPIRES.$$B marks
 * an unfinished set, whose old files are put back.
 */
#include "game/files/saved_together.h"

#include <algorithm>
#include <string>

#include "base/file.h"
#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "game/files/file_failure.h"

#include <sys/stat.h>
#include <unistd.h>

namespace cts {

namespace {

constexpr std::string_view kJournal = "SAVE.NEW";
constexpr size_t kFingerprintSize = 8;

uint64_t Fingerprint(std::span<const uint8_t> bytes) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  // The length is mixed in last; empty input therefore yields the bare starting value, which also
  // serves for a missing EMPIRES.CT.
  return h ^ bytes.size();
}

void PutFingerprint(ByteWriter& w, std::span<const uint8_t> bytes) {
  const uint64_t h = Fingerprint(bytes);
  w.U32(static_cast<uint32_t>(h));
  w.U32(static_cast<uint32_t>(h >> 32));
}

// A plain 8.3 name of the game directory: what a journal may name.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '$';
  });
}

void PutInPlace(Game& g, const std::string& name, std::span<const uint8_t> image) {
  ReplaceFileOrEnd(g.File(name), image, g.faults);
}

// A journal left behind would be replayed while EMPIRES.CT still matches, laying its images over
// newer files, so a failed deletion is not passed over.
void DeleteJournal(Game& g) {
  if (Status st = DeleteFileIfExists(g.File(kJournal)); !st) EndOnFileFailure(st);
}

}  // namespace

std::vector<uint8_t> EncodeJournal(std::span<const uint8_t> empires_image, const JournalFiles& files) {
  ByteWriter w;
  PutFingerprint(w, empires_image);
  for (const auto& [name, image] : files) {
    w.ShortString(name, 12);
    w.U32(static_cast<uint32_t>(image.size()));
    w.Bytes(image);
  }
  const std::vector<uint8_t> body = w.Data();
  PutFingerprint(w, body);
  return w.Take();
}

std::optional<JournalFiles> DecodeJournal(std::span<const uint8_t> journal,
                                          std::span<const uint8_t> empires_image) {
  // Sixteen bytes, two fingerprints with no entries between, is the shortest valid journal and
  // gives an empty list, not nullopt.
  if (journal.size() < 2 * kFingerprintSize) return std::nullopt;
  const auto body = journal.first(journal.size() - kFingerprintSize);
  ByteWriter expected;
  PutFingerprint(expected, empires_image);
  PutFingerprint(expected, body);
  const auto& e = expected.Data();
  // Written for the records on disk, and whole: the closing fingerprint
  // covers everything before it, so a cut or a changed byte refuses it.
  if (!std::equal(e.begin(), e.begin() + kFingerprintSize, journal.begin()) ||
      !std::equal(e.begin() + kFingerprintSize, e.end(), journal.end() - kFingerprintSize))
    return std::nullopt;
  JournalFiles files;
  ByteReader r(body.subspan(kFingerprintSize));
  while (r.Remaining() > 0) {
    std::string name = r.ShortString(12);
    const uint32_t size = r.U32();
    // The size is checked against the bytes left before the image is allocated, so a wrong count
    // cannot ask for up to 4 GB.
    if (!r.Ok() || !PlainName(name) || size > r.Remaining()) return std::nullopt;
    std::vector<uint8_t> image(size);
    r.Bytes(image);
    files.emplace_back(std::move(name), std::move(image));
  }
  if (!r.Ok()) return std::nullopt;
  return files;
}

void RecoverSavedTogether(Game& g) {
  const auto journal = ReadPendingFile(g.File(kJournal));
  if (!journal) return;
  const auto empires = ReadPendingFile(g.File("EMPIRES.CT"));
  // Read whole before anything is replaced: a damaged journal changes nothing.
  if (const auto files = DecodeJournal(*journal, empires.value_or(std::vector<uint8_t>{}))) {
    // A stop partway leaves SAVE.NEW in place, and the next run writes the same images again if
    // EMPIRES.CT still matches.
    for (const auto& [name, image] : *files) PutInPlace(g, name, image);
  }
  DeleteJournal(g);
}

void RecoverOlderSave(const std::filesystem::path& dir) {
  const auto beside = [](std::filesystem::path p, const char* ext) { return p.replace_extension(ext); };
  const std::filesystem::path first = dir / "EMPIRES.CT";
  const std::filesystem::path first_backup = beside(first, ".$$B");
  // Looked up once, before the loop deletes or renames this very backup.
  const bool unfinished = FileExists(first_backup);
  std::error_code ec;
  std::vector<std::filesystem::path> backups;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".$$B") backups.push_back(entry.path());
  if (backups.empty()) return;
  // The first file last: until its backup goes, the set stays unfinished.
  std::sort(backups.begin(), backups.end(), [&](const auto& a, const auto& b) {
    const bool a_first = a == first_backup, b_first = b == first_backup;
    return a_first != b_first ? b_first : a < b;
  });
  for (const auto& backup : backups) {
    const std::filesystem::path path = beside(backup, ".CT");
    ::unlink(beside(path, ".$$$").c_str());
    struct stat now {}, old {};
    const bool is_there = ::stat(path.c_str(), &now) == 0;
    // With no EMPIRES.$$B the set is not unfinished: the current files stand and leftover backups
    // just go.
    if (!unfinished || ::stat(backup.c_str(), &old) != 0) {
      ::unlink(backup.c_str());
      continue;
    }
    // Same inode and device mean the backup is a second link to the current file, which was
    // therefore never replaced.
    const bool replaced = !is_there || now.st_ino != old.st_ino || now.st_dev != old.st_dev;
    // Unlinked rather than renamed: rename does nothing when both names are links to one file, and
    // the backup would stay.
    if (!replaced) {
      ::unlink(backup.c_str());
      if (old.st_size == 0) ::unlink(path.c_str());  // made empty for the set: as good as none
    } else if (old.st_size == 0) {
      // The set made this file: it had none before.
      ::unlink(path.c_str());
      ::unlink(backup.c_str());
    } else {
      ::rename(backup.c_str(), path.c_str());  // the old contents back
    }
  }
  SyncDirectoryOf(first);
}

}  // namespace cts
