#include "game/files/saved_together.h"

#include <algorithm>
#include <string>

#include "base/file.h"
#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "platform/exit.h"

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

std::string ScratchOf(std::string_view name) {
  const size_t dot = name.find('.');
  return std::string(name.substr(0, dot)) + ".PAK";
}

void PutInPlace(Game& g, const std::string& name, std::span<const uint8_t> image) {
  ReplacePendingFile(g.File(name), g.File(ScratchOf(name)), image);
}

void DeleteJournal(Game& g) {
  if (int err = DeleteFileIfExists(g.File(kJournal))) EndProgram(err);
}

}  // namespace

std::optional<std::vector<uint8_t>> FileSavedTogether(Game& g, std::string_view name) {
  const auto it = g.SavedTogether.find(std::string(name));
  if (it != g.SavedTogether.end()) return it->second;
  return ReadPendingFile(g.File(name));
}

void KeepSavedTogether(Game& g, std::string_view name, std::vector<uint8_t> image) {
  g.SavedTogether[std::string(name)] = std::move(image);
}

void PrepareSavedTogether(Game& g) {
  if (g.SavedTogether.empty()) return;
  JournalFiles files(g.SavedTogether.begin(), g.SavedTogether.end());
  WriteFileAtomicallyOrEnd(g.File(kJournal), EncodeJournal(EncodeEmpireTable(g.rec.Empires), files));
}

void FinishSavedTogether(Game& g) {
  if (g.SavedTogether.empty()) return;
  std::map<std::string, std::vector<uint8_t>> files;
  files.swap(g.SavedTogether);
  for (const auto& [name, image] : files) PutInPlace(g, name, image);
  DeleteJournal(g);
}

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
    for (const auto& [name, image] : *files) PutInPlace(g, name, image);
  }
  DeleteJournal(g);
}

}  // namespace cts
