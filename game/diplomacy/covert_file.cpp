// COVERT.CT and the maintenance's settling of the operations filed in it.
//
// Every change of COVERT.CT (an operation filed, the operations settled,
// those of removed empires voided, the emptied records dropped) goes into
// the game's pending commit, with what the operations took from or did to
// the empires and the reports that tell of them. A program that ends before
// the commit has filed or settled nothing, and the next maintenance settles
// the same operations.
#include <optional>
#include <string>
#include <vector>

#include "game/context.h"
#include "game/files/news.h"
#include "game/records/codec.h"
#include "game/diplomacy/covert.h"
#include "game/files/pending_file.h"

namespace cts {

namespace {

constexpr std::string_view kCovertFile = "COVERT.CT";

// The records as the next commit leaves them; nothing when there is no file.
std::optional<std::vector<CovertOpRecord>> CurrentRecords(Game& g) {
  const auto image = ReadPendingFile(g, kCovertFile);
  if (!image) return std::nullopt;
  return DecodeCovertFile(*image);
}

void KeepForTheCommit(Game& g, const std::vector<CovertOpRecord>& records) {
  PutPendingFile(g, kCovertFile, EncodeCovertFile(records));
}

}  // namespace

std::vector<CovertOpRecord> DecodeCovertFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<CovertOpRecord>(bytes, kCovertOpRecordSize);
}

std::vector<uint8_t> EncodeCovertFile(const std::vector<CovertOpRecord>& records) {
  return EncodeRecords(records);
}

void FileCovertOp(Game& g, const CovertOpRecord& r) {
  AppendPendingRecord(g, kCovertFile, kCovertOpRecordSize, EncodeRecord(r));
}

void SettleCovertOps(Game& g) {
  auto records = CurrentRecords(g);
  if (!records) return;
  const std::vector<CovertReport> reports =
      SettleCovertOps(g.rec.Empires, *records, g.Today, g.Rng());
  for (const CovertReport& r : reports) AddReport(g, r.Text, static_cast<int16_t>(r.RecipientId));
  KeepForTheCommit(g, *records);
}

void CompactCovertOps(Game& g) {
  const auto records = CurrentRecords(g);
  if (!records) return;
  std::vector<CovertOpRecord> kept;
  for (const CovertOpRecord& r : *records) {
    if (r.Operation > CovertNone) kept.push_back(r);
  }
  KeepForTheCommit(g, kept);
}

void VoidCovertOps(Game& g, int32_t empire_id) {
  auto records = CurrentRecords(g);
  if (!records) return;
  bool changed = false;
  for (CovertOpRecord& r : *records) {
    if (r.SenderId == empire_id) {
      ClearCovertOp(r);
      changed = true;
    }
  }
  if (changed) KeepForTheCommit(g, *records);
}

}  // namespace cts
